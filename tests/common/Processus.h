// Runs rzq as a user runs it, for the tests of its commands.
#pragma once

#include <QProcess>
#include <QStringList>
#include <string>

namespace rzq::test {

struct TResultatRzq {
  int Statut;  // the exit status; -1 when the process crashed or overran
  std::string Sortie;
  std::string Erreurs;
};

// rzq with these arguments (the command first), its two outputs read whole.
// A process still running after delaiMs is killed and reported as -1.
inline TResultatRzq LancerRzq(const QStringList& arguments, int delaiMs = 240'000) {
  QProcess rzq;
  rzq.start(QStringLiteral(RZQ_EXECUTABLE), arguments);
  if (!rzq.waitForFinished(delaiMs)) {
    rzq.kill();
    rzq.waitForFinished();
    return {-1, "", "délai dépassé"};
  }
  return {rzq.exitStatus() == QProcess::NormalExit ? rzq.exitCode() : -1,
          rzq.readAllStandardOutput().toStdString(), rzq.readAllStandardError().toStdString()};
}

}  // namespace rzq::test
