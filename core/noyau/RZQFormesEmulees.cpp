// The list of the emulated rows, from the lines of RZQListeFormes.h that name
// an AVX-512 form (RZQListeFormesEmulees.h, written by the build).
#include "RZQFormesEmulees.h"

#include <array>

namespace rzq::formes::emulee {

#define RZQ_FORME(Nom) extern const TFormeNoyau kForme##Nom;
#include "RZQListeFormesEmulees.h"
#undef RZQ_FORME

std::span<const TFormeNoyau* const> FormesEmulees() {
#define RZQ_FORME(Nom) &kForme##Nom,
  static constexpr std::array kFormes = {
#include "RZQListeFormesEmulees.h"
  };
#undef RZQ_FORME
  return kFormes;
}

}  // namespace rzq::formes::emulee
