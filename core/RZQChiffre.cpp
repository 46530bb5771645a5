#include "RZQChiffre.h"

#include <string>

#include "RZQTamponSecret.h"

namespace rzq {

namespace {

// Methode4's offsets: 1 and 2 on one side of the plain cell, 14 and 15 (-2, -1)
// on the other.
constexpr uint8_t kDecalages[4] = {1, 2, 14, 15};

// The partner of each offset: 1 pairs with 2, and 14 with 15.
constexpr uint8_t kPartenaires[4] = {2, 1, 15, 14};

// A row or column coordinate moved by d on the torus when actif, else kept:
// the cell at offset d lies along the row when the column moves, down the
// column when the row moves.
inline uint8_t Decaler(uint8_t base, uint8_t d, bool actif) {
  return static_cast<uint8_t>((base + d * actif) & 15);  // no branch on a random choice
}

// Plain bytes read per call in the stream loop; their blocks take at most four
// times as much.
constexpr std::size_t kTailleLot = 64 * 1024;

// A method is named by its number, as the windows and the command line number
// them.
[[noreturn]] void SignalerMethodeInconnue(int numero) {
  throw ERZQException("Méthode de chiffrement inconnue : " + std::to_string(numero) +
                      " (les méthodes sont numérotées de 1 à 5)");
}

}  // namespace

TRZQChiffre::TRZQChiffre()
    : Methodes{&TRZQChiffre::Methode1, &TRZQChiffre::Methode2, &TRZQChiffre::Methode3,
               &TRZQChiffre::Methode4, &TRZQChiffre::Methode5} {}

TRZQChiffre::TRZQChiffre(uint8_t m) : TRZQChiffre() {
  if (m >= kNbMethodes) SignalerMethodeInconnue(m + 1);
  for (TMethodeChiffrement& methode : Methodes) methode = Methodes[m];
  for (uint8_t& numero : Numeros) numero = m;
}

std::unique_ptr<TRZQChiffre> TRZQChiffre::PourMethode(int numero) {
  if (numero == 0) return std::make_unique<TRZQChiffre>();
  if (numero < 1 || numero > kNbMethodes) SignalerMethodeInconnue(numero);
  return std::make_unique<TRZQChiffre>(static_cast<uint8_t>(numero - 1));
}

void TRZQChiffre::Methode1(uint8_t b, TBlocChiffre& bloc) {
  const auto [L, C] = Coordonnees(b);
  const uint8_t k = Hasard(14) + 1;
  const uint8_t j = Hasard(14) + 1;
  bloc.resize(2);
  bloc[0] = Case(L, (C + k) & 15);
  bloc[1] = Case((L + j) & 15, C);
}

void TRZQChiffre::Methode2(uint8_t b, TBlocChiffre& bloc) {
  const auto [L, C] = Coordonnees(b);
  const uint8_t k = Hasard(13) + 1;
  const uint8_t j = Hasard(13) + 1;
  bloc.resize(4);
  bloc[0] = Case(L, (C + k) & 15);
  bloc[1] = Case(L, (C + k + 1) & 15);
  bloc[2] = Case((L + j) & 15, C);
  bloc[3] = Case((L + j + 1) & 15, C);
}

void TRZQChiffre::Methode3(uint8_t b, TBlocChiffre& bloc) {
  const auto [L, C] = Coordonnees(b);
  const bool leLongDeLaLigne = Hasard(2) == 1;  // else down the column
  const uint8_t e = Hasard(2) == 1 ? 1 : 15;
  bloc.resize(2);
  bloc[0] = Case(Decaler(L, e, !leLongDeLaLigne), Decaler(C, e, leLongDeLaLigne));
  bloc[1] = Case(Decaler(L, 16 - e, !leLongDeLaLigne), Decaler(C, 16 - e, leLongDeLaLigne));
}

void TRZQChiffre::Methode4(uint8_t b, TBlocChiffre& bloc) {
  const auto [L, C] = Coordonnees(b);
  // The first pick takes one side; the second draws until it lands on the
  // other (entries 0, 1 lie on one side of the table, 2, 3 on the other).
  const uint8_t premier = Hasard(4);
  uint8_t second;
  do {
    second = Hasard(4);
  } while (((second ^ premier) & 2) == 0);
  const uint8_t D[4] = {kDecalages[premier], kPartenaires[premier], kDecalages[second],
                        kPartenaires[second]};
  const bool leLongDeLaLigne = Hasard(2) == 1;
  bloc.resize(4);
  for (int i = 0; i < 4; ++i) {
    bloc[i] = Case(Decaler(L, D[i], !leLongDeLaLigne), Decaler(C, D[i], leLongDeLaLigne));
  }
}

void TRZQChiffre::Methode5(uint8_t b, TBlocChiffre& bloc) {
  const auto [L, C] = Coordonnees(b);
  const bool leLongDeLaLigne = Hasard(2) == 1;
  bloc.resize(3);
  for (uint8_t i = 0; i < 3; ++i) {
    bloc[i] = Case(Decaler(L, i, !leLongDeLaLigne), Decaler(C, i, leLongDeLaLigne));
  }
}

void TRZQChiffre::ChiffrerOctet(uint8_t b, TBlocChiffre& bloc) {
  const uint8_t emplacement = Hasard(kNbMethodes);
  (this->*Methodes[emplacement])(b, bloc);
  ++Comptes[Numeros[emplacement]];
  Evoluer(b);
}

void TRZQChiffre::ChiffrerFlux(std::istream& source, std::ostream& destination, TSuivi* suivi) {
  std::streambuf& entree = *source.rdbuf();
  std::streambuf& sortie = *destination.rdbuf();
  TTamponSecret clair(kTailleLot);
  TTamponSecret chiffre(4 * kTailleLot);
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

  for (;;) {
    const std::streamsize lus = entree.sgetn(reinterpret_cast<char*>(clair.data()),
                                             static_cast<std::streamsize>(kTailleLot));
    if (lus <= 0) break;
    std::size_t ecrits = 0;
    for (std::streamsize i = 0; i < lus; ++i) {
      try {
        ChiffrerOctet(clair[i], bloc);
      } catch (...) {
        // Keep the blocks of the bytes before, and leave the source just past
        // the byte that failed, as a byte-by-byte reader would.
        ecrire(ecrits);
        entree.pubseekoff(-(lus - i - 1), std::ios_base::cur, std::ios_base::in);
        throw;
      }
      uint8_t* suite = chiffre.data() + ecrits;  // blocks are 2 to 4 bytes long
      suite[0] = bloc[0];
      suite[1] = bloc[1];
      if (bloc.size() > 2) suite[2] = bloc[2];
      if (bloc.size() > 3) suite[3] = bloc[3];
      ecrits += bloc.size();
    }
    ecrire(ecrits);
    if (suivi != nullptr) suivi->Avancer(static_cast<std::uint64_t>(lus));
  }
}

}  // namespace rzq
