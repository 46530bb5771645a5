#include "RZQBoucleOctets.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "RZQFilSecret.h"
#include "RZQTamponSecret.h"
#include "RZQTools.h"
#include "noyau/RZQNoyau.h"

namespace rzq {

namespace {

// What the two passes work on.
struct TPasses {
  const TFormeNoyau& Forme;
  TIARand& Generateur;  // the encoder's draws
  TEtatNoyau Chiffre;
  TEtatNoyau Dechiffre;
  const uint8_t* Numeros;
  uint64_t* Comptes;
  TSourceOctets Source;
};

// One lot: the encoder and the generator as they stood before it, its
// iterations, and how each pass went. Key material, in a secret region.
struct TLot : TObjetSecret {
  explicit TLot(uint32_t taille) : Iterations(taille) {}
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

enum class TSens : bool { MettreDeCote, Rendre };

// The encoder's state and the generator's set aside in the lot, or given
// back from it.
void Sauvegarde(const TPasses& p, TLot& lot, TSens sens) {
  const bool vers = sens == TSens::MettreDeCote;
  const auto copier = [vers](void* chez, void* lot, std::size_t taille) {
    std::memcpy(vers ? lot : chez, vers ? chez : lot, taille);
  };
  copier(p.Chiffre.Grille, lot.Grille, sizeof lot.Grille);
  copier(p.Chiffre.Index, lot.Index, sizeof lot.Index);
  copier(p.Comptes, lot.Comptes, sizeof lot.Comptes);
  if (vers) {
    lot.Generateur.Prendre(p.Generateur);
  } else {
    lot.Generateur.Restaurer(p.Generateur);
  }
}

// The encoder's pass over the lot of taille iterations from debut, its
// state set aside first.
void Chiffrer(const TPasses& p, TLot& lot, uint32_t debut, uint32_t taille) {
  Sauvegarde(p, lot, TSens::MettreDeCote);
  lot.Debut = debut;
  p.Forme.ChiffrerOctets(p.Chiffre, p.Generateur, p.Numeros, p.Comptes, Decaler(p.Source, debut),
                         taille, lot.Iterations.data(), lot.Chiffre);
}

// The decoder's pass over the iterations the encoder did whole.
void Dechiffrer(const TPasses& p, TLot& lot) {
  p.Forme.DechiffrerOctets(p.Dechiffre, lot.Iterations.data(), lot.Chiffre.Faites, lot.Dechiffre);
}

// The encoder back at the start of the lot where the decoder stopped, then
// through the iterations it ran before, up to and including the one that
// stopped the decoder; returns that one.
const TOctetEnSuspens& Rejouer(const TPasses& p, TLot& lot) {
  Sauvegarde(p, lot, TSens::Rendre);
  const uint32_t k = lot.Dechiffre.Faites;
  TAvancementOctets avancement;
  p.Forme.ChiffrerOctets(p.Chiffre, p.Generateur, p.Numeros, p.Comptes,
                         Decaler(p.Source, lot.Debut), k + 1, lot.Iterations.data(), avancement);
  return lot.Iterations[k];
}

// Where the loop ended: the lots that both passes finished, taken in order.
struct TIssue {
  uint32_t Faites = 0;
  TArretOctets Arret = TArretOctets::Aucun;
  TLot* Lot = nullptr;  // the lot where the decoder stopped

  // Takes the next lot; false when the loop ends there.
  bool Prendre(TLot& lot, const TBoucleOctets::TApresLot& apresLot) {
    Faites = lot.Debut + lot.Dechiffre.Faites;
    if (apresLot) apresLot(lot.Dechiffre.Faites);
    if (lot.Dechiffre.Arret != TArretOctets::Aucun) {
      Arret = lot.Dechiffre.Arret;
      Lot = &lot;
      return false;
    }
    Arret = lot.Chiffre.Arret;
    return Arret == TArretOctets::Aucun;
  }
};

// The lots of a loop: one when the passes run one after the other.
constexpr uint32_t kLots = 8;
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

// A count of lots that one thread raises and the other waits on. The waiter
// names the count it waits for, and is woken only once it is reached (or
// once the count ends), so that the two threads wake each other about once
// every kLots / 2 lots rather than at every lot.
class TCompte {
 public:
  static constexpr uint32_t kFin = 1u << 31;  // no more lots: the count is final

  uint32_t Lire() const { return Valeur.load(std::memory_order_acquire) & ~kFin; }

  // Raiser.
  void Publier(uint32_t n) {
    Valeur.store(n, std::memory_order_seq_cst);
    if (n >= Cible.load(std::memory_order_seq_cst)) Valeur.notify_one();
  }
  // Either thread: the count is final.
  void Finir() {
    Valeur.fetch_or(kFin, std::memory_order_seq_cst);
    Valeur.notify_one();
  }
  // Waiter: returns the count once it is at least cible or final.
  uint32_t Attendre(uint32_t cible) {
    Cible.store(cible, std::memory_order_seq_cst);
    uint32_t v = Valeur.load(std::memory_order_seq_cst);
    while (v < cible) {  // a final count (kFin) is above any cible
      Valeur.wait(v, std::memory_order_seq_cst);
      v = Valeur.load(std::memory_order_seq_cst);
    }
    Cible.store(kFin, std::memory_order_relaxed);
    return v & ~kFin;
  }

 private:
  std::atomic<uint32_t> Valeur{0};
  std::atomic<uint32_t> Cible{kFin};
};

// The decoder's pass on a thread of its own, up to kLots lots behind the
// encoder's, through two counts: the lots the encoder handed over, and the
// lots the decoder finished (final when it stops).
class TDeuxFils {
 public:
  TDeuxFils(const TPasses& p, uint32_t taille, TLots& lots) : Passes(p), Lots(lots) {
    for (auto& lot : Lots) lot = std::make_unique<TLot>(taille);
    Decodeur = TFilSecret([this] { Decoder(); });
  }
  // Also after an error: the decoder leaves after its lot, and is joined.
  ~TDeuxFils() {
    Abandon.store(true, std::memory_order_relaxed);
    Remis.Finir();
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
      uint32_t finis = Finis.Lire();
      if (remis - finis == kLots) finis = Finis.Attendre(remis - kLots / 2);
      prendre(finis);
      if (!suite) break;
      TLot& lot = *Lots[remis % kLots];
      Chiffrer(Passes, lot, k, std::min(taille, n - k));
      k += lot.Chiffre.Faites;
      Remis.Publier(++remis);
      if (lot.Chiffre.Arret != TArretOctets::Aucun) break;
    }
    Remis.Finir();
    if (suite) prendre(Finis.Attendre(remis));
    return issue;
  }

 private:
  void Decoder() {
    for (uint32_t c = 0;; ++c) {
      if (Remis.Lire() == c && Remis.Attendre(c + kLots / 2) == c) break;
      if (Abandon.load(std::memory_order_relaxed)) break;
      TLot& lot = *Lots[c % kLots];
      Dechiffrer(Passes, lot);
      Finis.Publier(c + 1);
      if (lot.Dechiffre.Arret != TArretOctets::Aucun) break;
    }
    Finis.Finir();
  }

  const TPasses& Passes;
  TLots& Lots;
  TCompte Remis;
  TCompte Finis;
  std::atomic<bool> Abandon{false};
  TFilSecret Decodeur;  // last: started once the rest is built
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
    suspens.Clair = source.Sorte == TSorteSource::Tiree ? Hasard(256) : source.Premier;
    TBlocChiffre bloc;
    bloc.reserve(4);
    chiffre.ChiffrerOctet(suspens.Clair, bloc);
    suspens.Emis = static_cast<uint8_t>(bloc.size());
    for (uint8_t k = 0; k < 4; ++k) suspens.Fenetre[k] = k < suspens.Emis ? bloc[k] : Hasard(256);
    return 0;
  }
  // Both passes in the encoder's form.
  const TFormeNoyau& forme = chiffre.Forme();
  const TPasses passes{forme,
                       GenerateurCommun(),
                       chiffre.EtatNoyau(forme.Parcours),
                       dechiffre.EtatNoyau(forme.Parcours),
                       chiffre.Numeros,
                       chiffre.Comptes.data(),
                       source};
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
  if (issue.Arret == TArretOctets::ControleChiffre) chiffre.SignalerGrilleInvalide();
  if (issue.Lot != nullptr) {  // the decoder stopped
    suspens = Rejouer(passes, *issue.Lot);
    if (issue.Arret == TArretOctets::ControleDechiffre) dechiffre.SignalerGrilleInvalide();
  }
  return issue.Faites;
}

}  // namespace rzq
