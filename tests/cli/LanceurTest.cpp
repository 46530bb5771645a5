// Executer: the one place where the way a command ends becomes rzq's exit
// status and, for an error, its message.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "FluxTemporaire.h"
#include "Lanceur.h"
#include "RZQSuivi.h"
#include "RZQTools.h"

namespace rzq::cli {
namespace {

struct TCas {
  const char* Nom;
  std::function<int()> Travail;
  int Statut;
  const char* Message;
};

TEST(Lanceur, MapsEveryEndToItsStatusAndMessage) {
  const TCas cas[] = {
      {"success", [] { return 0; }, 0, ""},
      {"failed verdict", [] { return 1; }, 1, ""},
      {"bad usage already reported", [] { return 2; }, 2, ""},
      {"core error", []() -> int { throw Exception("La grille n'est plus valide"); }, 2,
       "rzq selftest : La grille n'est plus valide\n"},
      {"standard error", []() -> int { throw std::runtime_error("disque plein"); }, 2,
       "rzq selftest : disque plein\n"},
      {"unknown", []() -> int { throw 42; }, 2, "rzq selftest : erreur inconnue\n"},
      // No signal came: the status of an interrupt from the keyboard.
      {"stop", []() -> int { throw EInterruption(); }, 130, ""},
  };
  for (const TCas& c : cas) {
    test::TFluxTemporaire erreurs;
    EXPECT_EQ(Executer("selftest", c.Travail, erreurs.Flux), c.Statut) << c.Nom;
    EXPECT_EQ(erreurs.Lire(), c.Message) << c.Nom;
  }
}

}  // namespace
}  // namespace rzq::cli
