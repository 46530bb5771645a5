#include "RZQNoyau.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>

#include "RZQBase.h"

namespace rzq {

namespace formes {
#define RZQ_FORME(Nom) extern const TFormeNoyau kForme##Nom;
#include "RZQListeFormes.h"
#undef RZQ_FORME
}  // namespace formes

namespace {

// The rows, copied at first use: whatever the order in which the program's
// static objects are built, each row is constant (constinit) by then.
std::span<const TFormeNoyau> Formes() {
  static const TFormeNoyau formes[] = {
#define RZQ_FORME(Nom) formes::kForme##Nom,
#include "RZQListeFormes.h"
#undef RZQ_FORME
  };
  return formes;
}

[[noreturn]] void SignalerIndisponible(const char* nom, const char* origine) {
  throw Exception(std::string(origine) + "la forme « " + nom +
                  " » n'est pas disponible sur ce processeur (formes disponibles : " +
                  NomsFormesNoyau(true) + ")");
}

// The value of RZQ_FORM as a refusal quotes it: whole up to kCitation bytes,
// else its first bytes up to a character's start at most kCitation in, then
// « … », so that a long value keeps the message within a line or a box. The
// programs show it escaped.
constexpr std::size_t kCitation = 24;
std::string Citer(std::string_view valeur) {
  if (valeur.size() <= kCitation) return std::string(valeur);
  std::size_t fin = kCitation;
  while (fin > 0 && (static_cast<unsigned char>(valeur[fin]) & 0xC0) == 0x80) --fin;
  return std::string(valeur.substr(0, fin)) + "…";
}

// The form named by RZQ_FORM, or the last available one.
const TFormeNoyau& FormeDeDepart() {
  const char* nom = std::getenv("RZQ_FORM");
  if (nom != nullptr && *nom != '\0') {
    const TFormeNoyau* forme = FormeNoyauNommee(nom);
    if (forme == nullptr) {
      throw Exception(std::string("RZQ_FORM : forme inconnue « ") + Citer(nom) +
                      " » (formes : " + NomsFormesNoyau(false) + ")");
    }
    if (!forme->Disponible()) SignalerIndisponible(forme->Nom, "RZQ_FORM : ");
    return *forme;
  }
  const TFormeNoyau* choisie = &Formes()[0];
  for (const TFormeNoyau& f : Formes()) {
    if (f.Disponible()) choisie = &f;
  }
  return *choisie;
}

}  // namespace

std::span<const TFormeNoyau> FormesNoyau() {
  return Formes();
}

std::string NomsFormesNoyau(bool disponiblesSeulement) {
  std::string liste;
  for (const TFormeNoyau& f : Formes()) {
    if (disponiblesSeulement && !f.Disponible()) continue;
    liste += (liste.empty() ? "" : ", ") + std::string(f.Nom);
  }
  return liste;
}

const TFormeNoyau* FormeNoyauNommee(std::string_view nom) {
  for (const TFormeNoyau& f : Formes()) {
    if (nom == f.Nom) return &f;
  }
  return nullptr;
}

const TFormeNoyau& FormeNoyauEnUsage() {
  const TFormeNoyau* forme = TChoixFormeNoyau::EnUsage.load(std::memory_order_acquire);
  if (forme == nullptr) [[unlikely]] {
    const TFormeNoyau* aucune = nullptr;
    TChoixFormeNoyau::EnUsage.compare_exchange_strong(aucune, &FormeDeDepart(),
                                                      std::memory_order_acq_rel);
    forme = TChoixFormeNoyau::EnUsage.load(std::memory_order_acquire);
  }
  return *forme;
}

void ExigerDisponible(const TFormeNoyau& forme) {
  if (!forme.Disponible()) SignalerIndisponible(forme.Nom, "");
}

void ChoisirFormeNoyau(const TFormeNoyau& forme) {
  ExigerDisponible(forme);
  TChoixFormeNoyau::EnUsage.store(&forme, std::memory_order_release);
}

}  // namespace rzq
