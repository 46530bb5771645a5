// What the window tests share: finding a window's controls by name and acting
// on the modal dialog a window opens.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <string>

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

}  // namespace rzq::test
