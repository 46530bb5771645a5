// `rzq speed` and `rzq version` as a user runs them: output, exit statuses,
// usage errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "CopieAtteignable.h"
#include "Json.h"
#include "Processus.h"
#include "RZQVersion.h"

namespace {

using TResultat = rzq::test::TResultatRzqTexte;

// Each call starts a new rzq process. FormeDemandee relies on that process taking over the
// environment of this one, so RZQ_FORM has to be set before the call.
TResultat Rzq(const QStringList& arguments) {
  return rzq::test::LancerRzqTexte(arguments);
}

// RZQ_FORM as rzq sees it, for the life of the object.
class FormeDemandee {
 public:
  // Both members are read before the body overwrites RZQ_FORM. qgetenv gives an empty array for an
  // unset variable as for an empty one, so Definie alone tells the two apart.
  explicit FormeDemandee(const char* valeur)
      : Avant(qgetenv("RZQ_FORM")), Definie(qEnvironmentVariableIsSet("RZQ_FORM")) {
    qputenv("RZQ_FORM", valeur);
  }
  // A variable that was unset is removed again rather than left empty, so the tests that follow
  // see the environment they would have seen without this object.
  ~FormeDemandee() {
    if (Definie) {
      qputenv("RZQ_FORM", Avant);
    } else {
      qunsetenv("RZQ_FORM");
    }
  }
  // A copy would restore the variable a second time, perhaps over a value set in between.
  FormeDemandee(const FormeDemandee&) = delete;
  FormeDemandee& operator=(const FormeDemandee&) = delete;

 private:
  QByteArray Avant;
  bool Definie;
};

// The line of `rzq --version` that names the stream kernel's forms.
// The forms it may list: portable first, then those the processor runs.
const QRegularExpression kLigneFormes(
    "^Formes du noyau de flux : (portable(?:, (?:avx2|avx512bw|avx512vbmi))*) "
    "\\(en usage : (portable|avx2|avx512bw|avx512vbmi)\\)$");

// The line of `rzq --version` on secret memory, as the system grants it.
const QRegularExpression kLigneMemoire(
    "^Mémoire secrète : (verrouillée contre le swap \\(besoin : [0-9]+ Mio, (RLIMIT_MEMLOCK|"
    "CAP_IPC_LOCK) : [^)]+\\) et |(verrouillée en partie, le reste|non verrouillée, elle) peut "
    "aller dans le swap \\([^)]+\\), )(exclue|non exclue) des vidages mémoire.*$");

// The forms this processor runs, and the one in use, as rzq tells them.
std::pair<QStringList, QString> Formes() {
  const TResultat r = Rzq({"--version"});
  const QRegularExpressionMatch m = kLigneFormes.match(r.Sortie.split('\n').value(1));
  return {m.captured(1).split(", "), m.captured(2)};
}

// The rows of the default run, in order: methods 1 to 5 then all five, each
// without then with secure mode; and the cipher bytes per plain byte of each.
struct TLigneAttendue {
  // Spelled as in the JSON rows and for --method; the table shows "all" as "toutes".
  const char* Methode;
  bool Securise;
  // Exact for a single method. For "all" it is only the expected mean, (2 + 4 + 2 + 4 + 3) / 5 = 3
  // when the methods have equal shares, so the tests allow a margin there.
  double OctetsParOctet;
};
// The table and JSON tests compare row i of the output with entry i here, so the order matters as
// much as the values.
const TLigneAttendue kLignes[] = {
    {"1", false, 2}, {"1", true, 2}, {"2", false, 4},   {"2", true, 4},
    {"3", false, 2}, {"3", true, 2}, {"4", false, 4},   {"4", true, 4},
    {"5", false, 3}, {"5", true, 3}, {"all", false, 3}, {"all", true, 3},
};

TEST(SpeedCommandeTest, TableHasEveryRowInOrderWithExactBlockLengths) {
  const TResultat r = Rzq({"speed", "--seconds", "0.05", "--seed", "5", "--wide"});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
  EXPECT_EQ(r.Erreurs, "");
  const QStringList lignes = r.Sortie.split('\n', Qt::SkipEmptyParts);
  // The header and the 12 rows of kLignes. The assertion stops the test before at() could go past
  // the end.
  ASSERT_EQ(lignes.size(), 13) << r.Sortie.toStdString();
  // simplified() reduces each run of padding to one space, so this checks the titles and their
  // order, not the widths.
  EXPECT_EQ(lignes.at(0).simplified(),
            "Forme Méthode Mode sécurisé Chiffrement Mo/s Déchiffrement Mo/s Aller-retour Mo/s "
            "Octets chiffrés/octet");
  // The table writes a decimal comma and one digit: "812,4" matches, "812.4" and "812" do not.
  static const QRegularExpression nombre("^[0-9]+,[0-9]$");
  for (int i = 0; i < 12; ++i) {
    const TLigneAttendue& a = kLignes[i];
    SCOPED_TRACE(lignes.at(i + 1).toStdString());
    // Sizes are compared in QString characters, not in UTF-8 bytes: the accents of the header
    // would count twice in bytes.
    EXPECT_EQ(lignes.at(i + 1).size(), lignes.at(0).size());  // aligned under the header
    const QStringList cellules = lignes.at(i + 1).split(' ', Qt::SkipEmptyParts);
    // Splitting at spaces gives one cell per column because no value of a row holds a space,
    // unlike the titles.
    ASSERT_EQ(cellules.size(), 7);
    EXPECT_EQ(cellules.at(0), Formes().second);
    EXPECT_EQ(cellules.at(1), QString(a.Methode) == "all" ? "toutes" : a.Methode);
    EXPECT_EQ(cellules.at(2), a.Securise ? "oui" : "non");
    for (int c = 3; c < 6; ++c) EXPECT_TRUE(nombre.match(cellules.at(c)).hasMatch());
    if (QString(a.Methode) != "all") {
      // A ratio of 2 is expected as "2,000", with three decimals.
      EXPECT_EQ(cellules.at(6), QString::number(a.OctetsParOctet) + ",000");
    } else {
      // The mix of the five methods comes near 3 without reaching it exactly: anything shown from
      // 2,900 to 3,099 passes.
      EXPECT_TRUE(cellules.at(6).startsWith("2,9") || cellules.at(6).startsWith("3,0"));
    }
  }
}

// Without --wide, the table fits 100 columns: the same rows without the cipher
// bytes per plain byte.
TEST(SpeedCommandeTest, DefaultTableFitsOneHundredColumns) {
  const TResultat r = Rzq({"speed", "--seconds", "0.05", "--method", "3", "--both"});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
  const QStringList lignes = r.Sortie.split('\n', Qt::SkipEmptyParts);
  // The header, then method 3 without and with secure mode.
  ASSERT_EQ(lignes.size(), 3) << r.Sortie.toStdString();
  EXPECT_EQ(lignes.at(0).simplified(),
            "Forme Méthode Mode sécurisé Chiffrement Mo/s Déchiffrement Mo/s Aller-retour Mo/s");
  for (const QString& ligne : lignes) {
    EXPECT_LE(ligne.size(), 100) << ligne.toStdString();
    EXPECT_EQ(ligne.size(), lignes.at(0).size());
  }
}

TEST(SpeedCommandeTest, JsonHasExactlyTheKeysAndNumbers) {
  // The duration is given here after an equals sign and with a decimal comma; the other tests use
  // a separate argument and a point. Both spellings must be accepted.
  const TResultat r = Rzq({"speed", "--seconds=0,05", "--json"});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
  QJsonArray lignes;
  ASSERT_TRUE(rzq::test::TableauJson(r.Sortie, lignes));
  ASSERT_EQ(lignes.size(), 12);
  // QJsonObject::keys() returns the keys sorted, so this list must stay in alphabetical order.
  // Comparing whole lists also catches a key too many.
  const QStringList cles = {
      "cipher_bytes_per_byte", "decode_mb_s",     "encode_mb_s", "form", "method",
      "plain_bytes",           "round_trip_mb_s", "secure"};
  const QString enUsage = Formes().second;
  for (int i = 0; i < 12; ++i) {
    const QJsonObject o = lignes.at(i).toObject();
    const TLigneAttendue& a = kLignes[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(o.keys(), cles);
    EXPECT_EQ(o["form"].toString(), enUsage);
    EXPECT_EQ(o["method"].toString(), a.Methode);
    // Comparing QJsonValue objects checks the type too: the string "true" or the number 1 would
    // fail.
    EXPECT_EQ(o["secure"], QJsonValue(a.Securise));
    for (const char* debit : {"encode_mb_s", "decode_mb_s", "round_trip_mb_s"}) {
      EXPECT_TRUE(o[debit].isDouble());
      EXPECT_GT(o[debit].toDouble(), 0.0);
    }
    // A round trip spends the time of both directions on the same bytes. Encoding at 300 MB/s and
    // decoding at 600 would give 200, below either, hence the two strict comparisons.
    EXPECT_LT(o["round_trip_mb_s"].toDouble(), o["encode_mb_s"].toDouble());
    EXPECT_LT(o["round_trip_mb_s"].toDouble(), o["decode_mb_s"].toDouble());
    const double octets = o["plain_bytes"].toDouble();
    // The plain text is measured in whole pieces of 65536 bytes. This lower bound is needed beside
    // the remainder check, which a count of 0 would also pass.
    EXPECT_GE(octets, 65536.0);
    EXPECT_EQ(std::fmod(octets, 65536.0), 0.0);
    if (QString(a.Methode) == "all") {
      EXPECT_NEAR(o["cipher_bytes_per_byte"].toDouble(), 3.0, 0.05);
    } else {
      EXPECT_EQ(o["cipher_bytes_per_byte"].toDouble(), a.OctetsParOctet);
    }
  }
}

TEST(SpeedCommandeTest, MethodAndModeChooseTheRows) {
  const std::pair<QStringList, QStringList> cas[] = {
      {{"--method", "4", "--no-secure"}, {"4 false"}},
      {{"--method", "all", "--secure"}, {"all true"}},
      {{"--method", "2", "--both"}, {"2 false", "2 true"}},
  };
  for (const auto& [options, attendu] : cas) {
    const TResultat r = Rzq(QStringList{"speed", "--seconds", "0.05", "--json"} + options);
    ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
    QStringList lignes;
    // Output that is not JSON gives an empty array here, so the comparison below fails instead of
    // the loop.
    for (const QJsonValue& v : QJsonDocument::fromJson(r.Sortie.toUtf8()).array()) {
      lignes << v["method"].toString() + (v["secure"].toBool() ? " true" : " false");
    }
    EXPECT_EQ(lignes, attendu) << options.join(' ').toStdString();
  }
}

// --form picks the stream kernel's form of the rows: one by name, or each
// form this processor runs, forms outermost; RZQ_FORM picks the default.
TEST(SpeedCommandeTest, FormChoosesTheRows) {
  const auto [disponibles, enUsage] = Formes();
  // An empty name means the version line did not match, and the list of forms would then be
  // worthless as well.
  ASSERT_FALSE(enUsage.isEmpty());
  // EXPECT is used inside, as a fatal ASSERT returns without a value and cannot stand in a lambda
  // that returns a list.
  auto lignes = [](const QStringList& options) {
    const TResultat r = Rzq(
        QStringList{"speed", "--seconds", "0.05", "--json", "--method", "3", "--both"} + options);
    EXPECT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
    QStringList faites;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.Sortie.toUtf8()).array()) {
      faites << v["form"].toString() + (v["secure"].toBool() ? " true" : " false");
    }
    return faites;
  };
  QStringList chacune;
  // With two forms this gives portable false, portable true, avx512vbmi false, avx512vbmi true:
  // the form changes slowest.
  for (const QString& f : disponibles) chacune << f + " false" << f + " true";
  EXPECT_EQ(lignes({"--form", "each"}), chacune);
  EXPECT_EQ(lignes({"--form", "portable"}), QStringList({"portable false", "portable true"}));
  // RZQ_FORM stays set until the end of the test. The next check shows that it picks the default,
  // the one after that --form wins over it.
  const FormeDemandee portable("portable");
  EXPECT_EQ(lignes({}), QStringList({"portable false", "portable true"}));
  if (disponibles.contains("avx512vbmi")) {
    EXPECT_EQ(lignes({"--form", "avx512vbmi"}),
              QStringList({"avx512vbmi false", "avx512vbmi true"}));
  }
}

// RZQ_FORM naming an unknown form, or one this processor cannot run, stops
// every command before it starts, with a message naming the variable and
// showing its value escaped; the help and the version still work, the
// version saying that the value is refused.
TEST(SpeedCommandeTest, RefusedFormStopsEveryCommandButHelpAndVersion) {
  const auto [disponibles, enUsage] = Formes();
  // A long value is quoted up to 24 bytes, cut before a character that would
  // not fit whole (the 12th é starts at byte 23).
  QString longue = "a";
  for (int i = 0; i < 20; ++i) longue += "é";
  const QByteArray longueOctets = longue.toUtf8();
  std::vector<std::pair<const char*, QString>> refusees = {
      {"avx512", "avx512"},
      {"PORTABLE", "PORTABLE"},
      {"\x1b[31m", "\\x1B[31m"},
      {longueOctets.constData(), longue.left(12) + "…"}};
  if (!disponibles.contains("avx512vbmi")) refusees.push_back({"avx512vbmi", "avx512vbmi"});
  for (const auto& [nom, montre] : refusees) {
    const FormeDemandee demandee(nom);
    SCOPED_TRACE(montre.toStdString());
    for (const QStringList& commande :
         {QStringList{"speed", "--seconds", "0.05"}, QStringList{"selftest"}}) {
      SCOPED_TRACE(commande.join(' ').toStdString());
      const TResultat r = Rzq(commande);
      EXPECT_EQ(r.Statut, 2);
      EXPECT_EQ(r.Sortie, "");
      EXPECT_TRUE(r.Erreurs.startsWith("rzq : RZQ_FORM : ")) << r.Erreurs.toStdString();
      EXPECT_TRUE(r.Erreurs.contains(QString("« %1 »").arg(montre))) << r.Erreurs.toStdString();
      EXPECT_FALSE(r.Erreurs.contains('\x1b'));
    }
    for (const QStringList& aide :
         {QStringList{"--help"}, QStringList{"selftest", "--help"}, QStringList{"speed", "-h"}}) {
      const TResultat r = Rzq(aide);
      EXPECT_EQ(r.Statut, 0) << aide.join(' ').toStdString() << r.Erreurs.toStdString();
      EXPECT_TRUE(r.Sortie.startsWith("Utilisation : rzq")) << r.Sortie.toStdString();
    }
    const TResultat version = Rzq({"--version"});
    EXPECT_EQ(version.Statut, 0) << version.Erreurs.toStdString();
    const QString formes = version.Sortie.split('\n').value(1);
    EXPECT_TRUE(formes.contains("aucune en usage : RZQ_FORM : ")) << formes.toStdString();
    EXPECT_TRUE(formes.contains(QString("« %1 »").arg(montre))) << formes.toStdString();
    EXPECT_FALSE(version.Sortie.contains('\x1b'));
  }
}

// The command line's smaller rules, each with what it gives.
TEST(LigneCommandeTest, CommandLineRules) {
  struct TCas {
    QStringList Arguments;
    int Statut;
    QString Erreur;  // contained in standard error ("" : standard error empty)
  };
  const TCas cas[] = {
      {{"sefltest"}, 2, "commande inconnue « sefltest » ; vouliez-vous dire « selftest » ?"},
      {{"spede"}, 2, "vouliez-vous dire « speed » ?"},
      {{"zzzzzzzz"}, 2, "commande inconnue « zzzzzzzz »\n"},
      {{"-q", "version"}, 0, ""},
      {{"--quiet", "version", "-q"}, 0, ""},
      {{"version", "-q"}, 0, ""},
      {{"-q", "--help"}, 0, ""},
      {{"help"}, 0, ""},
      {{"-q", "help", "stats"}, 0, ""},
      {{"help", "x"}, 2, "commande inconnue « x »"},
      {{"help", "flux", "b"}, 2, "argument inattendu « b »"},
      {{"--help", "extra"}, 2, "argument inattendu « extra »"},
      {{"--version", "extra"}, 2, "argument inattendu « extra »"},
      {{"speed", "--form", ""}, 2, "valeur incorrecte pour --form : «  »"},
      {{"speed", "--seconds", "0.0500000001", "--method", "3", "--no-secure", "--json"}, 0, ""},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    const TResultat r = Rzq(c.Arguments);
    EXPECT_EQ(r.Statut, c.Statut);
    if (c.Erreur.isEmpty()) {
      EXPECT_EQ(r.Erreurs, "");
    } else {
      EXPECT_TRUE(r.Erreurs.contains(c.Erreur)) << r.Erreurs.toStdString();
    }
  }
  EXPECT_TRUE(Rzq({"sefltest"}).Erreurs.contains("Commandes :"));
  EXPECT_EQ(Rzq({"-q", "version"}).Sortie, Rzq({"version"}).Sortie);
  // help is the help, as in git and cargo; the global one names -q.
  const QString aide = Rzq({"--help"}).Sortie;
  EXPECT_EQ(Rzq({"help"}).Sortie, aide);
  EXPECT_TRUE(aide.contains("-q, --quiet")) << aide.toStdString();
  EXPECT_EQ(Rzq({"help", "flux"}).Sortie, Rzq({"flux", "--help"}).Sortie);
}

TEST(SpeedCommandeTest, HelpGivesTheDurationAndTheMegabyte) {
  const TResultat r = Rzq({"speed", "--help"});
  EXPECT_EQ(r.Statut, 0);
  EXPECT_TRUE(r.Sortie.startsWith("Utilisation : rzq speed [options]"));
  EXPECT_TRUE(r.Sortie.contains("demi-minute"));
  EXPECT_TRUE(r.Sortie.contains("10^6 octets"));
  for (const char* option : {"--seconds", "--method", "--form", "--secure", "--no-secure", "--both",
                             "--seed", "--json", "--help"}) {
    EXPECT_TRUE(r.Sortie.contains(option)) << option;
  }
}

// Bad usage: status 2, nothing measured, a message naming what is wrong.
TEST(SpeedCommandeTest, BadUsageIsRefused) {
  // 0.04 and 60.5 lie just outside the accepted durations, 0 and 6 just outside the methods. 1e1
  // and .5 would be in range as numbers: they are refused for the way they are written.
  const std::pair<QStringList, const char*> cas[] = {
      {{"--seconds", "0.04"}, "--seconds"},
      {{"--seconds", "60.5"}, "--seconds"},
      {{"--seconds", "1e1"}, "--seconds"},
      {{"--seconds", "-1"}, "--seconds"},
      {{"--seconds", ".5"}, "--seconds"},
      {{"--method", "6"}, "--method"},
      {{"--method", "0"}, "--method"},
      {{"--form", "vecteur"}, "--form"},
      {{"--secure", "--no-secure"}, "s'excluent"},
      {{"--both", "--secure"}, "s'excluent"},
      {{"--seed", "x"}, "--seed"},
      {{"encore"}, "« encore »"},
  };
  for (const auto& [options, message] : cas) {
    const TResultat r = Rzq(QStringList{"speed"} + options);
    EXPECT_EQ(r.Statut, 2) << options.join(' ').toStdString();
    EXPECT_EQ(r.Sortie, "");
    EXPECT_TRUE(r.Erreurs.startsWith("rzq speed : ")) << r.Erreurs.toStdString();
    EXPECT_TRUE(r.Erreurs.contains(message)) << r.Erreurs.toStdString();
  }
}

TEST(VersionCommandeTest, VersionAndRevision) {
  const TResultat longue = Rzq({"--version"});
  const TResultat courte = Rzq({"version"});
  EXPECT_EQ(longue.Statut, 0);
  EXPECT_EQ(courte.Statut, 0);
  EXPECT_EQ(longue.Sortie, courte.Sortie);
  const QString revision = RZQ_REVISION;
  // A git checkout builds its revision in.
  if (QDir(RZQ_SOURCES).exists(".git")) {
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{4,40}$").match(revision).hasMatch()) << RZQ_REVISION;
  }
  // The revision, with its brackets and the space before them, disappears when none was built in:
  // "rzq 1.2" and the line end, against "rzq 1.2 (révision 0a1b2c3)".
  const QString attendue =
      QStringLiteral("rzq %1%2\n")
          .arg(RZQ_VERSION_PROJET,
               revision.isEmpty() ? QString() : QStringLiteral(" (révision %1)").arg(revision));
  EXPECT_TRUE(longue.Sortie.startsWith(attendue)) << longue.Sortie.toStdString();
  const QStringList lignes = longue.Sortie.mid(attendue.size()).split('\n');
  ASSERT_EQ(lignes.size(), 3);  // two lines, then the end
  EXPECT_TRUE(kLigneFormes.match(lignes.at(0)).hasMatch()) << lignes.at(0).toStdString();
  EXPECT_TRUE(kLigneMemoire.match(lignes.at(1)).hasMatch()) << lignes.at(1).toStdString();
  {
    // The block ends the object's life, and so the change of RZQ_FORM, before the last check.
    const FormeDemandee portable("portable");
    EXPECT_TRUE(Rzq({"version"}).Sortie.split('\n').value(1).endsWith("(en usage : portable)"));
  }
  EXPECT_EQ(Rzq({"version", "x"}).Statut, 2);
}

// The commands' need of locked memory, as rzq version names it, in bytes.
uint64_t BesoinAnnonce() {
  static const QRegularExpression besoin("besoin : ([0-9]+) Mio");
  const QRegularExpressionMatch m = besoin.match(Rzq({"version"}).Sortie);
  return m.hasMatch() ? m.captured(1).toULongLong() << 20 : 0;
}

TEST(VersionCommandeTest, SaysWhySecretMemoryIsNotWhollyLocked) {
  // Limits below the need: none at all, and 64 Kio, the default of many
  // systems; root, who locks beyond the limit, runs rzq as the unprivileged
  // user nobody.
  const uint64_t besoin = BesoinAnnonce();
  ASSERT_GT(besoin, 0u);
  const QString mio = QString::number(besoin >> 20) + " Mio";
  const rzq::test::TCopieAtteignable copie(RZQ_EXECUTABLE);
  ASSERT_FALSE(copie.Chemin().isEmpty()) << "la copie de rzq que nobody peut lancer";
  const std::pair<const char*, QString> cas[] = {
      {"0", "non verrouillée, elle peut aller dans le swap (besoin : " + mio +
                ", RLIMIT_MEMLOCK : 0 octet)"},
      {"65536", "verrouillée en partie, le reste peut aller dans le swap (besoin : " + mio +
                    ", RLIMIT_MEMLOCK : 64 Kio, il manque " + mio + ")"},
  };
  for (const auto& [limite, attendue] : cas) {
    SCOPED_TRACE(limite);
#if defined(__SANITIZE_ADDRESS__)
    // mlock locks nothing there, and says so: never partly locked.
    if (std::string(limite) != "0") continue;
#endif
    QStringList commande = {"prlimit", QStringLiteral("--memlock=%1:%1").arg(limite),
                            copie.Chemin(), "version"};
    if (geteuid() == 0) {
      commande =
          QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"} + commande;
    }
    QProcess rzq;
    rzq.start(commande.takeFirst(), commande);
    ASSERT_TRUE(rzq.waitForFinished(240'000)) << "rzq version";
    EXPECT_EQ(rzq.exitCode(), 0) << rzq.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(rzq.readAllStandardOutput()).split('\n').value(2),
              "Mémoire secrète : " + attendue + ", exclue des vidages mémoire");
  }
}

// The most that rzq locks at once (VmLck) over a run, sampled every
// millisecond: root locks beyond RLIMIT_MEMLOCK, which is set to 0 so that
// the streams that lock only within the limit lock nothing; what is left is
// what the run always locks.
uint64_t PicVerrouille(const QStringList& arguments) {
  QProcess rzq;
  rzq.setStandardOutputFile(QProcess::nullDevice());
  rzq.start("prlimit", QStringList{"--memlock=0:0", RZQ_EXECUTABLE} + arguments);
  if (!rzq.waitForStarted(240'000)) return UINT64_MAX;
  const std::string status = "/proc/" + std::to_string(rzq.processId()) + "/status";
  uint64_t pic = 0;
  while (!rzq.waitForFinished(1)) {
    std::ifstream etat(status);
    for (std::string ligne; std::getline(etat, ligne);) {
      if (ligne.rfind("VmLck:", 0) == 0) {
        pic = std::max<uint64_t>(pic, std::stoull(ligne.substr(6)) << 10);
      }
    }
  }
  return rzq.exitStatus() == QProcess::NormalExit && rzq.exitCode() == 0 ? pic : UINT64_MAX;
}

TEST(VersionCommandeTest, NeedCoversWhatEachCommandLocks) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitizers : mlock n'y verrouille rien";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "seul root verrouille au-delà de RLIMIT_MEMLOCK";
  const uint64_t besoin = BesoinAnnonce();
  ASSERT_GT(besoin, 0u);
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString fichier = dossier.filePath("f");
  {
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray octets(1 << 20, '\0');
    for (int i = 0; i < 16; ++i) {
      for (char& o : octets) o = static_cast<char>(QRandomGenerator::global()->generate());
      ASSERT_EQ(f.write(octets), octets.size());
    }
  }
  // Those with growing streams have half the limit, the others all of it.
  const std::pair<QStringList, uint64_t> cas[] = {
      {{"selftest", "--series", "2", "--iterations", "200000"}, besoin / 2},
      {{"filetest", fichier}, besoin / 2},
      {{"stats", "--bytes", "1000000", "--file", fichier}, besoin},
      {{"flux", "--file", fichier}, besoin},
      {{"speed", "--method", "1", "--no-secure", "--seconds", "8"}, besoin},
  };
  for (const auto& [arguments, borne] : cas) {
    const uint64_t pic = PicVerrouille(arguments);
    std::cout << arguments.first().toStdString() << " : " << pic << " octets verrouillés au plus ("
              << "besoin annoncé : " << besoin << ")\n";
    EXPECT_LE(pic, borne) << arguments.join(' ').toStdString();
  }
}

}  // namespace
