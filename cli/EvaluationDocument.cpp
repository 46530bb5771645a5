/*
 * Turns the integer counts of an evaluation into a partial JSON document, a full JSON document, a
 * text table and an avalanche picture, and rebuilds the counts from a partial document after
 * checking it. Output rows follow Ordre and are looked up in Lignes, so both must hold the same
 * keys. Courbes runs parallel to plan.Methodes, with the plain kind at [0] and the key kind at
 * [1], so a plan and its counts must stay paired. Verdicts are worked out from the counts at each
 * use and are not kept in the partial document.
 */
#include "EvaluationDocument.h"

#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "RZQTools.h"
#include "Tableau.h"

namespace rzq::cli {

namespace {

using stats::kDistances;
using stats::TComptesEvaluation;
using stats::TPlanEvaluation;

// Written by DocumentPartiel and required by LirePartiel. A change in the layout of the partial
// document needs a new number here, or older slices would be misread instead of refused.
constexpr int kFormatPartiel = 1;
// Shares its index with kBitsParCle and with the second index of Courbes: 0 is plain, 1 is key.
// Reordering one of them alone would label a curve with the wrong kind or pair it with the wrong
// bit count.
const char* kGenres[] = {"plain", "key"};
// Cipher bits compared at one distance for one key, per kind.
constexpr int kBitsParCle[] = {8 * static_cast<int>(stats::kInversionsClair.size()),
                               8 * static_cast<int>(stats::kBitsCle.size())};

// The cast is needed because QJsonValue has no constructor for unsigned 64-bit integers. Counts
// must stay within the 9.0e15 that Entier accepts on the way back.
QJsonArray Entiers(const auto& valeurs) {
  QJsonArray tableau;
  for (const auto v : valeurs) tableau.append(static_cast<qint64>(v));
  return tableau;
}

QJsonArray Reels(const auto& valeurs) {
  QJsonArray tableau;
  for (const double v : valeurs) tableau.append(v);
  return tableau;
}

QJsonArray Methodes(const TPlanEvaluation& plan) {
  QJsonArray methodes;
  for (const int m : plan.Methodes) methodes.append(CleMethode(m));
  return methodes;
}

// Being noreturn, it lets Type end without a return after its loop, and lets the readers carry on
// below a check knowing that it passed.
[[noreturn]] void Refuser(const QString& pourquoi) {
  throw Exception(("Ce n'est pas un comptage partiel de rzq evaluate : " + pourquoi).toStdString());
}

// Accepts whole numbers from 0 to 9.0e15. The value is read as a double, which holds integers
// exactly up to 2^53, about 9.007e15, so the limit keeps the conversion exact. A missing or
// non-numeric value takes the default -1 and is refused; so is 12.5, whose floor is 12.
std::uint64_t Entier(const QJsonValue& v, const char* nom) {
  const double d = v.toDouble(-1);
  if (!v.isDouble() || d < 0 || d != std::floor(d) || d > 9.0e15) {
    Refuser(QStringLiteral("valeur incorrecte pour %1").arg(nom));
  }
  return static_cast<std::uint64_t>(d);
}

// The length must be exactly N, so a document made with another number of bins or distances is
// refused rather than cut or padded. A refusal halfway leaves the first values already
// overwritten.
template <std::size_t N>
void LireEntiers(const QJsonValue& v, std::array<std::uint64_t, N>& valeurs, const char* nom) {
  const QJsonArray tableau = v.toArray();
  if (!v.isArray() || static_cast<std::size_t>(tableau.size()) != N) {
    Refuser(QStringLiteral("tableau incorrect pour %1").arg(nom));
  }
  for (std::size_t i = 0; i < N; ++i)
    valeurs[i] = Entier(tableau.at(static_cast<qsizetype>(i)), nom);
}

// The JSON's and the table's name of a row's method, the control's included.
QString CleMethodeLigne(int methode) {
  return methode == stats::kMethodeControle ? QStringLiteral("chacha20") : CleMethode(methode);
}
QString NomMethodeLigne(int methode) {
  return methode == stats::kMethodeControle ? QStringLiteral("ChaCha20") : NomMethode(methode);
}

// Maps "all" to 0 and "1" to "5" to their numbers. Comparing with QString::number admits one
// spelling only: "05" converts to 5 but differs from "5", so it is refused. A text that is no
// number converts to 0 and fails the range check.
int Methode(const QString& cle) {
  if (cle == QLatin1String("all")) return 0;
  const int m = cle.toInt();
  if (m < 1 || m > 5 || cle != QString::number(m))
    Refuser(QStringLiteral("méthode « %1 »").arg(cle));
  return m;
}

// The control is accepted here, for rows, but not by Methode, so it cannot enter the plan's list
// of methods.
int MethodeLigne(const QString& cle) {
  return cle == QLatin1String("chacha20") ? stats::kMethodeControle : Methode(cle);
}

// Inverts CleTypeDonnees by trying each type in turn, so the keys are spelled in one place and
// have to be distinct.
int Type(const QString& cle) {
  for (int t = 0; t < stats::kNbTypesDonnees; ++t) {
    if (cle == QLatin1String(stats::CleTypeDonnees(static_cast<stats::TTypeDonnees>(t)))) return t;
  }
  Refuser(QStringLiteral("type de données « %1 »").arg(cle));
}

// The names are indexed by the value of the type, so their order must follow TTypeDonnees and type
// must lie in 0 to 7. A new data type needs an entry here, or the lookup would run past the end.
QString NomType(int type) {
  static const char* noms[] = {"a",
                               "aléatoire",
                               "croissante",
                               "faible densité",
                               "forte densité",
                               "avalanche clair",
                               "avalanche clé",
                               "clair ⊕ chiffré"};
  return QString::fromUtf8(noms[type]);
}

// For display in the table; the JSON documents keep the full key. A key "x_p" is shown as "x".
QString NomTest(const std::string& cle) {
  QString nom = QString::fromStdString(cle);
  if (nom.endsWith(QLatin1String("_p"))) nom.chop(2);
  return nom;
}

QString Proportion(double p) {
  return Decimal(p, 4);
}

// The mean of a curve over distances [debut, fin).
double MoyenneSur(const std::array<double, kDistances>& v, int debut, int fin) {
  // fin must be greater than debut, or the division is by zero. With 1 and 16 it averages the 15
  // values at distances 1 to 15.
  double s = 0;
  for (int d = debut; d < fin; ++d) s += v[static_cast<std::size_t>(d)];
  return s / (fin - debut);
}

// A row's verdict, by the rule its test's p-values take.
stats::TVerdictLigne Verdict(const TComptesEvaluation::TCleLigne& cle,
                             const stats::TComptesTest& c) {
  // The JSON document, the table and the count of marked rows all judge through here, so they
  // agree on every row.
  return stats::Juger(c, stats::PUniforme(cle.Test));
}

// The counts of a row, as both documents write them (the whole run's adds
// its verdict to them).
QJsonObject ObjetComptes(const TComptesEvaluation::TCleLigne& cle, const stats::TComptesTest& c) {
  // LirePartiel looks up these same field names, so a renamed field has to change there too.
  return {
      {"data", stats::CleTypeDonnees(static_cast<stats::TTypeDonnees>(cle.Type))},
      {"method", CleMethodeLigne(cle.Methode)},
      {"test", QString::fromStdString(cle.Test)},
      {"sequences", static_cast<qint64>(c.Sequences)},
      {"passed", static_cast<qint64>(c.Reussites)},
      {"bins", Entiers(c.Classes)},
  };
}

}  // namespace

QJsonObject DocumentPartiel(const TPlanEvaluation& plan, const TComptesEvaluation& comptes) {
  QJsonArray plages;
  for (const auto& p : comptes.Plages) plages.append(Entiers(p));
  QJsonArray lignes;
  for (const auto& cle : comptes.Ordre) {
    lignes.append(ObjetComptes(cle, comptes.Lignes.at(cle)));
  }
  QJsonArray courbes;
  // Curves are written method by method, plain before key, and LirePartiel places them by this
  // position alone. Changing the nesting of the loops would mix up the curves on reading.
  for (std::size_t m = 0; m < comptes.Courbes.size(); ++m) {
    for (std::size_t g = 0; g < 2; ++g) {
      const stats::TComptesCourbe& c = comptes.Courbes[m][g];
      courbes.append(QJsonObject{{"kind", kGenres[g]},
                                 {"method", CleMethode(plan.Methodes.at(m))},
                                 {"keys", static_cast<qint64>(c.Cles)},
                                 {"sum", Entiers(c.Somme)},
                                 {"squares", Entiers(c.Carres)}});
    }
  }
  return {{"rzq_evaluate_partial", kFormatPartiel},
          {"seed", static_cast<qint64>(plan.Graine)},
          {"keys", static_cast<qint64>(plan.Cles)},
          {"bytes", static_cast<qint64>(plan.Octets)},
          {"methods", Methodes(plan)},
          {"keys_done", plages},
          {"rows", lignes},
          {"curves", courbes}};
}

// Fills plan first, because its key count and its methods are what the ranges and the number of
// curves are checked against. plan is overwritten field by field, so after an exception it may mix
// old and new values and should not be used.
TComptesEvaluation LirePartiel(const QJsonObject& d, TPlanEvaluation& plan) {
  // toInt gives 0 for a missing field, so a JSON document of another sort stops here.
  if (d.value("rzq_evaluate_partial").toInt() != kFormatPartiel) Refuser("format inconnu");
  plan.Graine = static_cast<std::uint32_t>(Entier(d.value("seed"), "seed"));
  plan.Cles = Entier(d.value("keys"), "keys");
  plan.Octets = Entier(d.value("bytes"), "bytes");
  plan.Methodes.clear();
  for (const QJsonValue m : d.value("methods").toArray())
    plan.Methodes.push_back(Methode(m.toString()));
  // A missing methods field, or one that is not an array, reads as an empty array and is caught
  // here.
  if (plan.Methodes.empty()) Refuser("aucune méthode");
  TComptesEvaluation comptes;
  TComptesEvaluation plages;
  for (const QJsonValue p : d.value("keys_done").toArray()) {
    std::array<std::uint64_t, 2> plage{};
    LireEntiers(p, plage, "keys_done");
    // Ranges are half-open. With 100 keys, [0, 50] and [50, 100] pass, while [50, 50] is empty and
    // [90, 101] goes past the last key, so both are refused.
    if (plage[0] >= plage[1] || plage[1] > plan.Cles) Refuser("plage de clés incorrecte");
    comptes.Plages.push_back(plage);
  }
  for (const QJsonValue v : d.value("rows").toArray()) {
    const QJsonObject o = v.toObject();
    const TComptesEvaluation::TCleLigne cle{Type(o.value("data").toString()),
                                            MethodeLigne(o.value("method").toString()),
                                            o.value("test").toString().toStdString()};
    // The duplicate check has to come before Lignes[cle], which creates the entry. It keeps Ordre
    // free of repeats, so Ordre and Lignes end up with the same keys.
    if (cle.Test.empty() || comptes.Lignes.count(cle) > 0) Refuser("ligne incorrecte");
    stats::TComptesTest& c = comptes.Lignes[cle];
    comptes.Ordre.push_back(cle);
    c.Sequences = Entier(o.value("sequences"), "sequences");
    c.Reussites = Entier(o.value("passed"), "passed");
    LireEntiers(o.value("bins"), c.Classes, "bins");
  }
  const QJsonArray courbes = d.value("curves").toArray();
  if (static_cast<std::size_t>(courbes.size()) != 2 * plan.Methodes.size()) Refuser("courbes");
  comptes.Courbes.resize(plan.Methodes.size());
  // Undoes the order of DocumentPartiel: with two methods, curve 3 goes to method 3 / 2 = 1 and
  // kind 3 % 2 = 1, the key kind.
  for (qsizetype i = 0; i < courbes.size(); ++i) {
    const QJsonObject o = courbes.at(i).toObject();
    stats::TComptesCourbe& c = comptes.Courbes[static_cast<std::size_t>(i / 2)][i % 2];
    c.Cles = Entier(o.value("keys"), "keys");
    LireEntiers(o.value("sum"), c.Somme, "sum");
    LireEntiers(o.value("squares"), c.Carres, "squares");
  }
  return comptes;
}

QJsonObject DocumentEvaluation(const TPlanEvaluation& plan, const TComptesEvaluation& comptes) {
  QJsonArray lignes;
  for (const auto& cle : comptes.Ordre) {
    const stats::TComptesTest& c = comptes.Lignes.at(cle);
    const stats::TVerdictLigne v = Verdict(cle, c);
    QJsonObject ligne = ObjetComptes(cle, c);
    ligne.insert("proportion", v.Proportion);
    ligne.insert("proportion_low", v.Bornes.Basse);
    ligne.insert("proportion_high", v.Bornes.Haute);
    // The Hors fields mean "out of bounds", so they are negated: true in the document means the
    // row is not marked on that point.
    ligne.insert("proportion_ok", !v.ProportionHors);
    ligne.insert("uniformity_p", v.PUniformite);
    ligne.insert("uniformity_judged", v.UniformiteJugee);
    ligne.insert("uniformity_ok", !v.UniformiteHors);
    lignes.append(ligne);
  }
  QJsonArray avalanche;
  for (std::size_t m = 0; m < comptes.Courbes.size(); ++m) {
    for (std::size_t g = 0; g < 2; ++g) {
      const stats::TCourbeMoyenne courbe = stats::Moyenne(comptes.Courbes[m][g], kBitsParCle[g]);
      avalanche.append(QJsonObject{{"kind", kGenres[g]},
                                   {"method", CleMethode(plan.Methodes.at(m))},
                                   {"keys", static_cast<qint64>(comptes.Courbes[m][g].Cles)},
                                   {"mean", Reels(courbe.Moyenne)},
                                   {"spread", Reels(courbe.Ecart)}});
    }
  }
  // With a plan of 100 keys, 50 measured keys give complete = false, which tells a reader that the
  // figures cover part of the run.
  const std::uint64_t mesurees = comptes.ClesMesurees();
  return {{"seed", static_cast<qint64>(plan.Graine)},
          {"keys", static_cast<qint64>(plan.Cles)},
          {"keys_measured", static_cast<qint64>(mesurees)},
          {"complete", mesurees == plan.Cles},
          {"bytes", static_cast<qint64>(plan.Octets)},
          {"methods", Methodes(plan)},
          {"alpha", stats::kAlpha},
          {"marked", LignesMarquees(comptes)},
          {"rows", lignes},
          {"avalanche", avalanche}};
}

namespace {

// Rows and marked rows, of the cipher ([0]) and of the control ([1]).
struct TDecompte {
  std::array<int, 2> Lignes{};
  std::array<int, 2> Marquees{};
};

TDecompte Decompter(const TComptesEvaluation& comptes) {
  TDecompte d;
  for (const auto& [cle, c] : comptes.Lignes) {
    // The control is counted apart so that its marks do not reach LignesMarquees, which returns
    // index 0.
    const std::size_t genre = cle.Methode == stats::kMethodeControle ? 1 : 0;
    const stats::TVerdictLigne v = Verdict(cle, c);
    ++d.Lignes[genre];
    // A row that fails on both proportion and uniformity still counts as one marked row.
    if (v.ProportionHors || v.UniformiteHors) ++d.Marquees[genre];
  }
  return d;
}

}  // namespace

int LignesMarquees(const TComptesEvaluation& comptes) {
  return Decompter(comptes).Marquees[0];
}

// Goes over the rows twice, first to fit the test column to its longest name, then to write them.
// The legend, the totals and one paragraph per method and kind of avalanche follow.
QString TableauEvaluation(const TPlanEvaluation& plan, const TComptesEvaluation& comptes,
                          bool complet) {
  QStringList entetes = {
      "Données",    "Méthode",     "Test",        "Séquences",    "Réussies",
      "Proportion", "Borne basse", "Borne haute", "p uniformité", "Classes de p (dixièmes)"};
  // Starting widths, one per heading, so both lists must keep the same length and order. The last
  // column starts at 0 and grows to the 23 characters of its heading.
  std::vector<int> largeurs = {15, 8, 4, 9, 8, 10, 11, 11, 12, 0};
  for (const auto& cle : comptes.Ordre) {
    largeurs[2] = std::max(largeurs[2], static_cast<int>(NomTest(cle.Test).size()));
  }
  for (std::size_t i = 0; i < largeurs.size(); ++i) {
    largeurs[i] =
        std::max(largeurs[i], static_cast<int>(entetes.at(static_cast<qsizetype>(i)).size()));
  }
  // The short form leaves out columns 4, 7 and 9: passed sequences, upper bound and bins. These
  // are positions in entetes, so inserting a column shifts them.
  const std::vector<int> gardees =
      complet ? std::vector<int>{} : std::vector<int>{0, 1, 2, 3, 5, 6, 8};
  QString texte = LigneAligneeColonnes(entetes, largeurs, 3, gardees);
  for (const auto& cle : comptes.Ordre) {
    const stats::TComptesTest& c = comptes.Lignes.at(cle);
    const stats::TVerdictLigne v = Verdict(cle, c);
    QStringList classes;
    for (const std::uint64_t n : c.Classes) classes << QString::number(static_cast<qulonglong>(n));
    // Not judged (too few sequences, or p-values not uniform by design): "-".
    const QString p = !v.UniformiteJugee    ? QStringLiteral("-")
                      : v.PUniformite == 0.0 ? QStringLiteral("0")
                      : v.PUniformite >= 1e-4
                          ? Decimal(v.PUniformite, 4)
                          : QString::number(v.PUniformite, 'e', 1).replace('.', ',');
    // By now p reads "2,3e-05" for a p-value of 0.0000234, which four decimals would flatten to
    // zero. The two spaces take the place of the mark, so marked and unmarked figures line up.
    texte += LigneAligneeColonnes(
        {NomType(cle.Type), NomMethodeLigne(cle.Methode), NomTest(cle.Test),
         QString::number(static_cast<qulonglong>(c.Sequences)),
         QString::number(static_cast<qulonglong>(c.Reussites)),
         Proportion(v.Proportion) + (v.ProportionHors ? " !" : "  "), Proportion(v.Bornes.Basse),
         Proportion(v.Bornes.Haute), p + (v.UniformiteHors ? " !" : "  "), classes.join(' ')},
        largeurs, 3, gardees);
  }
  const std::uint64_t mesurees = comptes.ClesMesurees();
  const TDecompte decompte = Decompter(comptes);
  // Each arg call fills the lowest marker left, so the calls must stay in the order %1 to %8.
  texte += QStringLiteral(
               "! : proportion hors de p̂ ± 3·√(p̂(1−p̂)/m) (p̂ = 0,99 : α = 0,01), ou p-values non\n"
               "    uniformes (p uniformité sous 0,0001, jugée à partir de 55 séquences). Les tests\n"
               "    de comptes et bit_serial, aux p-values non uniformes par nature : proportion\n"
               "    sous la borne basse seulement, uniformité non jugée (-).\n"
               "%1 clés mesurées sur %2 (graine %3), %4 octets clairs par entrée faite ;\n"
               "%5 lignes du chiffrement marquées sur %6, %7 du témoin ChaCha20 sur %8.\n")
               .arg(mesurees)
               .arg(plan.Cles)
               .arg(plan.Graine)
               .arg(plan.Octets)
               .arg(decompte.Marquees[0])
               .arg(decompte.Lignes[0])
               .arg(decompte.Marquees[1])
               .arg(decompte.Lignes[1]);
  for (std::size_t m = 0; m < comptes.Courbes.size(); ++m) {
    for (std::size_t g = 0; g < 2; ++g) {
      const stats::TCourbeMoyenne c = stats::Moyenne(comptes.Courbes[m][g], kBitsParCle[g]);
      // The first arg call fills %1 to %6 together and the last one %7. The ranges passed to
      // MoyenneSur exclude their end, which matches the text: bytes 1 to 15, then 16 to kDistances
      // - 1.
      texte += QStringLiteral(
                   "Avalanche %1, méthode %2 : part des bits chiffrés changés %3 au premier\n"
                   "    octet (écart entre clés %4), %5 des octets 1 à 15, %6 des octets 16 à %7 "
                   "(idéal 0,5).\n")
                   .arg(g == 0 ? QStringLiteral("du clair") : QStringLiteral("de la clé"),
                        NomMethode(plan.Methodes.at(m)), Decimal(c.Moyenne[0], 3),
                        Decimal(c.Ecart[0], 3), Decimal(MoyenneSur(c.Moyenne, 1, 16), 3),
                        Decimal(MoyenneSur(c.Moyenne, 16, kDistances), 3))
                   .arg(kDistances - 1);
    }
  }
  return texte;
}

// The fixed positions in DessinerAvalanche suit this size: the lower frame ends at 650 and the
// axis caption starts at 696.
QSize TailleImageAvalanche() {
  return {1000, 720};
}

// The painter's font, pen, brush and antialiasing hint are changed and not restored, so a caller
// that goes on drawing must save or reset them.
void DessinerAvalanche(QPainter& p, const TPlanEvaluation& plan,
                       const TComptesEvaluation& comptes) {
  // Indexed by method number, 0 for "all" and 1 to 5, so a method keeps its colour whichever
  // others the plan holds. A higher number would need another entry.
  static const QColor couleurs[] = {{200, 30, 30},  {30, 120, 60},  {70, 110, 160},
                                    {180, 120, 20}, {130, 60, 160}, {20, 20, 20}};
  const QSize taille = TailleImageAvalanche();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(QRect(QPoint(0, 0), taille), Qt::white);
  QFont police;
  police.setPixelSize(18);
  police.setBold(true);
  p.setFont(police);
  p.setPen(Qt::black);
  p.drawText(QRect(20, 8, taille.width() - 40, 26), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("rzq evaluate : avalanche sur %1 clés (graine %2)")
                 .arg(comptes.ClesMesurees())
                 .arg(plan.Graine));
  police.setPixelSize(12);
  police.setBold(false);
  p.setFont(police);
  p.drawText(QRect(20, 36, taille.width() - 40, 34), Qt::AlignLeft | Qt::TextWordWrap,
             QString::fromUtf8("Part des bits chiffrés qui changent, moyenne sur les clés (ligne) "
                               "et écart-type entre clés (bande), contre la distance en octets "
                               "chiffrés depuis le bloc de l'octet inversé (clair) ou depuis le "
                               "début (clé). Un chiffre idéal donne 0,5 dès le premier octet."));
  for (int g = 0; g < 2; ++g) {
    // The frames run from 90 to 340 and from 400 to 650. The 60 pixels between them hold the
    // distance labels of the first and the caption of the second.
    const QRectF cadre(70, 90 + g * 310, taille.width() - 100, 250);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cadre);
    p.drawText(QRectF(cadre.left(), cadre.top() - 20, cadre.width(), 18), Qt::AlignLeft,
               g == 0 ? QString::fromUtf8("Avalanche du clair : un bit du texte clair inversé")
                      : QString::fromUtf8("Avalanche de la clé : un bit de la graine inversé"));
    const auto x = [&](double d) { return cadre.left() + cadre.width() * d / (kDistances - 1); };
    // Qt's vertical axis points down, so fractions are measured up from the bottom: in the first
    // frame 0.5 falls at 340 - 125 = 215.
    const auto y = [&](double f) { return cadre.bottom() - cadre.height() * f; };
    for (const double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      p.setPen(QPen(Qt::gray, 1, f == 0.5 ? Qt::DashLine : Qt::DotLine));
      p.drawLine(QPointF(cadre.left(), y(f)), QPointF(cadre.right(), y(f)));
      p.setPen(Qt::black);
      p.drawText(QRectF(0, y(f) - 8, cadre.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                 Decimal(f, 2));
    }
    for (int d = 0; d < kDistances; d += 32) {
      p.drawText(QRectF(x(d) - 20, cadre.bottom() + 3, 40, 16), Qt::AlignCenter,
                 QString::number(d));
    }
    // Steps of 32 need not land on the last distance, so it gets its own label.
    p.drawText(QRectF(x(kDistances - 1) - 20, cadre.bottom() + 3, 40, 16), Qt::AlignCenter,
               QString::number(kDistances - 1));
    for (std::size_t m = 0; m < comptes.Courbes.size(); ++m) {
      const stats::TCourbeMoyenne c = stats::Moyenne(comptes.Courbes[m][g], kBitsParCle[g]);
      const QColor couleur = couleurs[plan.Methodes.at(m) == 0 ? 0 : plan.Methodes.at(m)];
      // The band is one closed outline: mean plus spread from left to right, then mean minus
      // spread back from right to left. Walking both edges the same way would make the outline
      // cross itself.
      QPainterPath bande;
      QPainterPath ligne;
      for (int d = 0; d < kDistances; ++d) {
        const auto i = static_cast<std::size_t>(d);
        // The clamp keeps the band inside the frame: a mean of 0.95 with a spread of 0.1 stops at
        // 1.0, not 1.05.
        const QPointF point(x(d), y(std::min(1.0, c.Moyenne[i] + c.Ecart[i])));
        d == 0 ? bande.moveTo(point) : bande.lineTo(point);
        d == 0 ? ligne.moveTo(x(d), y(c.Moyenne[i])) : ligne.lineTo(x(d), y(c.Moyenne[i]));
      }
      for (int d = kDistances - 1; d >= 0; --d) {
        const auto i = static_cast<std::size_t>(d);
        bande.lineTo(x(d), y(std::max(0.0, c.Moyenne[i] - c.Ecart[i])));
      }
      bande.closeSubpath();
      QColor pale = couleur;
      pale.setAlpha(50);
      p.setPen(Qt::NoPen);
      p.setBrush(pale);
      p.drawPath(bande);
      // drawPath fills even an open path, so the brush must be cleared before the line is drawn.
      // The line comes after the band to lie on top of it.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(couleur, 1.5));
      p.drawPath(ligne);
      // drawText uses the current pen, so each legend entry takes its curve's colour. Entries are
      // 16 pixels apart: the third starts 36 below the top of the frame.
      p.drawText(
          QRectF(cadre.right() - 160, cadre.top() + 4 + 16 * static_cast<double>(m), 150, 16),
          Qt::AlignRight, QStringLiteral("méthode %1").arg(NomMethode(plan.Methodes.at(m))));
    }
  }
  p.setPen(Qt::black);
  p.drawText(QRectF(0, taille.height() - 24, taille.width(), 18), Qt::AlignCenter,
             QString::fromUtf8("distance (octets chiffrés)"));
}

}  // namespace rzq::cli
