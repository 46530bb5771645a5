#include "Lanceur.h"

#include <exception>

#include "ArretSignal.h"
#include "RZQSuivi.h"

namespace rzq::cli {

int Executer(const char* commande, const std::function<int()>& travail, std::FILE* erreurs) {
  try {
    return travail();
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
