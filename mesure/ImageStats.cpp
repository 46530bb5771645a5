#include "ImageStats.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "RZQMesureStats.h"
#include "RZQTools.h"
#include "RaisonSysteme.h"
#include "TexteOctets.h"

namespace rzq::stats {

namespace {

constexpr int kLargeur = 1400;
constexpr int kEntete = 78;    // the picture's title and legend
constexpr int kPanneau = 660;  // one input
constexpr int kTestsY = 370;   // the tests and the counts, below the frequencies
constexpr int kMarge = 16;     // below the last panel

// The histogram's frame and the map's, relative to the panel's top.
constexpr int kHistoX = 80;
constexpr int kHistoY = 40;
constexpr int kHistoL = 940;
constexpr int kHistoH = 290;
constexpr int kCarteX = 1080;
constexpr int kCarteY = 56;
constexpr int kCase = 17;

const QColor kBarre(70, 110, 160);
const QColor kAttendu(200, 30, 30);
const QColor kBleu(33, 102, 172);
const QColor kRouge(178, 24, 43);
const QColor kTemoin(150, 150, 150);

QFont Police(int pixels, bool gras = false) {
  QFont police;
  police.setPixelSize(pixels);
  police.setBold(gras);
  return police;
}

QColor Melange(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// White at the expected count, blue below, red above, saturated at a factor
// of 4 either way.
QColor CouleurRapport(double rapport) {
  const double t = rapport <= 0 ? -1.0 : std::clamp(std::log2(rapport) / 2.0, -1.0, 1.0);
  return t < 0 ? Melange(Qt::white, kBleu, -t) : Melange(Qt::white, kRouge, t);
}

void DessinerLegende(QPainter& p) {
  p.setFont(Police(12));
  const int x0 = kCarteX - 60;
  const int y0 = 44;
  const int largeur = 300;
  for (int i = 0; i < largeur; ++i) {
    const double t = 2.0 * i / (largeur - 1) - 1.0;  // -1 .. 1
    p.setPen(CouleurRapport(std::exp2(2.0 * t)));
    p.drawLine(x0 + i, y0, x0 + i, y0 + 10);
  }
  p.setPen(Qt::black);
  p.drawRect(x0, y0, largeur, 10);
  const char* marques[] = {"÷4", "÷2", "1", "×2", "×4"};
  for (int k = 0; k < 5; ++k) {
    const int x = x0 + k * (largeur - 1) / 4;
    p.drawText(QRect(x - 20, y0 + 11, 40, 16), Qt::AlignCenter, QString::fromUtf8(marques[k]));
  }
  p.drawText(QRect(x0 - 190, y0 - 2, 180, 16), Qt::AlignRight | Qt::AlignVCenter,
             QString::fromUtf8("carte : rapport à l'attendu"));
}

void DessinerHistogramme(QPainter& p, int y0, const TFrequences& f, double attendu) {
  const std::uint64_t plusGrand = *std::max_element(f.begin(), f.end());
  const double haut = std::max(static_cast<double>(plusGrand), 2.0 * attendu) * 1.05;
  const QRectF cadre(kHistoX, y0 + kHistoY, kHistoL, kHistoH);
  const double largeurBarre = cadre.width() / 256.0;
  p.setPen(Qt::NoPen);
  p.setBrush(kBarre);
  for (int v = 0; v < 256; ++v) {
    const double h = cadre.height() * static_cast<double>(f[v]) / haut;
    p.drawRect(QRectF(cadre.left() + v * largeurBarre, cadre.bottom() - h, largeurBarre * 0.85, h));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(cadre);

  p.setFont(Police(12));
  for (int v = 0; v <= 256; v += 32) {
    const double x = cadre.left() + std::min(v, 255) * largeurBarre + largeurBarre / 2;
    p.drawLine(QPointF(x, cadre.bottom()), QPointF(x, cadre.bottom() + 4));
    p.drawText(QRectF(x - 20, cadre.bottom() + 5, 40, 16), Qt::AlignCenter,
               QString::number(std::min(v, 255)));
  }
  const auto graduer = [&](double valeur) {
    const double y = cadre.bottom() - cadre.height() * valeur / haut;
    p.drawLine(QPointF(cadre.left() - 4, y), QPointF(cadre.left(), y));
    p.drawText(QRectF(0, y - 8, cadre.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(std::llround(valeur)));
  };
  const double yAttendu = cadre.bottom() - cadre.height() * attendu / haut;
  graduer(0);
  // The largest count, unless its label would sit on the expectation's.
  const double yPlusGrand = cadre.bottom() - cadre.height() * static_cast<double>(plusGrand) / haut;
  if (std::fabs(yPlusGrand - yAttendu) >= 16) graduer(static_cast<double>(plusGrand));

  p.setPen(QPen(kAttendu, 2, Qt::DashLine));
  p.drawLine(QPointF(cadre.left(), yAttendu), QPointF(cadre.right(), yAttendu));
  p.setPen(kAttendu);
  p.drawText(QRectF(0, yAttendu - 8, cadre.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
             QString::number(std::llround(attendu)));
}

void DessinerCarte(QPainter& p, int y0, const TFrequences& f, double attendu) {
  p.setFont(Police(11));
  p.setPen(Qt::black);
  const QString chiffres = QStringLiteral("0123456789ABCDEF");
  for (int i = 0; i < 16; ++i) {
    p.drawText(QRect(kCarteX + i * kCase, y0 + kCarteY - 15, kCase, 14), Qt::AlignCenter,
               chiffres.mid(i, 1));
    p.drawText(QRect(kCarteX - 16, y0 + kCarteY + i * kCase, 14, kCase), Qt::AlignCenter,
               chiffres.mid(i, 1) + 'x');
  }
  p.setPen(Qt::NoPen);
  for (int v = 0; v < 256; ++v) {
    p.setBrush(CouleurRapport(static_cast<double>(f[v]) / attendu));
    p.drawRect(kCarteX + (v & 15) * kCase, y0 + kCarteY + (v >> 4) * kCase, kCase, kCase);
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(Qt::black);
  p.drawRect(kCarteX, y0 + kCarteY, 16 * kCase, 16 * kCase);
}

// -log10 p, up to this, along the bars of the tests.
constexpr double kMoinsLogMax = 12;

QString Texte(double valeur) {
  if (valeur == 0) return QStringLiteral("0");
  if (valeur >= 1e9 || valeur < 1e-2) return QString::number(valeur, 'e', 1).replace('.', ',');
  return QString::number(valeur, 'f', valeur >= 100 ? 0 : 2).replace('.', ',');
}

// One bar per test and side: the longer, the smaller the p-value; red past
// the threshold.
void DessinerTests(QPainter& p, int y0, const std::vector<TTestImage>& tests) {
  const int x0 = 230;
  const int largeur = 400;
  const int ligne = 16;
  const int haut = y0 + kTestsY + 28;
  p.setPen(Qt::black);
  p.setFont(Police(13, true));
  p.drawText(QRect(20, y0 + kTestsY, 620, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("Tests : −log10 p (chiffrement en couleur, témoin en gris)"));
  p.setFont(Police(11));
  const auto abscisse = [&](double pv) {
    const double m = pv <= 0 ? kMoinsLogMax : std::min(kMoinsLogMax, -std::log10(pv));
    return x0 + largeur * m / kMoinsLogMax;
  };
  for (std::size_t i = 0; i < tests.size(); ++i) {
    const TTestImage& t = tests[i];
    const int y = haut + static_cast<int>(i) * ligne;
    p.setPen(Qt::black);
    p.drawText(QRect(20, y, x0 - 26, ligne), Qt::AlignRight | Qt::AlignVCenter, t.Nom);
    p.setPen(Qt::NoPen);
    p.setBrush(t.P < kSeuilSuspect ? kRouge : kBleu);
    p.drawRect(QRectF(x0, y + 2, abscisse(t.P) - x0, 6));
    if (t.PControle) {
      p.setBrush(kTemoin);
      p.drawRect(QRectF(x0, y + 9, abscisse(*t.PControle) - x0, 5));
    }
    p.setPen(Qt::black);
    p.drawText(QRect(x0 + largeur + 8, y, 200, ligne), Qt::AlignLeft | Qt::AlignVCenter,
               Texte(t.P) +
                   (t.PControle ? QStringLiteral("   témoin ") + Texte(*t.PControle) : QString()));
  }
  p.setBrush(Qt::NoBrush);
  const int bas = haut + static_cast<int>(tests.size()) * ligne;
  p.setPen(QPen(kAttendu, 1, Qt::DashLine));
  const double seuil = abscisse(kSeuilSuspect);
  p.drawLine(QPointF(seuil, haut - 4), QPointF(seuil, bas));
  p.setPen(Qt::black);
  p.drawLine(x0, bas, x0 + largeur, bas);
  for (int m = 0; m <= kMoinsLogMax; m += 3) {
    const double x = x0 + largeur * m / kMoinsLogMax;
    p.drawLine(QPointF(x, bas), QPointF(x, bas + 3));
    p.drawText(QRectF(x - 20, bas + 3, 40, 14), Qt::AlignCenter,
               m == kMoinsLogMax ? QStringLiteral("≥12") : QString::number(m));
  }
}

// Each count against its expectation: the bar of the count over the mark of
// the expectation, on one scale per line; the control's below.
void DessinerComptages(QPainter& p, int y0, const std::vector<TComptageImage>& comptages) {
  const int xNom = 860;
  const int x0 = 1010;
  const int largeur = 170;
  const int ligne = 34;
  const int haut = y0 + kTestsY + 28;
  p.setPen(Qt::black);
  p.setFont(Police(13, true));
  p.drawText(QRect(xNom - 150, y0 + kTestsY, 680, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("Comptes contre l'attendu d'un flux uniforme (trait rouge)"));
  p.setFont(Police(11));
  for (std::size_t i = 0; i < comptages.size(); ++i) {
    const TComptageImage& c = comptages[i];
    const int y = haut + static_cast<int>(i) * ligne;
    double echelle = std::max(static_cast<double>(c.Chiffre.Compte), c.Chiffre.Attendu);
    if (c.Controle) {
      echelle = std::max({echelle, static_cast<double>(c.Controle->Compte), c.Controle->Attendu});
    }
    echelle = std::max(echelle, 1.0);
    const auto barre = [&](const TComptage& k, int yb, const QColor& couleur, const QString& qui) {
      p.setPen(Qt::NoPen);
      p.setBrush(couleur);
      p.drawRect(QRectF(x0, yb + 3, largeur * static_cast<double>(k.Compte) / echelle, 9));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kAttendu, 2));
      const double xa = x0 + largeur * k.Attendu / echelle;
      p.drawLine(QPointF(xa, yb), QPointF(xa, yb + 15));
      p.setPen(Qt::black);
      p.drawText(
          QRect(x0 + largeur + 8, yb, 220, 15), Qt::AlignLeft | Qt::AlignVCenter,
          QStringLiteral("%1 %2 / %3")
              .arg(qui, QString::number(static_cast<qulonglong>(k.Compte)), Texte(k.Attendu)));
    };
    p.setPen(Qt::black);
    p.drawText(QRect(xNom - 150, y, x0 - xNom + 140, 15), Qt::AlignRight | Qt::AlignVCenter, c.Nom);
    barre(c.Chiffre, y, kBleu, QStringLiteral("chiffré"));
    if (c.Controle) barre(*c.Controle, y + 16, kTemoin, QStringLiteral("témoin"));
  }
}

void DessinerPanneau(QPainter& p, int y0, const TPanneauImage& panneau) {
  std::uint64_t total = 0;
  for (const std::uint64_t n : panneau.Frequences) total += n;
  const double attendu = std::max(1.0, static_cast<double>(total) / 256.0);
  p.setPen(Qt::black);
  p.setFont(Police(15, true));
  p.drawText(QRect(20, y0 + 8, kLargeur - 40, 22), Qt::AlignLeft | Qt::AlignVCenter, panneau.Titre);
  DessinerHistogramme(p, y0, panneau.Frequences, attendu);
  DessinerCarte(p, y0, panneau.Frequences, attendu);
  DessinerTests(p, y0, panneau.Tests);
  DessinerComptages(p, y0, panneau.Comptages);
  p.setPen(QColor(200, 200, 200));
  p.drawLine(10, y0 + kPanneau - 2, kLargeur - 10, y0 + kPanneau - 2);
}

[[noreturn]] void Echouer(const std::string& message, int erreur) {
  throw Exception(message + " : " + RaisonSysteme(erreur));
}

}  // namespace

QSize TImageStats::Taille(int panneaux) {
  return {kLargeur, kEntete + panneaux * kPanneau + kMarge};
}

std::optional<TFormatImage> TImageStats::Format(const std::string& nom) {
  const std::size_t barre = nom.rfind('/');
  const std::string base = barre == std::string::npos ? nom : nom.substr(barre + 1);
  if (base.size() <= 4) return std::nullopt;  // an extension alone names no file
  std::string extension = base.substr(base.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return TFormatImage::Png;
  if (extension == ".svg") return TFormatImage::Svg;
  return std::nullopt;
}

void TImageStats::Dessiner(QPainter& p, const QString& titre,
                           const std::vector<TPanneauImage>& panneaux) {
  const QSize taille = Taille(static_cast<int>(panneaux.size()));
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(QPoint(0, 0), taille), Qt::white);
  p.setPen(Qt::black);
  p.setFont(Police(18, true));
  p.drawText(QRect(20, 8, kLargeur - 40, 26), Qt::AlignLeft | Qt::AlignVCenter, titre);
  p.setFont(Police(12));
  p.drawText(QRect(20, 38, 780, 34), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QString::fromUtf8(
                 "Barres : nombre de chaque valeur d'octet chiffré (0 à 255) ; ligne rouge : "
                 "nombre attendu si les octets étaient uniformes. Carte : la valeur 16 × ligne + "
                 "colonne, blanche à l'attendu, bleue en dessous, rouge au-dessus."));
  DessinerLegende(p);
  for (std::size_t i = 0; i < panneaux.size(); ++i) {
    DessinerPanneau(p, kEntete + static_cast<int>(i) * kPanneau, panneaux[i]);
  }
}

TImageStats::TImageStats(std::string nom, bool remplacer)
    : Nom(std::move(nom)), Remplacer(remplacer) {
  const auto format = Format(Nom);
  if (!format) {
    throw Exception("Format d'image inconnu pour « " + TexteAffichable(Nom) +
                    " » : le nom doit finir par .png ou .svg");
  }
  FormatFichier = *format;
  struct stat etat {};
  if (::lstat(Nom.c_str(), &etat) == 0) {
    if (S_ISDIR(etat.st_mode)) {
      throw Exception("« " + TexteAffichable(Nom) + " » est un dossier : l'image ne peut pas le " +
                      "remplacer");
    }
    if (!Remplacer) {
      throw Exception("Le fichier « " + TexteAffichable(Nom) +
                      " » existe déjà : --force pour le remplacer");
    }
  } else if (errno != ENOENT) {
    Echouer("Impossible d'écrire l'image « " + TexteAffichable(Nom) + " »", errno);
  }
  const std::size_t barre = Nom.rfind('/');
  const std::string prefixe = barre == std::string::npos ? "" : Nom.substr(0, barre + 1);
  const std::string base = Nom.substr(prefixe.size());
  Dossier = prefixe.empty() ? "." : prefixe;
  // In the target's folder, so that linking it there stays within one file
  // system; the usual rights (0666 less the umask).
  Descripteur = ::open(Dossier.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (Descripteur >= 0 && ::access(CheminDescripteur().c_str(), F_OK) == 0) {
    PrefixeRemplacement = prefixe + "." + base + ".rzq-remplacement";
    return;
  }
  const int erreur = errno;
  if (Descripteur >= 0) {
    ::close(Descripteur);  // no /proc to link it through
    Descripteur = -1;
  } else if (erreur != EOPNOTSUPP && erreur != EISDIR) {
    Echouer("Impossible de créer l'image dans le dossier « " + TexteAffichable(Dossier) + " »",
            erreur);
  }
  // A file system without unnamed files: a named temporary file, removed by
  // the clean-up of any run that ends by returning or by a stop.
  std::string modele = prefixe + "." + base + ".XXXXXX";
  Descripteur = ::mkostemp(modele.data(), O_CLOEXEC);
  if (Descripteur < 0) {
    Echouer("Impossible de créer un fichier temporaire dans le dossier « " +
                TexteAffichable(Dossier) + " »",
            errno);
  }
  NomTemporaire = modele;
  // mkostemp makes it private (0600); the picture gets the usual rights.
  const mode_t masque = ::umask(0);
  ::umask(masque);
  ::fchmod(Descripteur, 0666 & ~masque);
}

TImageStats::~TImageStats() {
  if (Descripteur >= 0) ::close(Descripteur);
  if (!NomTemporaire.empty()) ::unlink(NomTemporaire.c_str());
}

std::string TImageStats::CheminDescripteur() const {
  return "/proc/self/fd/" + std::to_string(Descripteur);
}

void TImageStats::Ecrire(const QString& titre, const std::vector<TPanneauImage>& panneaux) {
  Ecrire(titre, Taille(static_cast<int>(panneaux.size())),
         [&](QPainter& peintre) { Dessiner(peintre, titre, panneaux); });
}

void TImageStats::Ecrire(const QString& titre, QSize taille,
                         const std::function<void(QPainter&)>& dessiner) {
  // Drawn into memory first, where no write can fail: the file then gets
  // every byte by plain writes whose every error is seen here (a QFile on the
  // descriptor would clear a failed write at its final flush, and libpng
  // would report it in English).
  const QByteArray octets = Encoder(titre, taille, dessiner);
  const auto echec = [this](int erreur) {
    Echouer("Impossible d'écrire l'image « " + TexteAffichable(Nom) + " »", erreur);
  };
  for (qsizetype fait = 0; fait < octets.size();) {
    const ssize_t n = ::write(Descripteur, octets.constData() + fait,
                              static_cast<std::size_t>(octets.size() - fait));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) echec(n < 0 ? errno : EIO);
    fait += n;
  }
  // On the disk before it takes the name: a picture that fsync cannot bring
  // there is never linked.
  if (::fsync(Descripteur) != 0) echec(errno);
  if (NomTemporaire.empty()) {
    PlacerAnonyme();
  } else {
    PlacerNomme();
  }
  ::close(Descripteur);  // written and synced: nothing left to report
  Descripteur = -1;
}

QByteArray TImageStats::Encoder(const QString& titre, QSize taille,
                                const std::function<void(QPainter&)>& dessiner) const {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  bool dessinee = false;
  if (FormatFichier == TFormatImage::Png) {
    QImage image(taille, QImage::Format_RGB32);
    if (!image.isNull()) {
      {
        QPainter peintre(&image);
        dessiner(peintre);
      }
      dessinee = image.save(&tampon, "PNG");
    }
  } else {
    QSvgGenerator svg;
    svg.setOutputDevice(&tampon);
    svg.setSize(taille);
    svg.setResolution(96);  // CSS pixels: a browser shows it at its size in pixels
    svg.setViewBox(QRect(QPoint(0, 0), taille));
    svg.setTitle(titre);
    QPainter peintre;
    dessinee = peintre.begin(&svg);
    if (dessinee) {
      dessiner(peintre);
      dessinee = peintre.end();
    }
  }
  if (!dessinee || octets.isEmpty()) {
    throw Exception("Impossible de dessiner l'image « " + TexteAffichable(Nom) +
                    " » : mémoire insuffisante");
  }
  return octets;
}

void TImageStats::PlacerAnonyme() {
  const std::string source = CheminDescripteur();
  if (!Remplacer) {
    // linkat refuses a name that exists, a file that appeared meanwhile too.
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, Nom.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      SignalerPlacement(errno);
    }
    return;
  }
  // A link cannot replace a file: the picture gets a name of its own beside
  // the target, then takes the target's place in one rename, so that the
  // last run to finish wins. The name is this run's alone (the process and a
  // random suffix; linkat refuses one that exists), so that concurrent runs
  // for the same target never take each other's. No signal that can be held
  // back comes between the link and the rename.
  RetirerRemplacementsAbandonnes();
  sigset_t tous;
  sigset_t avant;
  sigfillset(&tous);
  ::pthread_sigmask(SIG_BLOCK, &tous, &avant);
  int statut = -1;
  int erreur = EEXIST;
  for (int essai = 0; essai < 100 && statut != 0 && erreur == EEXIST; ++essai) {
    uint32_t hasard = 0;
    if (::getrandom(&hasard, sizeof hasard, 0) != static_cast<ssize_t>(sizeof hasard)) {
      hasard = static_cast<uint32_t>(essai);  // the pid keeps it unique between live runs
    }
    char suffixe[32];
    std::snprintf(suffixe, sizeof suffixe, ".%d-%08x", static_cast<int>(::getpid()), hasard);
    NomRemplacement = PrefixeRemplacement + suffixe;
    statut =
        ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, NomRemplacement.c_str(), AT_SYMLINK_FOLLOW);
    erreur = errno;
  }
  if (statut == 0) {
    statut = ::rename(NomRemplacement.c_str(), Nom.c_str());
    erreur = errno;
    if (statut != 0) ::unlink(NomRemplacement.c_str());
  }
  ::pthread_sigmask(SIG_SETMASK, &avant, nullptr);
  if (statut != 0) SignalerPlacement(erreur);
}

void TImageStats::RetirerRemplacementsAbandonnes() const {
  // A name of that pattern lives from its link to its rename, a moment after
  // the picture's last write: one whose picture was written more than
  // kAbandon ago was left by a run that SIGKILL or a crash ended there.
  DIR* dossier = ::opendir(Dossier.c_str());
  if (dossier == nullptr) return;  // nothing to tidy that can be seen
  const std::string debut = PrefixeRemplacement.substr(PrefixeRemplacement.rfind('/') + 1);
  const std::string chemin = Dossier + "/";
  const time_t limite = std::time(nullptr) - kAbandon;
  while (const dirent* entree = ::readdir(dossier)) {
    const std::string nom = entree->d_name;
    if (nom.compare(0, debut.size(), debut) != 0) continue;
    struct stat etat {};
    if (::lstat((chemin + nom).c_str(), &etat) == 0 && S_ISREG(etat.st_mode) &&
        etat.st_mtime < limite) {
      ::unlink((chemin + nom).c_str());
    }
  }
  ::closedir(dossier);
}

void TImageStats::PlacerNomme() {
  // Without --force, the rename itself refuses a file that appeared meanwhile.
  int statut = Remplacer ? ::rename(NomTemporaire.c_str(), Nom.c_str())
                         : ::renameat2(AT_FDCWD, NomTemporaire.c_str(), AT_FDCWD, Nom.c_str(),
                                       RENAME_NOREPLACE);
  if (statut != 0 && !Remplacer && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without that rename: a hard link refuses an existing name too.
    statut = ::link(NomTemporaire.c_str(), Nom.c_str());
    if (statut == 0) ::unlink(NomTemporaire.c_str());
  }
  if (statut != 0) SignalerPlacement(errno);
  NomTemporaire.clear();
}

void TImageStats::SignalerPlacement(int erreur) const {
  if (erreur == EEXIST) {
    throw Exception("Le fichier « " + TexteAffichable(Nom) +
                    " » existe déjà : --force pour le remplacer");
  }
  Echouer("Impossible de mettre l'image à sa place « " + TexteAffichable(Nom) + " »", erreur);
}

}  // namespace rzq::stats
