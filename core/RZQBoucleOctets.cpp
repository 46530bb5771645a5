#include "RZQBoucleOctets.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "RZQTamponSecret.h"
#include "RZQTools.h"

namespace rzq {

namespace {

// What the two passes work on.
struct TPasses {
  TFormeOctets Noyau;
  TEtatNoyau Chiffre;
  TEtatNoyau Dechiffre;
  const uint8_t* Numeros;
  uint64_t* Comptes;
  TSourceOctets Source;
};

// One lot: the encoder and the generator as they stood before it, its
// iterations, and how each pass went. Key material, wiped on destruction.
struct TLot {
  explicit TLot(uint32_t taille) : Iterations(taille) {}
  ~TLot() {
    Effacer(Grille, sizeof Grille);
    Effacer(Index, sizeof Index);
    Effacer(Comptes, sizeof Comptes);
  }
  TLot(const TLot&) = delete;
  TLot& operator=(const TLot&) = delete;

  alignas(64) uint8_t Grille[256];
  alignas(64) uint8_t Index[256];
  uint64_t Comptes[methodes::kNombre];
  TIARand::TSauvegarde Generateur;
  uint32_t Debut = 0;  // the lot's first iteration, from the loop's start
  TVecteurSecret<TOctetEnSuspens> Iterations;
  TAvancementOctets Chiffre;
  TAvancementOctets Dechiffre;
};

// The encoder's pass over the lot of taille iterations from debut, its
// state set aside first.
void Chiffrer(const TPasses& p, TLot& lot, uint32_t debut, uint32_t taille) {
  std::memcpy(lot.Grille, p.Chiffre.Grille, sizeof lot.Grille);
  std::memcpy(lot.Index, p.Chiffre.Index, sizeof lot.Index);
  std::memcpy(lot.Comptes, p.Comptes, sizeof lot.Comptes);
  lot.Generateur.Prendre(GenerateurCommun());
  lot.Debut = debut;
  p.Noyau.Chiffrer(p.Chiffre, p.Numeros, p.Comptes, Decaler(p.Source, debut), taille,
                   lot.Iterations.data(), lot.Chiffre);
}

// The decoder's pass over the iterations the encoder did whole.
void Dechiffrer(const TPasses& p, TLot& lot) {
  p.Noyau.Dechiffrer(p.Dechiffre, lot.Iterations.data(), lot.Chiffre.Faites, lot.Dechiffre);
}

// The encoder back at the lot's start, then through its iterations up to
// and including iteration k, which are those it ran before.
void Rejouer(const TPasses& p, TLot& lot, uint32_t k) {
  std::memcpy(p.Chiffre.Grille, lot.Grille, sizeof lot.Grille);
  std::memcpy(p.Chiffre.Index, lot.Index, sizeof lot.Index);
  std::memcpy(p.Comptes, lot.Comptes, sizeof lot.Comptes);
  lot.Generateur.Restaurer(GenerateurCommun());
  TAvancementOctets avancement;
  p.Noyau.Chiffrer(p.Chiffre, p.Numeros, p.Comptes, Decaler(p.Source, lot.Debut), k + 1,
                   lot.Iterations.data(), avancement);
}

// Where the loop ended: the lots that both passes finished, taken in order.
struct TIssue {
  uint32_t Faites = 0;
  EArretOctets Arret = EArretOctets::Aucun;
  TLot* Lot = nullptr;  // the lot where the decoder stopped

  // Takes the next lot; false when the loop ends there.
  bool Prendre(TLot& lot, const TBoucleOctets::TApresLot& apresLot) {
    Faites = lot.Debut + lot.Dechiffre.Faites;
    if (apresLot) apresLot(lot.Dechiffre.Faites);
    if (lot.Dechiffre.Arret != EArretOctets::Aucun) {
      Arret = lot.Dechiffre.Arret;
      Lot = &lot;
      return false;
    }
    Arret = lot.Chiffre.Arret;
    return Arret == EArretOctets::Aucun;
  }
};

// The lots of a loop: one when the passes run one after the other.
constexpr uint32_t kLots = 4;
using TLots = std::unique_ptr<TLot>[kLots];

TIssue SurUnFil(const TPasses& p, uint32_t n, const TBoucleOctets::TApresLot& apresLot,
                uint32_t taille, TLots& lots) {
  lots[0] = std::make_unique<TLot>(taille);
  TLot& lot = *lots[0];
  TIssue issue;
  for (uint32_t k = 0; k < n; k += taille) {
    Chiffrer(p, lot, k, std::min(taille, n - k));
    Dechiffrer(p, lot);
    if (!issue.Prendre(lot, apresLot)) break;
  }
  return issue;
}

// The decoder's pass on a thread of its own, up to kLots lots behind the
// encoder's. Handed over through two counters: the lots the encoder handed
// over (with the end and the abandon in its top bits) and the lots the
// decoder finished.
constexpr uint32_t kFin = 1u << 31;       // the encoder hands over no more lots
constexpr uint32_t kAbandon = 1u << 30;   // the decoder leaves at once
constexpr uint32_t kCompte = kAbandon - 1;

class TDeuxFils {
 public:
  TDeuxFils(const TPasses& p, uint32_t taille, TLots& lots) : Passes(p), Lots(lots) {
    for (auto& lot : Lots) lot = std::make_unique<TLot>(taille);
    Decodeur = std::thread([this] { Decoder(); });
  }
  // Also after an error: the decoder leaves, and its thread is joined.
  ~TDeuxFils() {
    Remis.fetch_or(kFin | kAbandon, std::memory_order_release);
    Remis.notify_one();
    Decodeur.join();
  }
  TDeuxFils(const TDeuxFils&) = delete;
  TDeuxFils& operator=(const TDeuxFils&) = delete;

  TIssue Executer(uint32_t n, const TBoucleOctets::TApresLot& apresLot, uint32_t taille) {
    TIssue issue;
    uint32_t remis = 0, pris = 0;
    bool suite = true;
    // Takes the lots the decoder finished, in order.
    const auto prendre = [&](uint32_t finis) {
      for (; suite && pris < finis; ++pris) suite = issue.Prendre(*Lots[pris % kLots], apresLot);
    };
    for (uint32_t k = 0; k < n;) {
      // A free lot: the decoder finished the one that used it last.
      for (;;) {
        const uint32_t finis = Finis.load(std::memory_order_acquire);
        prendre(finis);
        if (!suite || remis - finis < kLots) break;
        Finis.wait(finis, std::memory_order_acquire);
      }
      if (!suite) break;
      TLot& lot = *Lots[remis % kLots];
      Chiffrer(Passes, lot, k, std::min(taille, n - k));
      k += lot.Chiffre.Faites;
      Remis.store(++remis, std::memory_order_release);
      Remis.notify_one();
      if (lot.Chiffre.Arret != EArretOctets::Aucun) break;
    }
    Remis.fetch_or(kFin, std::memory_order_release);
    Remis.notify_one();
    while (suite && pris < remis) {
      const uint32_t finis = Finis.load(std::memory_order_acquire);
      if (finis == pris) {
        Finis.wait(finis, std::memory_order_acquire);
      } else {
        prendre(finis);
      }
    }
    return issue;
  }

 private:
  void Decoder() {
    for (uint32_t c = 0;; ++c) {
      uint32_t remis = Remis.load(std::memory_order_acquire);
      while ((remis & kCompte) == c && (remis & kFin) == 0) {
        Remis.wait(remis, std::memory_order_acquire);
        remis = Remis.load(std::memory_order_acquire);
      }
      if ((remis & kAbandon) != 0 || (remis & kCompte) == c) return;
      TLot& lot = *Lots[c % kLots];
      Dechiffrer(Passes, lot);
      Finis.store(c + 1, std::memory_order_release);
      Finis.notify_one();
      if (lot.Dechiffre.Arret != EArretOctets::Aucun) return;
    }
  }

  const TPasses& Passes;
  TLots& Lots;
  std::atomic<uint32_t> Remis{0};
  std::atomic<uint32_t> Finis{0};
  std::thread Decodeur;  // last: started once the rest is built
};

}  // namespace

bool DeuxProcesseurs() {
  cpu_set_t processeurs;
  CPU_ZERO(&processeurs);
  return sched_getaffinity(0, sizeof processeurs, &processeurs) == 0 &&
         CPU_COUNT(&processeurs) >= 2;
}

uint32_t TBoucleOctets::Executer(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre,
                                 TSourceOctets source, uint32_t n, TOctetEnSuspens& suspens,
                                 const TApresLot& apresLot, TReglageBoucle reglage) {
  if (n == 0) return 0;
  if (!chiffre.NoyauPossible() || !dechiffre.NoyauPossible()) {
    // A grid the kernel cannot run on: one iteration encoded byte by byte.
    suspens.Clair = source.Sorte == ESourceOctets::Tiree ? Hasard(256) : source.Premier;
    TBlocChiffre bloc;
    bloc.reserve(4);
    chiffre.ChiffrerOctet(suspens.Clair, bloc);
    suspens.Emis = static_cast<uint8_t>(bloc.size());
    for (uint8_t k = 0; k < 4; ++k) suspens.Fenetre[k] = k < suspens.Emis ? bloc[k] : Hasard(256);
    return 0;
  }
  const TFormeFlux& forme = FormeFluxEnUsage();
  const TPasses passes{FormeOctets(forme.Forme), chiffre.EtatNoyau(forme.ParcoursComposes),
                       dechiffre.EtatNoyau(forme.ParcoursComposes), chiffre.Numeros,
                       chiffre.Comptes.data(), source};
  const uint32_t taille = std::clamp(reglage.Lot, 1u, n);
  TLots lots;
  std::unique_ptr<TDeuxFils> deux;
  if (reglage.DeuxFils) {
    try {
      deux = std::make_unique<TDeuxFils>(passes, taille, lots);
    } catch (const std::system_error&) {
      // No second thread to be had: the passes one after the other.
    }
  }
  const TIssue issue =
      deux ? deux->Executer(n, apresLot, taille) : SurUnFil(passes, n, apresLot, taille, lots);
  deux.reset();  // the decoder's thread joined; the lots stay
  switch (issue.Arret) {
    case EArretOctets::Aucun:
      break;
    case EArretOctets::ControleChiffre:
      chiffre.SignalerGrilleInvalide();
    case EArretOctets::Fenetre:
      Rejouer(passes, *issue.Lot, issue.Lot->Dechiffre.Faites);
      suspens = issue.Lot->Iterations[issue.Lot->Dechiffre.Faites];
      break;
    case EArretOctets::ControleDechiffre:
      Rejouer(passes, *issue.Lot, issue.Lot->Dechiffre.Faites);
      dechiffre.SignalerGrilleInvalide();
  }
  return issue.Faites;
}

}  // namespace rzq
