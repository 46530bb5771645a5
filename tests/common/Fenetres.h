// What the window tests share: finding a window's controls by name, acting on
// the modal dialog a window opens, and waiting for or slowing down its run.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace rzq::test {

// The control of that type and object name inside the window; raises when
// there is none, so that a renamed control fails the test that uses it.
template <typename T>
T* Controle(const QWidget& fenetre, const char* nom) {
  T* controle = fenetre.findChild<T*>(QString::fromUtf8(nom));
  if (controle == nullptr) throw std::logic_error(std::string("pas de contrôle ") + nom);
  return controle;
}

// Runs action on the next modal dialog once it is open, polling the event
// loop every 10 ms, at most essais times.
inline void QuandModal(std::function<void(QWidget*)> action, int essais = 500) {
  QTimer::singleShot(10, [action = std::move(action), essais] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      action(modal);
    } else if (essais > 0) {
      QuandModal(action, essais - 1);
    }
  });
}

// Lets the event loop run until the window's run has ended and its end has
// been handled.
template <typename TFenetre>
void AttendreFin(TFenetre& fenetre) {
  while (fenetre.Execution().EnCours()) QTest::qWait(5);
}

// Makes each progress report of the window's run wait a little, so that a
// small run lasts long enough to act on it.
template <typename TFenetre>
void Ralentir(TFenetre& fenetre) {
  fenetre.Execution().Progression().TEST_Ralenti = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
}

}  // namespace rzq::test
