/*
 * Keeps the table of compiled stream forms and the process-wide choice among them. The first
 * request for the form in use consults the environment, then if need be the processor's features,
 * and publishes a pointer to a table entry. Later requests load that pointer, and an explicit
 * choice replaces it.
 */
#include "RZQNoyau.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "RZQFormes.h"
#include "RZQProcesseur.h"
#include "RZQTools.h"

namespace rzq {

namespace {

// Built at first use, after the processor's features are read.
std::span<const TFormeFlux> Formes() {
  // Static, so the entries are built once and their addresses stay valid for gEnUsage. Order
  // matters: faster forms come after the portable one, because FormeDeDepart keeps the last
  // available entry.
  static const TFormeFlux formes[] = {
    {EFormeFlux::Portable, "portable", true, EParcours::Couples, formes::ChiffrerLotPortable,
     formes::DechiffrerLotPortable},
#if defined(__x86_64__)
    {EFormeFlux::Avx512Vbmi, "avx512vbmi", Processeur().Avx512Vbmi, EParcours::Composes,
     formes::ChiffrerLotAvx512, formes::DechiffrerLotAvx512},
#endif
  };
  return formes;
}

std::string ListeFormes(bool disponiblesSeulement) {
  std::string liste;
  for (const TFormeFlux& f : Formes()) {
    if (disponiblesSeulement && !f.Disponible) continue;
    liste += (liste.empty() ? "" : ", ") + std::string(f.Nom);
  }
  return liste;
}

[[noreturn]] void SignalerIndisponible(const char* nom, const char* origine) {
  throw Exception(
      std::string(origine) + "la forme « " + nom +
      " » n'est pas disponible sur ce processeur (formes disponibles : " + ListeFormes(true) + ")");
}

// The form named by RZQ_FORM, or the fastest available one.
const TFormeFlux& FormeDeDepart() {
  const char* nom = std::getenv("RZQ_FORM");
  if (nom != nullptr && *nom != '\0') {
    const TFormeFlux* forme = FormeFluxNommee(nom);
    if (forme == nullptr) {
      throw Exception(std::string("RZQ_FORM : forme inconnue « ") + nom +
                      " » (formes : " + ListeFormes(false) + ")");
    }
    if (!forme->Disponible) SignalerIndisponible(forme->Nom, "RZQ_FORM : ");
    return *forme;
  }
  const TFormeFlux* choisie = &Formes()[0];
  for (const TFormeFlux& f : Formes()) {
    if (f.Disponible) choisie = &f;
  }
  return *choisie;
}

std::atomic<const TFormeFlux*> gEnUsage{nullptr};

}  // namespace

std::span<const TFormeFlux> FormesFlux() {
  return Formes();
}

const TFormeFlux* FormeFluxNommee(std::string_view nom) {
  for (const TFormeFlux& f : Formes()) {
    if (nom == f.Nom) return &f;
  }
  return nullptr;
}

const char* NomFormeFlux(EFormeFlux forme) {
  return forme == EFormeFlux::Portable ? "portable" : "avx512vbmi";
}

const TFormeFlux& FormeFluxEnUsage() {
  const TFormeFlux* forme = gEnUsage.load(std::memory_order_acquire);
  if (forme == nullptr) [[unlikely]] {
    const TFormeFlux* aucune = nullptr;
    // Only a null pointer is replaced, so when two threads arrive together the first stored choice
    // wins and the reload picks it up. If FormeDeDepart throws, the pointer stays null and the
    // next call tries again.
    gEnUsage.compare_exchange_strong(aucune, &FormeDeDepart(), std::memory_order_acq_rel);
    forme = gEnUsage.load(std::memory_order_acquire);
  }
  return *forme;
}

EFormeFlux FormeFlux() {
  return FormeFluxEnUsage().Forme;
}

void ChoisirFormeFlux(EFormeFlux forme) {
  for (const TFormeFlux& f : Formes()) {
    if (f.Forme != forme) continue;
    // Raises before the store, so a refused form leaves the previous choice in place.
    if (!f.Disponible) SignalerIndisponible(f.Nom, "");
    gEnUsage.store(&f, std::memory_order_release);
    return;
  }
  // Reached when the form has no table entry, such as Avx512Vbmi on a build that is not x86-64.
  SignalerIndisponible(NomFormeFlux(forme), "");
}

}  // namespace rzq
