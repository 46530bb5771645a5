#include "AllerRetour.h"

#include <exception>
#include <mutex>

#include "FluxMemoire.h"
#include "RZQFilSecret.h"
#include "RZQTamponSecret.h"

namespace rzq {

namespace {

// The first failure noted by either thread.
class TPremierEchec {
 public:
  void Noter(std::exception_ptr echec) {
    const std::lock_guard<std::mutex> garde(Verrou);
    if (!Echec) Echec = std::move(echec);
  }
  void Relancer() {
    if (Echec) std::rethrow_exception(Echec);
  }

 private:
  std::mutex Verrou;
  std::exception_ptr Echec;
};

// The encoder's hook between two batches: the stop check only (the units are
// the decoder's, or the caller's).
class TArretEntreLots final : public TSuivi {
 public:
  explicit TArretEntreLots(const TProgression* progression) : Progression(progression) {}
  void Avancer(std::uint64_t) override {
    if (Progression != nullptr) Progression->VerifierArret();
  }

 private:
  const TProgression* Progression;
};

// Reads and drops the rest of the cipher stream, until the encoder closes it
// (returns) or abandons it (EFluxAbandonne). A stop seen while waiting is left
// to the encoder, which still runs and sees it between its own batches.
void Vider(TFluxBorne& chiffre) {
  constexpr std::streamsize kMorceau = std::streamsize{1} << 16;
  TTamponFlux poubelle(kMorceau);  // cipher bytes: wiped when released
  for (;;) {
    try {
      if (chiffre.rdbuf()->sgetn(poubelle.data(), kMorceau) <= 0) return;
    } catch (const EInterruption&) {
    }
  }
}

}  // namespace

void ChiffrerDechiffrer(TRZQChiffre& encodeur, TRZQDechiffre& decodeur, std::istream& source,
                        std::ostream& destination, TProgression* progression,
                        const TAllerRetour& options) {
  TFluxBorne chiffre(options.Capacite, [progression] {
    if (progression != nullptr) progression->VerifierArret();
  });
  const bool poursuivre = options.SiDecodeurEchoue == TSiDecodeurEchoue::PoursuivreEncodeur;
  TPremierEchec premier;
  std::exception_ptr echecEncodeur;  // calling thread only
  // A side that fails ends the exchange for the other, which then leaves
  // through EFluxAbandonne and reports nothing of its own.
  const auto abandonner = [&] {
    premier.Noter(std::current_exception());
    chiffre.Abandonner();
  };
  // The decoder's side. A stop ends the exchange at once, as does any failure
  // when the encoder is to stop with the decoder; else the failure is noted
  // and the rest of the cipher stream drained.
  const auto decoder = [&] {
    try {
      decodeur.DechiffrerFlux(chiffre, destination,
                              options.CompterOctetsDecodes ? progression : nullptr);
    } catch (const EFluxAbandonne&) {
      throw;
    } catch (const EInterruption&) {
      throw;
    } catch (...) {
      if (!poursuivre) throw;
      premier.Noter(std::current_exception());
      Vider(chiffre);
    }
  };
  TFilSecret decodage([&] {  // on a secret stack
    try {
      decoder();
    } catch (const EFluxAbandonne&) {
    } catch (...) {
      abandonner();
    }
  });
  try {
    TArretEntreLots arret(progression);
    encodeur.ChiffrerFlux(source, chiffre, &arret);
    if (options.FinChiffrement) options.FinChiffrement();
    chiffre.Fermer();
  } catch (const EFluxAbandonne&) {
  } catch (...) {
    echecEncodeur = std::current_exception();
    abandonner();
  }
  decodage.join();
  if (poursuivre && echecEncodeur) std::rethrow_exception(echecEncodeur);
  premier.Relancer();
}

}  // namespace rzq
