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
//   (an input with them costs more than ten without: on every input they
//   would take most of the run; 1 in 64 still runs them on over a thousand
//   inputs a minute, in every corner the corpus reaches);
// - on 1 input in 4096 (never with the emulation), the plain bytes are
//   extended, by bytes drawn from the hash, to a little over the streams'
//   64 KiB batches, so that the encoder's stream calls (without plain cuts)
//   and the decoder's cross a batch boundary, which inputs of libFuzzer's
//   lengths never reach.
//
// What does not depend on the input is made once and kept: the grids, each
// form's encoders and decoders (a decoder with the buffers its stream calls
// keep), the streams over memory and the strings that receive the results.
// The generator is seeded once per input and its state set aside, then given
// back to each form. The objects that ran a long input are dropped after it,
// so that their batch-sized buffers do not pile up. The build leaves the
// grid checks out of the coverage and the forms' loops out of the comparison
// tracing (CMakeLists.txt): at least 1,000 inputs a second on one worker.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FluxMemoire.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "noyau/RZQFormesEmulees.h"
#include "noyau/RZQNoyau.h"

namespace {

using namespace rzq;

constexpr int kGrilles = 64;
constexpr uint64_t kPartEmulees = 64;  // 1 input in kPartEmulees
constexpr uint64_t kPartLongues = 4096;
constexpr std::size_t kLot = 64 * 1024;  // the stream calls' batch (RZQChiffre.cpp)

// The input's hash, 8 bytes at a time, then mixed (splitmix64's finaliser)
// so that every bit of it depends on every byte.
uint64_t Hache(const uint8_t* octets, std::size_t n) {
  uint64_t h = 0x9E3779B97F4A7C15u ^ n;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t mot;
    std::memcpy(&mot, octets + i, 8);
    h = (h ^ mot) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 29;
  }
  uint64_t reste = 0;
  if (i < n) std::memcpy(&reste, octets + i, n - i);
  h ^= reste;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return h ^ (h >> 31);
}

// The plain bytes extended past one batch: the input's, then bytes of a
// xorshift sequence seeded by the hash, to kLot + 1 to kLot + 4096 bytes.
void Allonger(std::string& clair, uint64_t h) {
  const std::size_t taille = kLot + 1 + (h >> 8) % 4096;
  std::size_t i = clair.size();
  clair.resize(std::max(i, taille));
  for (uint64_t x = h | 1; i < taille; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    clair[i] = static_cast<char>(x >> 56);
  }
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

// Points where a text is cut into stream calls, 0 to 3.
struct Coupures {
  std::array<uint32_t, 3> Points{};
  std::size_t Nombre = 0;
  void Lire(Lecteur& lecteur, uint32_t nombre) {
    for (Nombre = 0; Nombre < nombre % 4; ++Nombre) Points[Nombre] = lecteur.Mot();
  }
  // Calls appel on each piece of texte cut at the points (each modulo its
  // size + 1, in order): Nombre + 1 pieces.
  template <typename TAppel>
  void Parcourir(std::string_view texte, TAppel&& appel) const {
    std::array<std::size_t, 3> fins{};
    for (std::size_t i = 0; i < Nombre; ++i) fins[i] = Points[i] % (texte.size() + 1);
    std::sort(fins.begin(), fins.begin() + static_cast<std::ptrdiff_t>(Nombre));
    std::size_t debut = 0;
    for (std::size_t i = 0; i < Nombre; ++i) {
      appel(texte.substr(debut, fins[i] - debut));
      debut = fins[i];
    }
    appel(texte.substr(debut));
  }
};

// What one form did with the input; its strings kept from one input to the next.
struct Issue {
  std::string Chiffre, Altere, Decode, Erreurs;
  std::array<uint64_t, TRZQChiffre::kNbMethodes> Comptes{};
  std::array<uint32_t, 4> Suite{};  // the generator's next outputs after the encoding
  void Vider() {
    Chiffre.clear();
    Decode.clear();
    Erreurs.clear();
  }
};

// The generator's state once seeded for an input, given back to each form:
// key material, in a secret region.
struct Graine : TObjetSecret {
  TIARand::TSauvegarde Etat;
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
    Issue issue;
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
    void Oublier(uint32_t grille, int methode) {
      encodeurs[grille][methode].reset();
      decodeurs[grille].reset();
    }
  };
  std::array<std::unique_ptr<TRZQChiffre>, kGrilles> grilles;
  std::vector<Outils> outils;  // the compiled forms this processor runs, then the emulated ones
  std::size_t natives = 0;
  std::array<std::unique_ptr<TRZQChiffre>, TRZQChiffre::kNbMethodes + 1> reference;
  std::unique_ptr<Graine> graine = std::make_unique<Graine>();
  std::string clair, attendu;
  fuzz::TLectureMemoire lecture;
  fuzz::TEcritureMemoire ecriture;
  std::istream source{&lecture};
  std::ostream destination{&ecriture};
};

// What the input asks of every form: read from its front, then its plain
// bytes, and the two shares its hash decides.
struct Entree {
  uint32_t Graine, Alteration, Position, Valeur;
  bool Securise, Emulees, Longue;
  int Methode;
  Coupures CoupuresClair, CoupuresChiffre;
  uint32_t NumeroGrille() const { return Graine % kGrilles; }
};

// Reads the input: its header into the returned Entree, its plain bytes into clair.
Entree LireEntree(const uint8_t* data, std::size_t size, std::string& clair) {
  Lecteur lecteur{data, size};
  Entree e;
  e.Graine = lecteur.Octet() | lecteur.Octet() << 8 | lecteur.Octet() << 16 | lecteur.Octet() << 24;
  const uint32_t options = lecteur.Octet();
  e.Securise = (options & 1) != 0;
  e.Methode = static_cast<int>((options >> 1) & 7) % (TRZQChiffre::kNbMethodes + 1);
  e.Alteration = (options >> 4) & 3;
  const uint32_t nombres = lecteur.Octet();
  e.CoupuresClair.Lire(lecteur, nombres & 15);
  e.CoupuresChiffre.Lire(lecteur, nombres >> 4);
  e.Position = lecteur.Mot();
  e.Valeur = lecteur.Octet();
  clair.assign(reinterpret_cast<const char*>(data) + std::min(lecteur.Position, size),
               reinterpret_cast<const char*>(data) + size);
  const uint64_t h = Hache(data, size);
  e.Emulees = h % kPartEmulees == 0;
  e.Longue = !e.Emulees && (h >> 32) % kPartLongues == 0;
  if (e.Longue) Allonger(clair, h);
  return e;
}

// What every form must match: the per-byte encoder after the input, with the
// cipher stream it wrote (Etat::attendu), its method counts and the
// generator's next outputs.
struct Attendu {
  const TRZQChiffre& Encodeur;
  std::array<uint64_t, TRZQChiffre::kNbMethodes> Comptes;
  std::array<uint32_t, 4> Suite;
};

// Seeds the generator for the input, sets its state aside for the forms, then
// encodes the plain bytes by ChiffrerOctet from the input's grid.
Attendu ChiffrerReference(Etat& etat, const Entree& entree, const TRZQChiffre& grille) {
  TRZQChiffre& reference = *etat.reference[entree.Methode];
  reference.Copier(grille);
  reference.ModeSecurise = entree.Securise;
  const auto comptesAvant = reference.ComptesMethodes();
  GenerateurCommun().Ensemencer(entree.Graine);
  etat.graine->Etat.Prendre(GenerateurCommun());
  std::string& attendu = etat.attendu;
  attendu.clear();
  TBlocChiffre bloc;
  for (const char c : etat.clair) {
    reference.ChiffrerOctet(static_cast<uint8_t>(c), bloc);
    attendu.append(bloc.begin(), bloc.end());
  }
  Attendu a{reference, {}, {}};
  for (int m = 0; m < TRZQChiffre::kNbMethodes; ++m) {
    a.Comptes[m] = reference.ComptesMethodes()[m] - comptesAvant[m];
  }
  for (uint32_t& s : a.Suite) s = GenerateurCommun().Next();
  return a;
}

// Encodes the plain bytes with one form, cut at the input's points, from the
// state set aside, and requires the same results as the per-byte encoder.
void ChiffrerForme(Etat& etat, Etat::Outils& o, const Entree& entree, const TRZQChiffre& grille,
                   const Attendu& attendu) {
  Issue& issue = o.issue;
  TRZQChiffre& encodeur = o.Encodeur(entree.NumeroGrille(), entree.Methode);
  encodeur.Copier(grille);
  encodeur.ModeSecurise = entree.Securise;
  const auto avant = encodeur.ComptesMethodes();
  etat.graine->Etat.Restaurer(GenerateurCommun());
  etat.ecriture.Ecrire(issue.Chiffre);
  entree.CoupuresClair.Parcourir(etat.clair, [&](std::string_view morceau) {
    etat.lecture.Lire(morceau);
    encodeur.ChiffrerFlux(etat.source, etat.destination);
  });
  for (uint32_t& s : issue.Suite) s = GenerateurCommun().Next();
  for (int m = 0; m < TRZQChiffre::kNbMethodes; ++m) {
    issue.Comptes[m] = encodeur.ComptesMethodes()[m] - avant[m];
  }
  const char* nom = o.forme->Nom;
  if (issue.Chiffre != etat.attendu) Echec(nom, "cipher stream differs from ChiffrerOctet's");
  if (issue.Comptes != attendu.Comptes) Echec(nom, "method counts differ");
  if (issue.Suite != attendu.Suite) Echec(nom, "draws differ from ChiffrerOctet's");
  if (!encodeur.EnPhase(attendu.Encodeur)) Echec(nom, "grid differs from ChiffrerOctet's");
}

// Copies the form's cipher stream into Issue::Altere, changed as the input asks.
void Alterer(Issue& issue, const Entree& entree) {
  std::string& chiffre = issue.Altere;
  chiffre = issue.Chiffre;
  const std::size_t p = chiffre.empty() ? 0 : entree.Position % chiffre.size();
  switch (entree.Alteration) {
    case 1:
      if (!chiffre.empty()) chiffre[p] = static_cast<char>(chiffre[p] ^ (entree.Valeur | 1));
      break;
    case 2:
      chiffre.resize(p);
      break;
    case 3:
      chiffre.append(entree.Position % 7 + 1, static_cast<char>(entree.Valeur));
      break;
    default:
      break;
  }
}

// Decodes the changed cipher stream with one form, cut at the input's points,
// keeping each call's error text; an untouched whole stream must give the
// plain bytes back.
void DechiffrerForme(Etat& etat, Etat::Outils& o, const Entree& entree, const TRZQChiffre& grille) {
  Issue& issue = o.issue;
  TRZQDechiffre& decodeur = o.Decodeur(entree.NumeroGrille());
  decodeur.Copier(grille);
  decodeur.ModeSecurise = entree.Securise;
  etat.ecriture.Ecrire(issue.Decode);
  entree.CoupuresChiffre.Parcourir(issue.Altere, [&](std::string_view morceau) {
    etat.lecture.Lire(morceau);
    try {
      decodeur.DechiffrerFlux(etat.source, etat.destination);
    } catch (const Exception& e) {
      issue.Erreurs += e.what();
      issue.Erreurs += '\n';
    }
  });
  if (entree.Alteration == 0 && entree.CoupuresChiffre.Nombre == 0 && issue.Decode != etat.clair) {
    Echec(o.forme->Nom, "round trip lost the plain bytes");
  }
}

// Requires every form's decoding to match the first form's.
void ComparerDecodages(std::span<Etat::Outils> outils, uint32_t numeroGrille) {
  for (std::size_t i = 1; i < outils.size(); ++i) {
    const char* nom = outils[i].forme->Nom;
    if (outils[i].issue.Decode != outils[0].issue.Decode) Echec(nom, "decoded bytes differ");
    if (outils[i].issue.Erreurs != outils[0].issue.Erreurs) Echec(nom, "error texts differ");
    if (!outils[i].Decodeur(numeroGrille).EnPhase(outils[0].Decodeur(numeroGrille)))
      Echec(nom, "decoder grids differ");
  }
}

}  // namespace

// One input: the forms it runs get their objects (whose making draws from the
// generator) before the per-byte encoder's draws, then each encodes and
// decodes in turn, then their decodings are compared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Etat etat;
  const Entree entree = LireEntree(data, size, etat.clair);
  const std::span<Etat::Outils> outils(etat.outils.data(),
                                       entree.Emulees ? etat.outils.size() : etat.natives);
  const uint32_t numeroGrille = entree.NumeroGrille();
  const TRZQChiffre& grille = *etat.grilles[numeroGrille];
  for (Etat::Outils& o : outils) {
    o.Encodeur(numeroGrille, entree.Methode);
    o.Decodeur(numeroGrille);
  }
  const Attendu attendu = ChiffrerReference(etat, entree, grille);
  for (Etat::Outils& o : outils) {
    o.issue.Vider();
    ChiffrerForme(etat, o, entree, grille, attendu);
    Alterer(o.issue, entree);
    DechiffrerForme(etat, o, entree, grille);
  }
  ComparerDecodages(outils, numeroGrille);
  if (entree.Longue) {
    for (Etat::Outils& o : outils) o.Oublier(numeroGrille, entree.Methode);
  }
  return 0;
}
