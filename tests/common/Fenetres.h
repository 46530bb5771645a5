// What the window tests share: finding a window's controls by name, acting on
// the modal dialog a window opens, waiting for, slowing down or holding its
// run, and typing as a user types.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "BandeProgression.h"
#include "Mesures.h"

namespace rzq::test {

// The control of that type and object name inside the window; raises when
// there is none, so that a renamed control fails the test that uses it.
template <typename T>
T* Controle(const QWidget& fenetre, const char* nom) {
  T* controle = fenetre.findChild<T*>(QString::fromUtf8(nom));
  if (controle == nullptr) throw std::logic_error(std::string("pas de contrôle ") + nom);
  return controle;
}

// How long a window test waits for anything it awaits: generous, since both
// processors may be busy with a build; past it the test fails and says what it
// awaited and what it saw.
inline constexpr int kDelaiMs = 60'000;

// Lets the event loop run until pret() holds. Past kDelaiMs, records a
// failure naming what was awaited (and what vu() reports seen instead) and
// returns false.
inline bool AttendreQue(const std::function<bool()>& pret, const std::string& attendu,
                        const std::function<std::string()>& vu = {}) {
  const QDeadlineTimer fin(kDelaiMs);
  while (!pret()) {
    if (fin.hasExpired()) {
      ADD_FAILURE() << "attendu en " << kDelaiMs / 1000 << " s : " << attendu
                    << (vu ? " ; vu : " + vu() : std::string());
      return false;
    }
    QTest::qWait(5);
  }
  return true;
}

// Runs action on the next modal dialog once it is open, polling the event
// loop every 10 ms for at most kDelaiMs; a dialog that never opens is a
// failure.
inline void QuandModal(std::function<void(QWidget*)> action, int essais = kDelaiMs / 10) {
  QTimer::singleShot(10, [action = std::move(action), essais] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      action(modal);
    } else if (essais > 0) {
      QuandModal(action, essais - 1);
    } else {
      ADD_FAILURE() << "attendu en " << kDelaiMs / 1000 << " s : une boîte de dialogue modale ; "
                    << "vu : aucune";
    }
  });
}

// Lets the event loop run until the window's run has ended and its end has
// been handled.
template <typename TFenetre>
bool AttendreFin(TFenetre& fenetre) {
  return AttendreQue([&] { return !fenetre.Execution().EnCours(); }, "la fin de l'exécution",
                     [&] {
                       std::ostringstream part;
                       part << "exécution en cours, part faite "
                            << fenetre.Execution().Progression().Part();
                       return part.str();
                     });
}

// Makes each progress report of the window's run wait a little, so that a
// small run lasts long enough to act on it.
template <typename TFenetre>
void Ralentir(TFenetre& fenetre) {
  fenetre.Execution().Progression().TEST_Ralenti = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
}

// Holds the window's run once it has done half its work or more, until
// Reprendre is set (or a stop is asked).
struct TMiChemin {
  std::atomic<bool> Atteint{false};
  std::atomic<bool> Reprendre{false};
};
template <typename TFenetre>
void RetenirAMiChemin(TFenetre& fenetre, TMiChemin& etat) {
  auto& progression = fenetre.Execution().Progression();
  progression.TEST_Ralenti = [&progression, &etat] {
    if (etat.Reprendre || progression.Part() < 0.5) return;
    etat.Atteint = true;
    while (!etat.Reprendre && !progression.ArretDemande())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
}

// Waits until the run is held at mid-run, then delivers what it sent the
// window before it stopped there (its log lines travel as queued events), so
// that the window shows all it will show while the run is held.
inline void AttendreMiChemin(const TMiChemin& etat) {
  AttendreQue([&] { return etat.Atteint.load(); }, "l'exécution retenue à mi-chemin");
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// Once the run is held at mid-run, the strip shows the share done as the run
// counts it, in its bar and in its words.
template <typename TFenetre>
void VerifierBandeAMiChemin(TFenetre& fenetre, const TBandeProgression& bande,
                            const TMiChemin& etat) {
  AttendreMiChemin(etat);
  QTest::qWait(300);  // a few of the strip's ticks
  const TProgression& p = fenetre.Execution().Progression();
  EXPECT_EQ(bande.Etat(), TBandeProgression::TEtat::EnCours);
  EXPECT_EQ(bande.value(), static_cast<int>(p.Part() * TBandeProgression::kPas));
  EXPECT_GE(bande.value(), TBandeProgression::kPas / 2);
  EXPECT_LT(bande.value(), TBandeProgression::kPas);
  EXPECT_TRUE(
      bande.text().startsWith(QString::fromStdString(FormaterPourcentage(p.Part()) + " - ")))
      << bande.text().toStdString();
}

// Shows the window and makes it the active one, as the keys need.
inline bool Activer(QWidget& fenetre) {
  fenetre.show();
  fenetre.activateWindow();
  return QTest::qWaitForWindowActive(&fenetre, kDelaiMs);
}

// A key pressed as the user presses it: through the window system, to
// whichever control of the window has the focus.
inline void Touche(QWidget& fenetre, Qt::Key touche, Qt::KeyboardModifiers modificateurs = {}) {
  QTest::keyClick(fenetre.windowHandle(), touche, modificateurs);
}
// Plain ASCII letters and digits, one key each.
inline void Taper(QWidget& fenetre, const char* texte) {
  for (; *texte != '\0'; ++texte) QTest::keyClick(fenetre.windowHandle(), *texte);
}

}  // namespace rzq::test
