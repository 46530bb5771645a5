// `rzq evaluate` as a user runs it: slices merged give the whole run's
// document and status, --jobs changes nothing, a key's figures are those of
// `rzq stats --seed` of that key, and SIGINT leaves no worker running.
#include <signal.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "Processus.h"

namespace {

using rzq::test::LancerRzq;
using rzq::test::TResultatRzq;

// Base options that the slice, jobs and picture tests extend with their own. The slice bounds in
// the next test cover keys 0 to 7, so --keys has to change together with them.
const QStringList kRun = {"evaluate", "--seed", "11", "--keys", "7", "--bytes", "10000", "-q"};

TEST(EvaluateCommandeTest, SlicesMergedGiveTheWholeRunsDocumentAndStatus) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const TResultatRzq entier = LancerRzq(kRun + QStringList{"--json", "--strict"});
  // With --strict both 0 and 1 are verdicts on the figures, and either will do here. What counts
  // is that the merge ends with the same one.
  ASSERT_TRUE(entier.Statut == 0 || entier.Statut == 1) << entier.Erreurs;
  const QJsonObject document =
      QJsonDocument::fromJson(QByteArray::fromStdString(entier.Sortie)).object();
  EXPECT_EQ(document["keys_measured"].toInt(), 7);
  EXPECT_TRUE(document["complete"].toBool());
  EXPECT_FALSE(document["rows"].toArray().isEmpty());

  QStringList fichiers;
  // Out of order and of unequal sizes, the last slice with another --jobs.
  for (const auto& [de, a] : std::map<int, int>{{3, 7}, {0, 1}, {1, 3}}) {
    // --keys-to is exclusive: 0 to 1, 1 to 3 and 3 to 7 share no key and make up the seven. --jobs
    // is the slice's key count, so 3 to 7 runs with 4.
    const TResultatRzq tranche =
        LancerRzq(kRun + QStringList{"--partial", "--keys-from", QString::number(de), "--keys-to",
                                     QString::number(a), "--jobs", QString::number(a - de)});
    ASSERT_EQ(tranche.Statut, 0) << tranche.Erreurs;
    fichiers << dossier.filePath(QStringLiteral("tranche-%1.json").arg(de));
    // Local to the iteration: its destructor flushes and closes the file before the merge opens
    // it.
    QFile f(fichiers.back());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(tranche.Sortie));
  }
  // No seed, key count or size is given here, so what the merged document says of the run has to
  // come from the slices. The output is compared as raw text, so key order and number formatting
  // count too.
  const TResultatRzq fusion =
      LancerRzq(QStringList{"evaluate", "--merge", "--json", "--strict", "-q"} + fichiers);
  EXPECT_EQ(fusion.Statut, entier.Statut) << fusion.Erreurs;
  EXPECT_EQ(fusion.Sortie, entier.Sortie);
  const TResultatRzq texte = LancerRzq(kRun + QStringList{"--jobs", "1"});
  const TResultatRzq texteFusion = LancerRzq(QStringList{"evaluate", "--merge", "-q"} + fichiers);
  EXPECT_EQ(texteFusion.Sortie, texte.Sortie);

  // A slice given twice counts its keys twice: refused. One missing: the
  // figures of what is there, and --strict fails.
  const TResultatRzq double_ = LancerRzq(QStringList{"evaluate", "--merge", "-q"} + fichiers +
                                         QStringList{fichiers.front()});
  EXPECT_EQ(double_.Statut, 2);
  EXPECT_NE(double_.Erreurs.find("deux fois"), std::string::npos) << double_.Erreurs;
  // A single slice still yields a parsable document. The missing keys show in "complete" and,
  // through --strict, in status 1.
  const TResultatRzq manque =
      LancerRzq(QStringList{"evaluate", "--merge", "--json", "--strict", "-q", fichiers.at(0)});
  EXPECT_EQ(manque.Statut, 1);
  EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(manque.Sortie))
                   .object()["complete"]
                   .toBool());
}

// A slice that cannot be read is told in French with the system's reason.
TEST(EvaluateCommandeTest, MergeSaysWhyASliceCannotBeRead) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const struct {
    QString Fichier;
    std::string Raison;
  } cas[] = {{dossier.path(), "c'est un dossier"},
             {dossier.filePath("absent.json"), "aucun fichier ou dossier de ce nom"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.Raison);
    const TResultatRzq r = LancerRzq({"evaluate", "--merge", "-q", c.Fichier});
    EXPECT_EQ(r.Statut, 2);
    // The whole of standard error is compared, so an extra line or an untranslated system message
    // fails the test.
    EXPECT_EQ(r.Erreurs, "rzq evaluate : Impossible de lire « " + c.Fichier.toStdString() +
                             " » : " + c.Raison + "\n");
  }
}

// The run with one job is the reference, and the others must print the same text. 16 asks for more
// jobs than there are keys.
TEST(EvaluateCommandeTest, FiguresAreTheSameWhateverTheJobs) {
  const TResultatRzq un =
      LancerRzq(kRun + QStringList{"--json", "--jobs", "1", "--method", "each"});
  ASSERT_EQ(un.Statut, 0) << un.Erreurs;
  for (const char* jobs : {"2", "5", "16"}) {
    SCOPED_TRACE(jobs);
    const TResultatRzq r =
        LancerRzq(kRun + QStringList{"--json", "--jobs", jobs, "--method", "each"});
    EXPECT_EQ(r.Statut, 0) << r.Erreurs;
    EXPECT_EQ(r.Sortie, un.Sortie);
  }
}

// A worker's lines for key 3, against `rzq stats --seed K` of that key: every
// test of the rows a, random and rising, for each method.
TEST(EvaluateCommandeTest, OneKeysFiguresAreThoseOfStatsWithThatSeed) {
  // Started directly through QProcess because the test has to write the key's number to the
  // worker's standard input.
  QProcess travailleur;
  travailleur.start(QStringLiteral(RZQ_EXECUTABLE),
                    {"evaluate", "--worker", "--seed", "11", "--keys", "7", "--bytes", "100000",
                     "--method", "each"});
  ASSERT_TRUE(travailleur.waitForStarted());
  travailleur.write("3\n");
  // End of input tells the worker that no further key follows. The wait below relies on it
  // finishing by itself.
  travailleur.closeWriteChannel();
  ASSERT_TRUE(travailleur.waitForFinished(240'000)) << "le processus de mesure n'a pas fini";
  ASSERT_EQ(travailleur.exitCode(), 0) << travailleur.readAllStandardError().toStdString();
  const QStringList lignes = QString::fromUtf8(travailleur.readAllStandardOutput()).split('\n');
  // The first line reads "K 3 seed". Its third field is passed to rzq stats below, which ties the
  // two runs together.
  ASSERT_TRUE(lignes.at(0).startsWith("K 3 "));
  const QString cle = lignes.at(0).section(' ', 2, 2);
  // (input, method, test) -> p-value, from the worker.
  std::map<std::tuple<QString, QString, QString>, double> siens;
  // The order matters: the worker gives an input as a number, used as an index here, so 1 is
  // "aleatoire". Numbers above 2 are skipped below.
  const QStringList entrees = {"a", "aleatoire", "croissante"};
  for (const QString& ligne : lignes) {
    const QStringList champs = ligne.split(' ');
    // The text after the last newline splits into one empty field. Testing field 0 first keeps
    // at(1) from being reached on such a line.
    if (champs.at(0) != "S" || champs.at(1).toInt() > 2) continue;
    // The worker writes methods as numbers and stats as names: 0 becomes "all", -1 becomes
    // "chacha20", and "3" stays "3".
    const QString methode = champs.at(2) == "0"    ? "all"
                            : champs.at(2) == "-1" ? "chacha20"
                                                   : champs.at(2);
    siens[{entrees.at(champs.at(1).toInt()), methode, champs.at(3)}] = champs.at(4).toDouble();
  }
  // Without this, a worker that printed no figures would pass, the final count comparing 0 with 0.
  ASSERT_FALSE(siens.empty());

  const TResultatRzq stats =
      LancerRzq({"stats", "--seed", cle, "--bytes", "100000", "--json", "-q"});
  ASSERT_EQ(stats.Statut, 0) << stats.Erreurs;
  const QJsonArray rangs = QJsonDocument::fromJson(QByteArray::fromStdString(stats.Sortie)).array();
  std::size_t comparees = 0;
  for (const QJsonValue v : rangs) {
    const QJsonObject o = v.toObject();
    for (const auto& [cles, p] : siens) {
      if (std::get<0>(cles) != o["input"].toString() || std::get<1>(cles) != o["method"].toString())
        continue;
      SCOPED_TRACE(
          (std::get<0>(cles) + " " + std::get<1>(cles) + " " + std::get<2>(cles)).toStdString());
      // Exact equality of doubles: both commands must print enough digits to read back as the same
      // value. A test absent from the row reads as 0.
      EXPECT_EQ(o[std::get<2>(cles)].toDouble(), p);
      ++comparees;
    }
  }
  // Catches rows that stats lacks: their figures would never be compared, and the loop alone would
  // stay silent.
  EXPECT_EQ(comparees, siens.size());
}

TEST(EvaluateCommandeTest, AvalanchePictureIsDrawnWithoutDisplay) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString image = dossier.filePath("avalanche.png");
  const TResultatRzq r = rzq::test::LancerRzq(kRun + QStringList{"--plot", image}, 240'000,
                                              {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs;
  // An absent or unreadable file gives a null image of size 0 by 0, so this also checks that the
  // picture was written and decodes.
  EXPECT_EQ(QImage(image).size(), QSize(1000, 720));
}

// The processes whose parent is pid.
std::set<pid_t> Enfants(pid_t pid) {
  std::set<pid_t> enfants;
  for (const QString& nom : QDir("/proc").entryList(QDir::Dirs)) {
    // Stays false for entries such as "self" or "..", which are not process numbers.
    bool nombre = false;
    const pid_t p = static_cast<pid_t>(nom.toInt(&nombre));
    if (!nombre) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(nom));
    // A process may end between the listing and this open, so a failure is skipped and not
    // reported.
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // The name may itself hold spaces and parentheses, hence the search for the last one: "42 (a)
    // b) S 7" leaves "S 7", with the parent at index 1.
    const QString texte = QString::fromUtf8(stat.readAll());
    // After the command's name in parentheses: state, then the parent.
    const QStringList champs = texte.mid(texte.lastIndexOf(')') + 2).split(' ');
    if (champs.size() > 1 && champs.at(1).toInt() == pid) enfants.insert(p);
  }
  return enfants;
}

TEST(EvaluateCommandeTest, SigintEndsEveryWorkerAndWritesWhatWasMeasured) {
  QProcess rzq;
  // 100000 keys keep the run far from its end when the signal arrives.
  rzq.start(QStringLiteral(RZQ_EXECUTABLE), {"evaluate", "--seed", "2", "--keys", "100000",
                                             "--bytes", "10000", "--jobs", "3", "--json", "-q"});
  ASSERT_TRUE(rzq.waitForStarted());
  const pid_t pid = static_cast<pid_t>(rzq.processId());
  // Awaited: the three workers running, and some keys measured (up to 60 s).
  std::set<pid_t> enfants;
  for (int i = 0; i < 600 && enfants.size() < 3; ++i) {
    QThread::msleep(100);
    enfants = Enfants(pid);
  }
  ASSERT_EQ(enfants.size(), 3u) << "les trois processus de mesure n'ont pas démarré";
  QThread::msleep(500);
  // The signal goes to the parent process alone, so ending the workers is left to it.
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  ASSERT_TRUE(rzq.waitForFinished(60'000)) << "rzq evaluate ne s'est pas arrêté sur SIGINT";
  EXPECT_EQ(rzq.exitStatus(), QProcess::NormalExit);
  // 130 is 128 plus SIGINT's number, 2. Together with NormalExit it shows that the process handled
  // the signal and exited by itself.
  EXPECT_EQ(rzq.exitCode(), 130);
  for (const pid_t enfant : enfants) {
    errno = 0;
    // Signal 0 delivers nothing and only probes for the process. One that has ended but is not yet
    // reaped still answers, so ESRCH means it is gone entirely.
    EXPECT_EQ(::kill(enfant, 0), -1) << "processus de mesure " << enfant << " encore là";
    EXPECT_EQ(errno, ESRCH);
  }
  QJsonParseError erreur{};
  const QJsonObject document =
      QJsonDocument::fromJson(rzq.readAllStandardOutput(), &erreur).object();
  // An interrupted run must still write a whole JSON document, not one cut off midway.
  EXPECT_EQ(erreur.error, QJsonParseError::NoError);
  EXPECT_FALSE(document["complete"].toBool());
  EXPECT_LT(document["keys_measured"].toInt(), 100000);
  EXPECT_NE(QString::fromUtf8(rzq.readAllStandardError()).indexOf("clés mesurées"), -1);
}

}  // namespace
