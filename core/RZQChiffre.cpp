#include "RZQChiffre.h"

#include <string>

#include "RZQTamponSecret.h"
#include "noyau/RZQNoyau.h"

namespace rzq {

namespace {

// Plain bytes read per call in the stream loop; their blocks take at most four
// times as much.
constexpr std::size_t kTailleLot = 64 * 1024;

// The methods' draws, taken from the process-wide generator.
const auto kHasard = [](uint16_t n) { return Hasard(n); };

// A method is named by its number, as the windows and the command line number
// them (1 to 5).
[[noreturn]] void SignalerMethodeInconnue(int methode) {
  throw ERZQException("Méthode de chiffrement inconnue : " + std::to_string(methode) +
                      " (les méthodes sont numérotées de 1 à 5)");
}

}  // namespace

TRZQChiffre::TRZQChiffre() = default;

// The slots hold the method's index, its number minus one.
TRZQChiffre::TRZQChiffre(int methode) : TRZQChiffre() {
  for (uint8_t& numero : Numeros) numero = static_cast<uint8_t>(methode - 1);
}

std::unique_ptr<TRZQChiffre> TRZQChiffre::PourMethode(int methode) {
  if (methode == 0) return std::make_unique<TRZQChiffre>();
  if (methode < 1 || methode > kNbMethodes) SignalerMethodeInconnue(methode);
  return std::unique_ptr<TRZQChiffre>(new TRZQChiffre(methode));
}

void TRZQChiffre::Remplir(const TBlocCellules& c, TBlocChiffre& bloc) const {
  bloc.resize(c.Longueur);
  for (uint8_t i = 0; i < c.Longueur; ++i) {
    const auto cellule = static_cast<uint8_t>(c.Cellules >> (8 * i));
    bloc[i] = Case(cellule >> 4, cellule & 15);
  }
}

void TRZQChiffre::AppliquerMethode(uint8_t numero, uint8_t b, TBlocChiffre& bloc) {
  const auto [L, C] = Coordonnees(b);
  Remplir(methodes::Methode(kHasard, numero, L, C), bloc);
}

void TRZQChiffre::ChiffrerOctet(uint8_t b, TBlocChiffre& bloc) {
  const uint8_t numero = Numeros[Hasard(kNbMethodes)];
  AppliquerMethode(numero, b, bloc);
  ++Comptes[numero];
  Evoluer(b);
}

void TRZQChiffre::ChiffrerFlux(std::istream& source, std::ostream& destination, TSuivi* suivi) {
  std::streambuf& entree = *source.rdbuf();
  std::streambuf& sortie = *destination.rdbuf();
  TLotSecret clair(TailleDepart(entree, kTailleLot));
  TLotSecret chiffre;  // sized by the first batch: a short stream takes little
  TBlocChiffre bloc;
  bloc.reserve(4);
  const TALaSortie effacer([&] { Effacer(bloc.data(), bloc.size()); });

  // Writes the blocks encoded so far; a short write would lose cipher bytes.
  auto ecrire = [&](std::size_t n) {
    if (static_cast<std::size_t>(sortie.sputn(reinterpret_cast<const char*>(chiffre.data()),
                                              static_cast<std::streamsize>(n))) != n) {
      throw Exception("Écriture impossible dans le flux chiffré");
    }
  };

  // A byte that fails: keep the blocks of the bytes before, and leave the
  // source just past the failing byte, as a byte-by-byte reader would.
  auto echouer = [&](std::streamsize lus, std::size_t faits, std::size_t ecrits) {
    ecrire(ecrits);
    entree.pubseekoff(-(lus - static_cast<std::streamsize>(faits) - 1), std::ios_base::cur,
                      std::ios_base::in);
  };

  for (;;) {
    const std::streamsize lus = LireLot(entree, clair, 0, kTailleLot);
    if (lus <= 0) break;
    chiffre.Assurer(4 * static_cast<std::size_t>(lus));  // the blocks and what may pass them
    std::size_t ecrits = 0;
    // Decided for each batch: the progress hook runs between two batches,
    // and the grid must still be sound for the kernel to run on it.
    if (NoyauPossible()) {
      const TFormeNoyau& forme = Forme();
      TAvancementLot avancement;
      const bool sain = forme.ChiffrerLot(
          EtatNoyau(forme.Parcours), GenerateurCommun(), Numeros, Comptes.data(), clair.data(),
          static_cast<std::size_t>(lus), chiffre.data(), avancement);
      if (!sain) {
        echouer(lus, avancement.Clairs, avancement.Chiffres);
        SignalerGrilleInvalide();
      }
      ecrits = avancement.Chiffres;
    } else {
      for (std::streamsize i = 0; i < lus; ++i) {
        try {
          ChiffrerOctet(clair[i], bloc);
        } catch (...) {
          echouer(lus, static_cast<std::size_t>(i), ecrits);
          throw;
        }
        uint8_t* suite = chiffre.data() + ecrits;  // blocks are 2 to 4 bytes long
        suite[0] = bloc[0];
        suite[1] = bloc[1];
        if (bloc.size() > 2) suite[2] = bloc[2];
        if (bloc.size() > 3) suite[3] = bloc[3];
        ecrits += bloc.size();
      }
    }
    ecrire(ecrits);
    if (suivi != nullptr) suivi->Avancer(static_cast<std::uint64_t>(lus));
  }
}

}  // namespace rzq
