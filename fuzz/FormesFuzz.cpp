// Runs every stream-kernel form this processor runs on the same input and
// requires them to agree with each other and with the per-byte methods:
// equal cipher streams (also against ChiffrerOctet), method counts, next
// generator outputs, grids, decoded bytes and error texts.
//
// The input: 4 bytes of seed, one byte of options (bit 0: secure mode; bits
// 1-3: the method, 0 for all five at random, modulo 6; bits 4-5: what happens
// to the cipher stream: kept, one byte changed, cut, or extended), one byte
// whose two nibbles count the points where the plain bytes and the cipher
// stream are split into stream calls (0 to 3 each), then those points and the
// change's position, 2 bytes each, then the plain bytes. The seed's low 6 bits
// pick one of 64 grids made once (building a grid's composed walks is costly),
// and the whole seed seeds the generator for the methods' draws.
//
// A hash of the whole input decides two things that libFuzzer's mutations
// cannot steer, so that each keeps its share however the corpus grows:
// - on 1 input in 64, the AVX-512 forms on their emulation are compared too
//   (about a hundred times slower than the others, they would otherwise
//   bound the whole run);
// - on 1 input in 4096 (never with the emulation), the plain bytes are
//   extended, by bytes drawn from the hash, to a little over the streams'
//   64 KiB batches, so that the encoder's stream calls (without plain cuts)
//   and the decoder's cross a batch boundary, which inputs of libFuzzer's
//   lengths never reach.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "noyau/RZQFormesEmulees.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "noyau/RZQNoyau.h"

namespace {

using namespace rzq;

constexpr int kGrilles = 64;
constexpr uint64_t kPartEmulees = 64;  // 1 input in kPartEmulees
constexpr uint64_t kPartLongues = 4096;
constexpr std::size_t kLot = 64 * 1024;  // the stream calls' batch (RZQChiffre.cpp)

// FNV-1a, 64 bits.
uint64_t Hache(const uint8_t* octets, std::size_t n) {
  uint64_t h = 0xCBF29CE484222325u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ octets[i]) * 0x100000001B3u;
  return h;
}

// The plain bytes extended past one batch: the input's, then bytes of a
// xorshift sequence seeded by the hash, to kLot + 1 to kLot + 4096 bytes.
std::string Allonger(std::string clair, uint64_t h) {
  const std::size_t taille = kLot + 1 + (h >> 8) % 4096;
  uint64_t x = h | 1;
  while (clair.size() < taille) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    clair += static_cast<char>(x >> 56);
  }
  return clair;
}

[[noreturn]] void Echec(const char* forme, const char* quoi) {
  std::fprintf(stderr, "%s form: %s\n", forme, quoi);
  std::abort();
}

// Reads the input from the front, 0 past its end.
struct Lecteur {
  const uint8_t* Octets;
  std::size_t Taille, Position = 0;
  uint32_t Octet() { return Position < Taille ? Octets[Position++] : 0; }
  uint32_t Mot() { return Octet() | Octet() << 8; }
};

// What one form did with the input.
struct Issue {
  std::string Chiffre, Decode, Erreurs;
  std::array<uint64_t, TRZQChiffre::kNbMethodes> Comptes{};
  std::array<uint32_t, 4> Suite{};  // the generator's next outputs after the encoding
};

// The grids, made once; and for each form and grid, an encoder per method
// set-up and a decoder, made at first use, that take a copy of the grid for
// each input: a form that composes walks does so once per grid.
struct Etat {
  Etat() {
    for (int g = 0; g < kGrilles; ++g) {
      GenerateurCommun().Ensemencer(static_cast<uint32_t>(g));
      grilles[g] = std::make_unique<TRZQChiffre>();
    }
    for (const TFormeNoyau& f : FormesNoyau()) {
      if (!f.Disponible()) continue;
      outils.emplace_back().forme = &f;
    }
    natives = outils.size();
    // The AVX-512 forms' logic too, on the emulation, whatever the processor.
    for (const TFormeNoyau* f : formes::emulee::FormesEmulees()) outils.emplace_back().forme = f;
    for (int m = 0; m <= TRZQChiffre::kNbMethodes; ++m) reference[m] = TRZQChiffre::PourMethode(m);
  }
  struct Outils {
    const TFormeNoyau* forme;
    std::array<std::array<std::unique_ptr<TRZQChiffre>, TRZQChiffre::kNbMethodes + 1>, kGrilles>
        encodeurs;
    std::array<std::unique_ptr<TRZQDechiffre>, kGrilles> decodeurs;
    // Draws from the generator when it makes the objects.
    TRZQChiffre& Encodeur(uint32_t grille, int methode) {
      auto& e = encodeurs[grille][methode];
      if (!e) {
        e = TRZQChiffre::PourMethode(methode);
        e->UtiliserForme(*forme);
      }
      return *e;
    }
    TRZQDechiffre& Decodeur(uint32_t grille) {
      auto& d = decodeurs[grille];
      if (!d) {
        d = std::make_unique<TRZQDechiffre>();
        d->UtiliserForme(*forme);
      }
      return *d;
    }
  };
  std::array<std::unique_ptr<TRZQChiffre>, kGrilles> grilles;
  std::vector<Outils> outils;  // the compiled forms this processor runs, then the emulated ones
  std::size_t natives = 0;
  std::array<std::unique_ptr<TRZQChiffre>, TRZQChiffre::kNbMethodes + 1> reference;
};

// The text cut at the given points (positions modulo its size + 1, in order).
std::vector<std::string> Morceaux(const std::string& texte, const std::vector<uint32_t>& points) {
  std::vector<std::size_t> coupures;
  for (const uint32_t p : points) coupures.push_back(p % (texte.size() + 1));
  std::sort(coupures.begin(), coupures.end());
  std::vector<std::string> morceaux;
  std::size_t debut = 0;
  for (const std::size_t c : coupures) {
    morceaux.push_back(texte.substr(debut, c - debut));
    debut = c;
  }
  morceaux.push_back(texte.substr(debut));
  return morceaux;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Etat etat;
  Lecteur lecteur{data, size};
  const uint32_t graine =
      lecteur.Octet() | lecteur.Octet() << 8 | lecteur.Octet() << 16 | lecteur.Octet() << 24;
  const uint32_t options = lecteur.Octet();
  const bool securise = (options & 1) != 0;
  const int methode = static_cast<int>((options >> 1) & 7) % (TRZQChiffre::kNbMethodes + 1);
  const uint32_t alteration = (options >> 4) & 3;
  const uint32_t nombres = lecteur.Octet();
  std::vector<uint32_t> coupuresClair, coupuresChiffre;
  for (uint32_t i = 0; i < (nombres & 15) % 4; ++i) coupuresClair.push_back(lecteur.Mot());
  for (uint32_t i = 0; i < (nombres >> 4) % 4; ++i) coupuresChiffre.push_back(lecteur.Mot());
  const uint32_t position = lecteur.Mot();
  const uint32_t valeur = lecteur.Octet();
  std::string clair(reinterpret_cast<const char*>(data) + std::min(lecteur.Position, size),
                    reinterpret_cast<const char*>(data) + size);
  const uint64_t h = Hache(data, size);
  const bool emulees = h % kPartEmulees == 0;
  if (!emulees && (h >> 32) % kPartLongues == 0) clair = Allonger(std::move(clair), h);
  const std::span<Etat::Outils> outils(etat.outils.data(),
                                       emulees ? etat.outils.size() : etat.natives);
  const uint32_t numeroGrille = graine % kGrilles;
  const TRZQChiffre& grille = *etat.grilles[numeroGrille];
  for (Etat::Outils& o : outils) {  // made before the draws below
    o.Encodeur(numeroGrille, methode);
    o.Decodeur(numeroGrille);
  }

  // The per-byte encoder: what every form must write.
  TRZQChiffre& reference = *etat.reference[methode];
  reference.Copier(grille);
  reference.ModeSecurise = securise;
  const auto comptesAvant = reference.ComptesMethodes();
  GenerateurCommun().Ensemencer(graine);
  std::string attendu;
  TBlocChiffre bloc;
  for (const char c : clair) {
    reference.ChiffrerOctet(static_cast<uint8_t>(c), bloc);
    attendu.append(bloc.begin(), bloc.end());
  }
  std::array<uint64_t, TRZQChiffre::kNbMethodes> comptesAttendus;
  for (int m = 0; m < TRZQChiffre::kNbMethodes; ++m) {
    comptesAttendus[m] = reference.ComptesMethodes()[m] - comptesAvant[m];
  }
  std::array<uint32_t, 4> suiteAttendue;
  for (uint32_t& s : suiteAttendue) s = GenerateurCommun().Next();

  std::vector<Issue> issues;
  for (Etat::Outils& o : outils) {
    Issue& issue = issues.emplace_back();
    TRZQChiffre& encodeur = o.Encodeur(numeroGrille, methode);
    encodeur.Copier(grille);
    encodeur.ModeSecurise = securise;
    const auto avant = encodeur.ComptesMethodes();
    GenerateurCommun().Ensemencer(graine);
    for (const std::string& morceau : Morceaux(clair, coupuresClair)) {
      std::istringstream source(morceau);
      std::ostringstream flux;
      encodeur.ChiffrerFlux(source, flux);
      issue.Chiffre += flux.str();
    }
    for (uint32_t& s : issue.Suite) s = GenerateurCommun().Next();
    for (int m = 0; m < TRZQChiffre::kNbMethodes; ++m) {
      issue.Comptes[m] = encodeur.ComptesMethodes()[m] - avant[m];
    }
    if (issue.Chiffre != attendu) Echec(o.forme->Nom, "cipher stream differs from ChiffrerOctet's");
    if (issue.Comptes != comptesAttendus) Echec(o.forme->Nom, "method counts differ");
    if (issue.Suite != suiteAttendue) Echec(o.forme->Nom, "draws differ from ChiffrerOctet's");
    if (!encodeur.EnPhase(reference)) Echec(o.forme->Nom, "grid differs from ChiffrerOctet's");

    std::string chiffre = issue.Chiffre;
    const std::size_t p = chiffre.empty() ? 0 : position % chiffre.size();
    switch (alteration) {
      case 1:
        if (!chiffre.empty()) chiffre[p] = static_cast<char>(chiffre[p] ^ (valeur | 1));
        break;
      case 2:
        chiffre.resize(p);
        break;
      case 3:
        chiffre.append(position % 7 + 1, static_cast<char>(valeur));
        break;
      default:
        break;
    }
    TRZQDechiffre& decodeur = o.Decodeur(numeroGrille);
    decodeur.Copier(grille);
    decodeur.ModeSecurise = securise;
    for (const std::string& morceau : Morceaux(chiffre, coupuresChiffre)) {
      std::istringstream source(morceau);
      std::ostringstream flux;
      try {
        decodeur.DechiffrerFlux(source, flux);
      } catch (const Exception& e) {
        issue.Erreurs += e.what();
        issue.Erreurs += '\n';
      }
      issue.Decode += flux.str();
    }
    if (alteration == 0 && coupuresChiffre.empty() && issue.Decode != clair) {
      Echec(o.forme->Nom, "round trip lost the plain bytes");
    }
  }

  for (std::size_t i = 1; i < issues.size(); ++i) {
    const char* nom = outils[i].forme->Nom;
    if (issues[i].Decode != issues[0].Decode) Echec(nom, "decoded bytes differ");
    if (issues[i].Erreurs != issues[0].Erreurs) Echec(nom, "error texts differ");
    if (!outils[i].Decodeur(numeroGrille).EnPhase(outils[0].Decodeur(numeroGrille)))
      Echec(nom, "decoder grids differ");
  }
  return 0;
}
