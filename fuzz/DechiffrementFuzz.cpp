// Feeds arbitrary bytes to the decoder. The first byte picks the key: one of
// 64 encoder states made once from seeds 0 to 63 (building a grid's composed
// walks is costly, so they are reused). The second byte picks the mode:
//   bit 0: secure mode; bits 1-2: 0 = DechiffrerFlux on the rest, 1 = the rest
//   cut into blocks of 0 to 5 bytes for DechiffrerBloc, 2 = the rest as plain
//   text, encoded by ChiffrerFlux then decoded, 3 = the same encoded byte by
//   byte by ChiffrerOctet; a round trip must give the plain text back.
// The stream loops run in the form in use (RZQ_FORM); formes_fuzz runs every
// form against the others.
// The only errors allowed are the decoder's own, with their exact messages.
// Whatever the input, the grids stay sound: the exact check (Verifier reads the
// cells and the index whole) runs after every input, secure mode or not, and
// in secure mode after every byte.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "RZQChiffre.h"
#include "RZQDechiffre.h"

namespace {

using namespace rzq;

constexpr int kCles = 64;

// The encoder states, made once; every input starts from one of them.
struct Etat {
  Etat() {
    for (int c = 0; c < kCles; ++c) {
      GenerateurCommun().Ensemencer(static_cast<uint32_t>(c));
      cles[c] = std::make_unique<TRZQChiffre>();
    }
  }
  std::array<std::unique_ptr<TRZQChiffre>, kCles> cles;
  TRZQChiffre autreEncodeur;
  TRZQDechiffre decodeur;
};

bool ErreurPermise(const Exception& e) {
  return std::strcmp(e.what(), kMessagePhasePerdue) == 0 ||
         std::strcmp(e.what(), kMessageFluxTronque) == 0 ||
         std::strcmp(e.what(), kMessageLongueurIncorrecte) == 0;
}

[[noreturn]] void Echec(const char* quoi) {
  std::fprintf(stderr, "%s\n", quoi);
  std::abort();
}

// Decodes the bytes as one stream: never more plain bytes than blocks.
void DechiffrerTout(TRZQDechiffre& decodeur, std::span<const uint8_t> reste) {
  std::istringstream source(std::string(reste.begin(), reste.end()));
  std::ostringstream destination;
  decodeur.DechiffrerFlux(source, destination);
  if (destination.str().size() > reste.size() / 2) Echec("more plain bytes than blocks");
}

// Decodes the bytes as blocks, each led by a byte that gives its size (0 to
// 5): every block read must say it was 2 to 4 bytes long.
void DechiffrerBlocs(TRZQDechiffre& decodeur, std::span<const uint8_t> reste) {
  for (std::size_t i = 0; i < reste.size();) {
    const std::size_t n = std::min<std::size_t>(reste[i] % 6, reste.size() - i - 1);
    uint8_t longueur = 0;
    decodeur.DechiffrerBloc(reste.subspan(i + 1, n), longueur);
    if (longueur < 2 || longueur > 4) Echec("block length out of range");
    i += 1 + n;
  }
}

// Encodes the bytes from the key (by stream, or byte by byte) and decodes
// them: the plain text must come back and both sides end in phase.
void AllerRetour(Etat& etat, const TRZQChiffre& cle, std::span<const uint8_t> reste, bool parFlux) {
  TRZQDechiffre& decodeur = etat.decodeur;
  TRZQChiffre& encodeur = etat.autreEncodeur;
  encodeur.Copier(cle);
  encodeur.ModeSecurise = decodeur.ModeSecurise;
  const std::string clair(reste.begin(), reste.end());
  std::istringstream source(clair);
  std::stringstream chiffre;
  std::ostringstream decode;
  if (parFlux) {
    encodeur.ChiffrerFlux(source, chiffre);
  } else {
    TBlocChiffre bloc;
    for (const uint8_t octet : reste) {
      encodeur.ChiffrerOctet(octet, bloc);
      chiffre.write(reinterpret_cast<const char*>(bloc.data()),
                    static_cast<std::streamsize>(bloc.size()));
    }
  }
  decodeur.DechiffrerFlux(chiffre, decode);
  if (decode.str() != clair) Echec("round trip lost the plain text");
  if (!encodeur.EnPhase(decodeur)) Echec("round trip ended out of phase");
}

}  // namespace

// One input: the decoder starts from the chosen key and runs the chosen
// mode; only its own errors are allowed, and the grids stay sound after.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Etat etat;
  if (size < 2) return 0;
  const TRZQChiffre& cle = *etat.cles[data[0] % kCles];
  const uint8_t mode = data[1];
  const std::span<const uint8_t> reste(data + 2, size - 2);

  TRZQDechiffre& decodeur = etat.decodeur;
  decodeur.Copier(cle);
  decodeur.ModeSecurise = (mode & 1) != 0;
  try {
    switch ((mode >> 1) & 3) {
      case 0:
        DechiffrerTout(decodeur, reste);
        break;
      case 1:
        DechiffrerBlocs(decodeur, reste);
        break;
      default:
        AllerRetour(etat, cle, reste, ((mode >> 1) & 3) == 2);
    }
  } catch (const ERZQException& e) {
    Echec(e.what());  // the grid stays sound whatever the input
  } catch (const Exception& e) {
    if (!ErreurPermise(e)) Echec(e.what());
  }
  try {
    decodeur.Verifier();
    etat.autreEncodeur.Verifier();
  } catch (const ERZQException& e) {
    Echec(e.what());
  }
  return 0;
}
