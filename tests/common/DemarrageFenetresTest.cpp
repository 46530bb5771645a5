// The two window programs started from a terminal: --help and --version
// answered there without a display, a machine without a display told in
// French, and what they do not take refused.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

namespace {

struct TProgramme {
  const char* Nom;
  const char* Chemin;
  const char* Commande;  // the same job in a terminal
};

const TProgramme kProgrammes[] = {
    {"RZQTester", RZQTESTER_EXECUTABLE, "rzq selftest"},
    {"RZQFileTester", RZQFILETESTER_EXECUTABLE, "rzq filetest FICHIER"},
};

struct TResultat {
  int Statut;  // -1 when the process crashed (Qt's abort) or did not end
  std::string Sortie;
  std::string Erreurs;
};

// The program with no display to reach: no X11 nor Wayland display, and Qt's
// own choice of platform. variables are set on top.
TResultat Lancer(const TProgramme& programme, const QStringList& arguments,
                 const QStringList& variables = {}) {
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  for (const char* nom : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environnement.remove(QString::fromLatin1(nom));
  for (const QString& variable : variables)
    environnement.insert(variable.section('=', 0, 0), variable.section('=', 1));
  QProcess processus;
  processus.setProcessEnvironment(environnement);
  processus.start(QString::fromUtf8(programme.Chemin), arguments);
  // Generous: a window that opened would never end by itself.
  if (!processus.waitForFinished(120'000)) {
    processus.kill();
    processus.waitForFinished();
    return {-1, "", "still running after 120 s: the window opened"};
  }
  return {processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1,
          processus.readAllStandardOutput().toStdString(),
          processus.readAllStandardError().toStdString()};
}

TEST(DemarrageFenetres, WithoutADisplayTheyEndWithTwoAndAFrenchMessage) {
  for (const TProgramme& p : kProgrammes) {
    SCOPED_TRACE(p.Nom);
    const std::string nom = p.Nom;
    const std::string suite = ". Lancez " + nom + " dans une session graphique, ou " + p.Commande +
                              " dans un terminal.\n";
    const std::pair<QStringList, std::string> cas[] = {
        {{}, "DISPLAY et WAYLAND_DISPLAY ne sont pas définis"},
        // A display number no server listens on.
        {{"DISPLAY=:54321"}, "aucun serveur ne répond à DISPLAY « :54321 »"},
    };
    for (const auto& [variables, raison] : cas) {
      const TResultat r = Lancer(p, {}, variables);
      EXPECT_EQ(r.Statut, 2) << r.Erreurs;
      EXPECT_EQ(r.Sortie, "");
      EXPECT_EQ(r.Erreurs, nom + " : Aucun affichage joignable : " + raison + suite);
    }
  }
}

TEST(DemarrageFenetres, HelpAndVersionNeedNoDisplay) {
  for (const TProgramme& p : kProgrammes) {
    SCOPED_TRACE(p.Nom);
    const std::string nom = p.Nom;
    for (const char* aide : {"--help", "-h"}) {
      const TResultat r = Lancer(p, {QString::fromLatin1(aide)});
      EXPECT_EQ(r.Statut, 0) << r.Erreurs;
      EXPECT_EQ(r.Erreurs, "");
      EXPECT_EQ(r.Sortie.rfind("Usage : " + nom + " [options]\n", 0), 0u) << r.Sortie;
      EXPECT_NE(r.Sortie.find("--version"), std::string::npos) << r.Sortie;
      EXPECT_NE(r.Sortie.find(p.Commande), std::string::npos) << r.Sortie;
    }
    // Answered before anything else is read: even after an option refused.
    const TResultat version = Lancer(p, {"--version", "--inconnue"});
    EXPECT_EQ(version.Statut, 0) << version.Erreurs;
    EXPECT_EQ(version.Erreurs, "");
    EXPECT_EQ(version.Sortie.rfind(nom + " " + RZQ_VERSION_PROJET, 0), 0u) << version.Sortie;
    EXPECT_EQ(version.Sortie.find('\n'), version.Sortie.size() - 1) << version.Sortie;
  }
}

// What they do not take is refused before any display is looked for; Qt's
// own options are let through to it (and, with no display, end as above).
TEST(DemarrageFenetres, UnknownOptionsAndArgumentsAreRefusedInFrench) {
  for (const TProgramme& p : kProgrammes) {
    SCOPED_TRACE(p.Nom);
    const std::string nom = p.Nom;
    const std::pair<QStringList, std::string> cas[] = {
        {{"--inconnue"}, "option inconnue « --inconnue »"},
        {{"-x"}, "option inconnue « -x »"},
        {{"fichier"}, "argument inattendu « fichier »"},
        {{"-style", "fusion", "fichier"}, "argument inattendu « fichier »"},
        {{"-platform"}, "l'option « -platform » attend une valeur"},
    };
    for (const auto& [arguments, message] : cas) {
      SCOPED_TRACE(arguments.join(' ').toStdString());
      const TResultat r = Lancer(p, arguments);
      EXPECT_EQ(r.Statut, 2);
      EXPECT_EQ(r.Sortie, "");
      EXPECT_EQ(r.Erreurs, nom + " : " + message + "\n(" + nom + " --help pour l'aide)\n");
    }
    const TResultat qt = Lancer(p, {"-style", "fusion", "--reverse", "-platform", "xcb"});
    EXPECT_EQ(qt.Statut, 2);
    EXPECT_NE(qt.Erreurs.find(nom + " : Aucun affichage joignable : "), std::string::npos)
        << qt.Erreurs;
  }
}

}  // namespace
