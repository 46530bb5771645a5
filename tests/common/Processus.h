// Runs rzq as a user runs it, for the tests of its commands.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

namespace rzq::test {

struct TResultatRzq {
  int Statut;  // the exit status; -1 when the process crashed or overran
  std::string Sortie;
  std::string Erreurs;
};

// rzq with these arguments (the command first), its two outputs read whole.
// A process still running after delaiMs is killed and reported as -1. The
// environment is this process's, without the variables named in sans.
inline TResultatRzq LancerRzq(const QStringList& arguments, int delaiMs = 240'000,
                              const QStringList& sans = {}) {
  QProcess rzq;
  if (!sans.isEmpty()) {
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const QString& nom : sans) environnement.remove(nom);
    rzq.setProcessEnvironment(environnement);
  }
  rzq.start(QStringLiteral(RZQ_EXECUTABLE), arguments);
  if (!rzq.waitForFinished(delaiMs)) {
    rzq.kill();
    rzq.waitForFinished();
    return {-1, "", "délai dépassé"};
  }
  return {rzq.exitStatus() == QProcess::NormalExit ? rzq.exitCode() : -1,
          rzq.readAllStandardOutput().toStdString(), rzq.readAllStandardError().toStdString()};
}

// The same, the two outputs as text (UTF-8).
struct TResultatRzqTexte {
  int Statut;
  QString Sortie;
  QString Erreurs;
};
inline TResultatRzqTexte LancerRzqTexte(const QStringList& arguments, int delaiMs = 240'000,
                                        const QStringList& sans = {}) {
  const TResultatRzq r = LancerRzq(arguments, delaiMs, sans);
  return {r.Statut, QString::fromStdString(r.Sortie), QString::fromStdString(r.Erreurs)};
}

}  // namespace rzq::test
