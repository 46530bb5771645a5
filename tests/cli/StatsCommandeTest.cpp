// `rzq stats` as a user runs it: the JSON rows, the picture drawn without a
// display, the refusal to replace a file, bad usage.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <memory>
#include <vector>

#include "AidesTest.h"
#include "Json.h"
#include "Processus.h"
#include "ProcessusOctets.h"

namespace {

using TResultat = rzq::test::TResultatRzqTexte;

bool Ecrire(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

// rzq with no display and no runtime folder at all: the picture must need
// neither, nor tell about them.
TResultat Rzq(const QStringList& arguments) {
  return rzq::test::LancerRzqTexte(
      arguments, 240'000, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"});
}

const QStringList kCles = {"adjacent_equal",
                           "adjacent_equal_p",
                           "bit_serial",
                           "bit_serial_p",
                           "block_equal",
                           "block_equal_p",
                           "block_repeat",
                           "block_repeat_p",
                           "blocks",
                           "byte_serial_p1",
                           "byte_serial_p2",
                           "chi_square",
                           "chi_square_p",
                           "cipher_bytes",
                           "control",
                           "entropy_bits",
                           "independence_p",
                           "input",
                           "method",
                           "method_share",
                           "monobit_p",
                           "plain_bytes",
                           "runs_p",
                           "serial_correlation",
                           "serial_correlation_p",
                           "word_repeat",
                           "word_repeat_2_p",
                           "word_repeat_3_p",
                           "word_repeat_4_p"};

// Rows go input by input, each with methods 1 to 5, all five, then the
// control; the independence test is made for the random input only, the
// block tests where the blocks are known.
TEST(StatsCommandeTest, JsonHasEveryRowWithExactlyTheKeys) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString fichier = dossier.filePath("clair.bin");
  ASSERT_TRUE(Ecrire(fichier, QByteArray(1500, 'z')));
  const TResultat r =
      Rzq({"stats", "--bytes", "100000", "--json", "--seed", "3", "--file", fichier});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
  QJsonArray lignes;
  ASSERT_TRUE(rzq::test::TableauJson(r.Sortie, lignes));
  ASSERT_EQ(lignes.size(), 28);
  const char* entrees[] = {"a", "aleatoire", "croissante", "fichier"};
  const char* methodes[] = {"1", "2", "3", "4", "5", "all", "chacha20"};
  for (int i = 0; i < 28; ++i) {
    SCOPED_TRACE(i);
    const QJsonObject o = lignes.at(i).toObject();
    EXPECT_EQ(o.keys(), kCles);
    const QString entree = entrees[i / 7];
    const QString methode = methodes[i % 7];
    const bool controle = methode == "chacha20";
    EXPECT_EQ(o["input"].toString(), entree);
    EXPECT_EQ(o["method"].toString(), methode);
    EXPECT_EQ(o["control"].toBool(), controle);
    const double clairs = entree == "fichier" ? 1500 : 100000;
    EXPECT_EQ(o["plain_bytes"].toDouble(), clairs);
    const QJsonObject blocs = o["blocks"].toObject();
    EXPECT_EQ(blocs.keys(), (QStringList{"2", "3", "4"}));
    const double nbBlocs = blocs["2"].toDouble() + blocs["3"].toDouble() + blocs["4"].toDouble();
    EXPECT_EQ(nbBlocs, controle ? 0 : clairs);
    EXPECT_EQ(o["cipher_bytes"].toDouble(), controle ? clairs
                                                     : 2 * blocs["2"].toDouble() +
                                                           3 * blocs["3"].toDouble() +
                                                           4 * blocs["4"].toDouble());
    const QJsonObject parts = o["method_share"].toObject();
    EXPECT_EQ(parts.keys(), (QStringList{"1", "2", "3", "4", "5"}));
    double somme = 0;
    for (const QJsonValue& part : parts) somme += part.toDouble();
    EXPECT_NEAR(somme, controle ? 0.0 : 1.0, 1e-12);
    for (const char* cle :
         {"entropy_bits", "chi_square", "chi_square_p", "serial_correlation", "monobit_p", "runs_p",
          "serial_correlation_p", "adjacent_equal_p", "word_repeat_2_p", "word_repeat_3_p",
          "word_repeat_4_p", "byte_serial_p1", "byte_serial_p2", "bit_serial_p"}) {
      EXPECT_TRUE(o[cle].isDouble()) << cle;
    }
    EXPECT_EQ(o["independence_p"].isDouble(), entree == "aleatoire" && !controle);
    EXPECT_EQ(o["independence_p"].isNull(), entree != "aleatoire" || controle);
    const bool blocsConnus = !controle && (entree == "aleatoire" || methode != "all");
    for (const char* cle : {"block_equal", "block_equal_p", "block_repeat", "block_repeat_p"}) {
      EXPECT_EQ(o[cle].isNull(), !blocsConnus) << cle;
    }
    EXPECT_EQ(o["adjacent_equal"].toObject().keys(), (QStringList{"count", "expected"}));
    EXPECT_EQ(o["word_repeat"].toObject().keys(), (QStringList{"2", "3", "4"}));
    EXPECT_EQ(o["bit_serial"].toObject().keys(),
              (QStringList{"2", "3", "4", "5", "6", "7", "8", "9"}));
  }
  // The letter a repeated is far from uniform whatever the method.
  EXPECT_LT(lignes.at(5)["chi_square_p"].toDouble(), 0.001);
  // Methode5 carries the plain byte as its block's first byte.
  EXPECT_LT(lignes.at(11)["independence_p"].toDouble(), 1e-100);
  // A block never repeats a byte.
  EXPECT_EQ(lignes.at(8)["block_equal"]["count"].toDouble(), 0);
  EXPECT_GT(lignes.at(8)["block_equal"]["expected"].toDouble(), 300);
}

// One panel per input, 1400 pixels wide: 78 for the title, 660 per panel and
// a margin of 16.
TEST(StatsCommandeTest, PlotIsWrittenWithoutDisplayInItsFormatAndSize) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString clair = dossier.filePath("clair.bin");
  ASSERT_TRUE(Ecrire(clair, QByteArray(2000, 'q')));
  struct TCas {
    const char* Nom;
    QStringList Options;
    int Panneaux;
  };
  const TCas cas[] = {
      {"image.png", {"--method", "3"}, 3},
      {"image.PNG", {"--file", clair}, 4},
      {"image.svg", {}, 3},
  };
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Nom);
    const QString image = dossier.filePath(c.Nom);
    const TResultat r = Rzq(QStringList{"stats", "--bytes", "2000", "--plot", image} + c.Options);
    ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
    EXPECT_EQ(r.Erreurs, "");
    const QSize attendue(1400, 78 + 660 * c.Panneaux + 16);
    if (QString(c.Nom).endsWith(".svg")) {
      QSvgRenderer svg(image);
      ASSERT_TRUE(svg.isValid());
      EXPECT_EQ(svg.viewBox(), QRect(QPoint(0, 0), attendue));
    } else {
      QImageReader lecteur(image);
      EXPECT_EQ(lecteur.format(), "png");
      EXPECT_EQ(lecteur.size(), attendue);
      EXPECT_FALSE(lecteur.read().isNull());
    }
  }
  // Only the pictures and the plain file: no temporary file is left behind.
  EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"clair.bin", "image.PNG", "image.png", "image.svg"}));
}

// Without XDG_RUNTIME_DIR, the toolkit would make a runtime folder in TMPDIR:
// nothing is left there.
TEST(StatsCommandeTest, PlotLeavesNothingInTheTemporaryFolder) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  QDir(dossier.path()).mkdir("tmp");
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  for (const char* nom : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) {
    environnement.remove(nom);
  }
  environnement.insert("TMPDIR", dossier.filePath("tmp"));
  QProcess rzq;
  rzq.setProcessEnvironment(environnement);
  rzq.start(RZQ_EXECUTABLE,
            {"stats", "--bytes", "1000", "--method", "1", "--plot", dossier.filePath("p.png")});
  ASSERT_TRUE(rzq.waitForFinished(240'000)) << "rzq stats --plot";
  EXPECT_EQ(rzq.exitCode(), 0) << rzq.readAllStandardError().toStdString();
  EXPECT_TRUE(QFile::exists(dossier.filePath("p.png")));
  EXPECT_EQ(QDir(dossier.filePath("tmp"))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{});
}

TEST(StatsCommandeTest, ExistingFileIsReplacedOnlyWithForce) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString image = dossier.filePath("image.png");
  ASSERT_TRUE(Ecrire(image, "garder"));
  const TResultat refus = Rzq({"stats", "--bytes", "1000", "--plot", image});
  EXPECT_EQ(refus.Statut, 2);
  EXPECT_EQ(refus.Sortie, "");  // refused before anything was measured
  EXPECT_TRUE(refus.Erreurs.contains("existe déjà : --force pour le remplacer"))
      << refus.Erreurs.toStdString();
  QFile garde(image);
  ASSERT_TRUE(garde.open(QIODevice::ReadOnly));
  EXPECT_EQ(garde.readAll(), "garder");
  garde.close();

  const TResultat force = Rzq({"stats", "--bytes", "1000", "--plot", image, "--force"});
  ASSERT_EQ(force.Statut, 0) << force.Erreurs.toStdString();
  EXPECT_EQ(QImageReader(image).format(), "png");
  EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"image.png"});
}

// The aligned table fits 100 columns by default (the input, the method and
// the verdicts), and gives every column with --wide; the lines of a table are
// aligned under its header, each input's rows followed by its control.
TEST(StatsCommandeTest, TableFitsOneHundredColumnsUnlessWide) {
  for (const QStringList& options : {QStringList{}, QStringList{"--wide"}}) {
    SCOPED_TRACE(options.join(' ').toStdString());
    const TResultat r = Rzq(QStringList{"stats", "--bytes", "1000", "--method", "2"} + options);
    ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
    const QStringList lignes = r.Sortie.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lignes.size(), 13) << r.Sortie.toStdString();  // header, 3 rows and 3 controls, notes
    EXPECT_TRUE(lignes.at(0).startsWith("Entrée      Méthode"));
    EXPECT_TRUE(lignes.at(0).endsWith("Tests marqués"));
    // The counts, the shares and each p-value are the columns that only
    // --wide shows.
    for (const char* colonne :
         {"Octets clairs  Octets chiffrés", "Parts méthodes", "p série bits"}) {
      EXPECT_EQ(lignes.at(0).contains(colonne), !options.isEmpty()) << colonne;
    }
    for (int i = 1; i <= 6; ++i) {
      EXPECT_EQ(lignes.at(i).size(), lignes.at(0).size()) << lignes.at(i).toStdString();
      EXPECT_EQ(lignes.at(i).contains("ChaCha20"), i % 2 == 0) << lignes.at(i).toStdString();
    }
    if (options.isEmpty()) {
      for (const QString& ligne : lignes) EXPECT_LE(ligne.size(), 100) << ligne.toStdString();
    }
  }
}

// A file system that fills up while the picture is written, played by a
// file-size limit in the child (writes past it fail with EFBIG): one French
// message, status 2, and the earlier file as it was, with nothing beside it;
// PNG and SVG alike.
TEST(StatsCommandeTest, PictureThatCannotBeWrittenWholeLeavesTheOldFile) {
  for (const char* nom : {"image.png", "image.svg"}) {
    SCOPED_TRACE(nom);
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString image = dossier.filePath(nom);
    ASSERT_TRUE(Ecrire(image, "ancienne image"));
    QProcess rzq;
    rzq.setChildProcessModifier([] {
      const rlimit limite{4096, 4096};  // well below any picture's size
      ::setrlimit(RLIMIT_FSIZE, &limite);
    });
    rzq.start(QStringLiteral(RZQ_EXECUTABLE),
              {"stats", "--bytes", "1000", "--method", "1", "--plot", image, "--force"});
    ASSERT_TRUE(rzq.waitForFinished(240'000)) << "rzq stats did not end";
    EXPECT_EQ(rzq.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(rzq.exitCode(), 2);
    const QString erreurs = QString::fromUtf8(rzq.readAllStandardError());
    EXPECT_EQ(erreurs, QStringLiteral("rzq stats : Impossible d'écrire l'image « %1 » : fichier "
                                      "trop grand\n")
                           .arg(image));
    QFile ancienne(image);
    ASSERT_TRUE(ancienne.open(QIODevice::ReadOnly));
    EXPECT_EQ(ancienne.readAll(), "ancienne image");
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{nom});
  }
}

// Several runs replacing the same picture at once never trip over each
// other: each ends well, and one whole picture is left, alone.
TEST(StatsCommandeTest, ConcurrentReplacementsAllSucceed) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString image = dossier.filePath("meme.png");
  ASSERT_TRUE(Ecrire(image, "ancienne image"));
  for (int tour = 0; tour < 8; ++tour) {
    SCOPED_TRACE(tour);
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 4; ++i) {
      runs.push_back(std::make_unique<QProcess>());
      runs.back()->start(
          QStringLiteral(RZQ_EXECUTABLE),
          {"stats", "--bytes", "1000", "--method", "1", "--quiet", "--plot", image, "--force"});
    }
    for (const auto& run : runs) {
      ASSERT_TRUE(run->waitForFinished(240'000)) << "rzq stats did not end";
      EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    }
    EXPECT_EQ(QImageReader(image).format(), "png");
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"meme.png"});
  }
}

// A replacement name left by a run that died between its link and its
// rename (an old picture) is removed by the next --force run for that
// target; a recent one may be a live run's, and stays.
TEST(StatsCommandeTest, StaleReplacementNameIsRemoved) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString image = dossier.filePath("image.png");
  const QString vieux = dossier.filePath(".image.png.rzq-remplacement.123-0badcafe");
  const QString ancienSchema = dossier.filePath(".image.png.rzq-remplacement");
  const QString recent = dossier.filePath(".image.png.rzq-remplacement.456-00c0ffee");
  for (const QString& f : {image, vieux, ancienSchema, recent}) ASSERT_TRUE(Ecrire(f, "x"));
  for (const QString& f : {vieux, ancienSchema}) {
    QFile fichier(f);
    ASSERT_TRUE(fichier.open(QIODevice::ReadWrite));
    ASSERT_TRUE(fichier.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
  }
  const TResultat r =
      Rzq({"stats", "--bytes", "1000", "--method", "1", "--plot", image, "--force"});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
  EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{".image.png.rzq-remplacement.456-00c0ffee", "image.png"}));
}

// Bad usage and unusable names: status 2, nothing measured, a message naming
// what is wrong.
TEST(StatsCommandeTest, BadUsageIsRefused) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString vide = dossier.filePath("vide");
  QFile(vide).open(QIODevice::WriteOnly);
  const QString sousDossier = dossier.filePath("dossier.png");
  ASSERT_TRUE(QDir().mkdir(sousDossier));
  const std::pair<QStringList, QString> cas[] = {
      {{"--bytes", "999"}, "--bytes"},
      {{"--bytes", "100000001"}, "--bytes"},
      {{"--method", "6"}, "--method"},
      {{"--input", "file"}, "--input"},
      {{"--plot", dossier.filePath("image.jpg")}, ".png ou .svg"},
      {{"--plot", dossier.filePath("absent/image.png")},
       "Impossible de créer l'image dans le dossier"},
      {{"--plot", vide + "/image.png"}, "n'est pas un dossier"},
      {{"--plot", sousDossier, "--force"}, "est un dossier"},
      {{"--plot", "x.png", "--bytes", "1"}, "--bytes"},
      {{"--file", "/dev/null"},
       "n'est pas un fichier ordinaire mais un périphérique : les mesures le relisent du début "
       "pour chaque méthode"},
      {{"--file", vide}, "est vide"},
      {{"encore"}, "« encore »"},
      {{"--force"}, "--force ne sert qu'avec --plot"},
  };
  for (const auto& [options, message] : cas) {
    SCOPED_TRACE(options.join(' ').toStdString());
    const TResultat r = Rzq(QStringList{"stats"} + options);
    EXPECT_EQ(r.Statut, 2);
    EXPECT_EQ(r.Sortie, "");
    EXPECT_TRUE(r.Erreurs.startsWith("rzq stats : ")) << r.Erreurs.toStdString();
    EXPECT_TRUE(r.Erreurs.contains(message)) << r.Erreurs.toStdString();
  }
}

// A folder the picture cannot be written in is refused before the run (root
// writes anywhere: nothing to see then).
TEST(StatsCommandeTest, FolderWithoutRightToWriteIsRefusedBeforeTheRun) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write in any folder";
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  ASSERT_TRUE(QFile::setPermissions(dossier.path(), QFile::ReadOwner | QFile::ExeOwner));
  const TResultat r = Rzq({"stats", "--plot", dossier.filePath("image.png")});
  QFile::setPermissions(dossier.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(r.Statut, 2);
  EXPECT_EQ(r.Sortie, "");
  EXPECT_TRUE(r.Erreurs.contains("permission refusée")) << r.Erreurs.toStdString();
}

// The system gives size 0 to the files of /proc: their bytes are measured all
// the same.
TEST(StatsCommandeTest, FileOfSizeZeroWithBytesIsMeasured) {
  const TResultat r =
      Rzq({"stats", "--bytes", "1000", "--method", "1", "--json", "--file", "/proc/self/status"});
  ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
  QJsonArray lignes;
  ASSERT_TRUE(rzq::test::TableauJson(r.Sortie, lignes));
  ASSERT_EQ(lignes.size(), 8);
  EXPECT_EQ(lignes.at(6)["input"].toString(), "fichier");
  EXPECT_GT(lignes.at(6)["plain_bytes"].toDouble(), 100);
}

// --strict gives 1 when a test of a cipher row is marked and 0 when none is
// (a few random bytes by method 1 show nothing yet, for this seed); the
// default is 0 whatever the figures; a marked control would not count.
TEST(StatsCommandeTest, StrictStatusFollowsTheCipherRowsMarks) {
  const QStringList marquee = {"stats",   "--input", "aleatoire", "--method", "4",
                               "--bytes", "100000",  "--seed",    "1",        "--json"};
  const QStringList saine = {"stats",   "--input", "aleatoire", "--method", "1",
                             "--bytes", "1000",    "--seed",    "1",        "--json"};
  struct TCas {
    QStringList Arguments;
    int Statut;
    bool Marque;
  };
  const TCas cas[] = {{marquee + QStringList{"--strict"}, 1, true},
                      {marquee, 0, true},
                      {saine + QStringList{"--strict"}, 0, false}};
  for (const TCas& c : cas) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    const TResultat r = Rzq(c.Arguments);
    EXPECT_EQ(r.Statut, c.Statut) << r.Erreurs.toStdString();
    EXPECT_EQ(r.Erreurs, "");
    QJsonArray lignes;
    ASSERT_TRUE(rzq::test::TableauJson(r.Sortie, lignes));
    ASSERT_EQ(lignes.size(), 2);
    bool marque = false;
    const QJsonObject chiffre = lignes.at(0).toObject();
    for (const QString& cle : chiffre.keys()) {
      if (cle.endsWith("_p") || cle.contains("_p1") || cle.contains("_p2")) {
        marque |= chiffre[cle].isDouble() && chiffre[cle].toDouble() < 0.001;
      }
    }
    EXPECT_EQ(marque, c.Marque);
    EXPECT_EQ(chiffre["block_equal"]["count"].toDouble(), 0);
  }
}

// The control is the same for the same seed and another for another seed;
// it leaves the cipher rows as --no-control gives them, which leaves it out.
TEST(StatsCommandeTest, ControlIsReproducibleAndLeavesTheCipherRowsAlone) {
  const QStringList base = {"stats", "--input", "aleatoire", "--bytes", "20000", "--json"};
  const auto lignes = [&](const QStringList& options) {
    const TResultat r = Rzq(base + options);
    EXPECT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
    QJsonArray tableau;
    EXPECT_TRUE(rzq::test::TableauJson(r.Sortie, tableau));
    return tableau;
  };
  const QJsonArray un = lignes({"--seed", "4"});
  const QJsonArray encore = lignes({"--seed", "4"});
  const QJsonArray autre = lignes({"--seed", "5"});
  const QJsonArray sans = lignes({"--seed", "4", "--no-control"});
  ASSERT_EQ(un.size(), 7);
  ASSERT_EQ(autre.size(), 7);
  ASSERT_EQ(sans.size(), 6);
  EXPECT_EQ(un, encore);
  EXPECT_EQ(un.at(6)["method"].toString(), "chacha20");
  EXPECT_NE(un.at(6)["chi_square"], autre.at(6)["chi_square"]);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(un.at(i), sans.at(i)) << i;
}

// The JSON's names of the inputs drive --input, of rzq stats and of rzq flux
// alike, and the English names of earlier versions still do.
TEST(StatsCommandeTest, JsonInputNamesAreThoseOfInput) {
  for (const char* nom : {"a", "aleatoire", "aléatoire", "random", "croissante", "rising"}) {
    SCOPED_TRACE(nom);
    const TResultat r = Rzq(
        {"stats", "--input", nom, "--method", "3", "--bytes", "1000", "--no-control", "--json"});
    ASSERT_EQ(r.Statut, 0) << r.Erreurs.toStdString();
    QJsonArray lignes;
    ASSERT_TRUE(rzq::test::TableauJson(r.Sortie, lignes));
    ASSERT_EQ(lignes.size(), 1);
    const QString cle = lignes.at(0)["input"].toString();
    const QString attendue = QString(nom) == "aléatoire" || QString(nom) == "random" ? "aleatoire"
                             : QString(nom) == "rising"                              ? "croissante"
                                                                                     : nom;
    EXPECT_EQ(cle, attendue);
    QProcess flux;
    flux.start(RZQ_EXECUTABLE, {"flux", "--input", cle, "--bytes", "10", "--method", "3"});
    ASSERT_TRUE(flux.waitForFinished(60'000)) << "rzq flux did not end within 60 s";
    EXPECT_EQ(flux.exitCode(), 0) << flux.readAllStandardError().toStdString();
    EXPECT_EQ(flux.readAllStandardOutput().size(), 20);
  }
}

// SIGINT while rows are being measured: the array is closed on the rows
// written so far, each complete, and the stop is told as always.
TEST(StatsCommandeTest, InterruptedJsonIsAValidArrayOfTheRowsMeasured) {
  QProcess rzq;
  rzq.start(RZQ_EXECUTABLE, {"stats", "--json", "--bytes", "100000000", "--input", "a,aleatoire",
                             "--method", "3", "--no-control"});
  ASSERT_TRUE(rzq.waitForStarted(60'000)) << "rzq did not start within 60 s";
  // The letter a goes through the stream loop, fast; the random bytes are
  // drawn and encrypted one by one, for many seconds: the stop comes during
  // the second row, once the first is written whole.
  QByteArray sortie;
  while (!sortie.contains("\"word_repeat_4_p\"")) {
    ASSERT_TRUE(rzq.waitForReadyRead(240'000)) << "no first row within 240 s: " << sortie.data();
    sortie += rzq.readAllStandardOutput();
  }
  ASSERT_EQ(::kill(static_cast<pid_t>(rzq.processId()), SIGINT), 0);
  ASSERT_TRUE(rzq.waitForFinished(240'000)) << "rzq did not end within 240 s of SIGINT";
  sortie += rzq.readAllStandardOutput();
  EXPECT_EQ(rzq.exitCode(), 130);
  QJsonArray lignes;
  ASSERT_TRUE(rzq::test::TableauJson(QString::fromUtf8(sortie), lignes)) << sortie.data();
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes.at(0)["input"].toString(), "a");
  EXPECT_EQ(lignes.at(0)["plain_bytes"].toDouble(), 1e8);
  EXPECT_TRUE(rzq.readAllStandardError().contains("rzq stats : "));
}

// A file cut short or emptied after the open, before its first row reads it:
// each row reads it to its end, so a row that finds fewer bytes than the
// open saw is an error, not a row of fewer bytes (nor an empty file). The
// rows come out one JSON object at a time, the file's last, through a pipe
// of one page: once the array's first line is read, rzq cannot get past the
// self-tests' rows before the test reads on, and the file changes before that.
TEST(StatsCommandeTest, FileCutBeforeItsRowsIsAnError) {
  constexpr int kCapacite = 4096;
  const std::pair<const char*, off_t> cas[] = {{"cut to half", 150'000}, {"emptied", 0}};
  for (const auto& [nom, taille] : cas) {
    SCOPED_TRACE(nom);
    const rzq::test::TDossierTemporaire dossier;
    const std::string fichier = dossier.Fichier("coupe", rzq::test::OctetsAleatoires(300'000));
    std::size_t lusAvant = 0;
    bool change = false;
    const rzq::test::TExecution r = rzq::test::ExecuterSurTube(
        {"stats", "--bytes", "1000", "--json", "--file", fichier}, kCapacite,
        [&](int lecteur, std::string& lus) {
          rzq::test::LireAuMoins(lecteur, lus, 1);  // "[": the file is open
          lusAvant = lus.size();
          change = lusAvant == 1 && ::truncate(fichier.c_str(), taille) == 0;
        });
    EXPECT_TRUE(change);
    // What made rzq wait: the self-tests' rows were more than the pipe holds.
    const std::size_t derniereAvantLeFichier = r.Sortie.rfind("\"input\": \"croissante\"");
    ASSERT_NE(derniereAvantLeFichier, std::string::npos) << r.Sortie;
    EXPECT_GT(derniereAvantLeFichier, lusAvant + kCapacite);
    EXPECT_EQ(r.Sortie.find("\"input\": \"fichier\""), std::string::npos);
    EXPECT_EQ(r.Statut, 2);
    EXPECT_EQ(r.Erreur, "rzq stats : Le fichier « " + fichier + " » a changé pendant sa lecture\n");
  }
}

}  // namespace
