#include "Lanceur.h"

#include <exception>

#include "ArretSignal.h"
#include "RZQSuivi.h"
#include "SortieLignes.h"

namespace rzq::cli {

int Executer(const char* commande, const std::function<int()>& travail, std::FILE* erreurs) {
  try {
    const int statut = travail();
    // What the command left in standard output's buffer (its help, its
    // version) is written under its name too.
    TSortieLignes(stdout).Vider();
    return statut;
  } catch (const EInterruption&) {
    return StatutArret();
  } catch (const std::exception& e) {
    std::fprintf(erreurs, "rzq %s : %s\n", commande, e.what());
  } catch (...) {
    std::fprintf(erreurs, "rzq %s : erreur inconnue\n", commande);
  }
  return 2;
}

}  // namespace rzq::cli
