#include "Execution.h"

#include <QMetaObject>
#include <exception>

namespace rzq {

TExecution::TExecution(QObject* parent) : QObject(parent) {}

TExecution::~TExecution() {
  ArreterEtAttendre();
}

bool TExecution::Lancer(std::function<void()> travail) {
  if (EnCours()) return false;
  Suivi.Rearmer();
  const unsigned numero = ++Numero;
  Travailleur = TFilSecret([this, numero, travail = std::move(travail)] {
    bool interrompu = false;
    QString erreur;
    try {
      travail();
    } catch (const EInterruption&) {
      interrompu = true;
    } catch (const std::exception& e) {
      erreur = QString::fromUtf8(e.what());
    } catch (...) {
      erreur = QStringLiteral("Erreur inconnue");
    }
    const double secondes = Suivi.Secondes();
    SurInterface([this, numero, interrompu, erreur, secondes] {
      if (numero != Numero) return;  // that run was waited for already
      Travailleur.join();            // the thread has nothing left to do but return
      emit Fin(interrompu, erreur, secondes);
    });
  });
  return true;
}

void TExecution::ArreterEtAttendre() {
  if (!Travailleur.joinable()) return;
  Suivi.Arreter();
  Travailleur.join();
  ++Numero;
}

void TExecution::SurInterface(std::function<void()> action) {
  // Queued events to one receiver from one thread are delivered in order.
  QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

}  // namespace rzq
