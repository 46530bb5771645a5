#include "RZQVitesse.h"

#include <time.h>

#include <chrono>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <vector>

#include "RZQMemoireSecrete.h"
#include "RZQTamponFixe.h"
#include "RZQTamponSecret.h"
#include "RZQTools.h"

namespace rzq {

namespace {

// The time this thread ran on a processor: a measure counts neither a stop of
// the process (Ctrl-Z, SIGSTOP) nor the time other programs took the
// processor from it. The measure runs on this thread alone.
struct THorloge {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<THorloge>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
  }
};

constexpr std::size_t kTailleClair = std::size_t{1} << 20;        // the random plain bytes
constexpr std::size_t kMorceau = 64 * 1024;                       // plain bytes per ChiffrerFlux
constexpr std::size_t kCapaciteChiffre = 4 * kMorceau;            // blocks are at most 4 bytes
constexpr std::size_t kCapaciteDechiffre = kCapaciteChiffre / 2;  // and at least 2

// The cipher bytes of one ChiffrerFlux call, and where its plain bytes start.
struct TMorceauChiffre {
  TTamponFlux Octets = TTamponFlux(kCapaciteChiffre, 0);  // touched now
  std::size_t Longueur = 0;
  std::size_t DebutClair = 0;
};

double Secondes(THorloge::duration d) {
  return std::chrono::duration<double>(d).count();
}

void Signaler(TSuivi* suivi, THorloge::duration d) {
  if (suivi == nullptr) return;
  suivi->Avancer(
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count()));
}

// Where a decoded piece differs from the plain bytes it came from, or nothing.
std::string Comparer(const char* dechiffre, std::size_t n, const char* clair,
                     std::uint64_t dejaDechiffres) {
  if (n != kMorceau) {
    return "le déchiffrement a rendu " + std::to_string(n) + " octets au lieu de " +
           std::to_string(kMorceau);
  }
  if (std::memcmp(dechiffre, clair, n) == 0) return {};
  std::size_t i = 0;
  while (dechiffre[i] == clair[i]) ++i;
  return "le déchiffrement diffère des octets clairs à partir de l'octet n° " +
         std::to_string(dejaDechiffres + i + 1);
}

}  // namespace

double TMesureVitesse::ChiffrementMoS() const {
  return SecondesChiffrement > 0 ? static_cast<double>(OctetsClairs) / SecondesChiffrement / 1e6
                                 : 0.0;
}

double TMesureVitesse::DechiffrementMoS() const {
  return SecondesDechiffrement > 0
             ? static_cast<double>(OctetsDechiffres) / SecondesDechiffrement / 1e6
             : 0.0;
}

double TMesureVitesse::AllerRetourMoS() const {
  const double total = SecondesChiffrement + SecondesDechiffrement;
  return total > 0 ? static_cast<double>(OctetsClairs) / total / 1e6 : 0.0;
}

double TMesureVitesse::OctetsChiffresParOctet() const {
  return OctetsClairs > 0 ? static_cast<double>(OctetsChiffres) / static_cast<double>(OctetsClairs)
                          : 0.0;
}

TMesureVitesse MesurerVitesse(const TDemandeVitesse& demande, TSuivi* suivi) {
  TMesureVitesse mesure;
  mesure.Demande = demande;
  const TFormeNoyau& forme = demande.Forme != nullptr ? *demande.Forme : FormeNoyauEnUsage();
  ExigerDisponible(forme);
  mesure.Forme = &forme;

  const std::unique_ptr<TRZQChiffre> chiffre = TRZQChiffre::PourMethode(demande.Methode);
  const auto dechiffre = std::make_unique<TRZQDechiffre>();
  chiffre->UtiliserForme(forme);
  dechiffre->UtiliserForme(forme);
  chiffre->ModeSecurise = demande.ModeSecurise;
  dechiffre->ModeSecurise = demande.ModeSecurise;
  dechiffre->Copier(*chiffre);
  demande.TEST_EnPhase(*chiffre, *dechiffre);

  // Secret buffers: wiped when they go, however the measure ends.
  TTamponFlux clair(kTailleClair);
  TTamponFlux decode(kCapaciteDechiffre, 0);
  std::vector<TMorceauChiffre> morceaux;  // one round, reused by the next
  for (char& octet : clair) octet = static_cast<char>(Hasard(256));

  TTamponFixe entree;
  TTamponFixe sortie;
  std::istream fluxEntree(&entree);
  std::ostream fluxSortie(&sortie);
  std::size_t position = 0;  // next plain byte, cycling through the buffer
  THorloge::duration chiffrement{};
  THorloge::duration dechiffrement{};
  auto figer = [&] {
    mesure.SecondesChiffrement = Secondes(chiffrement);
    mesure.SecondesDechiffrement = Secondes(dechiffrement);
  };
  const auto but = std::chrono::duration<double>(demande.Secondes);

  while (chiffrement < but) {
    // Encrypt one round.
    std::size_t n = 0;
    for (; chiffrement < but && (n == 0 || n * kMorceau < demande.OctetsParTour); ++n) {
      if (n == morceaux.size()) morceaux.emplace_back();
      TMorceauChiffre& morceau = morceaux[n];
      entree.Lire(clair.data() + position, kMorceau);
      sortie.Ecrire(morceau.Octets.data(), kCapaciteChiffre);
      const auto debut = THorloge::now();
      chiffre->ChiffrerFlux(fluxEntree, fluxSortie);
      const auto duree = THorloge::now() - debut;
      chiffrement += duree;
      morceau.Longueur = sortie.Ecrits();
      morceau.DebutClair = position;
      mesure.OctetsClairs += kMorceau;
      mesure.OctetsChiffres += morceau.Longueur;
      position = (position + kMorceau) % kTailleClair;
      Signaler(suivi, duree);
    }

    // Decrypt it, each piece compared once its clock has stopped.
    for (std::size_t i = 0; i < n; ++i) {
      TMorceauChiffre& morceau = morceaux[i];
      entree.Lire(morceau.Octets.data(), morceau.Longueur);
      sortie.Ecrire(decode.data(), kCapaciteDechiffre);
      const auto debut = THorloge::now();
      try {
        dechiffre->DechiffrerFlux(fluxEntree, fluxSortie);
      } catch (const Exception& e) {
        dechiffrement += THorloge::now() - debut;
        mesure.OctetsDechiffres += sortie.Ecrits();
        mesure.Echec = e.what();
        figer();
        return mesure;
      }
      const auto duree = THorloge::now() - debut;
      dechiffrement += duree;
      mesure.Echec = Comparer(decode.data(), sortie.Ecrits(), clair.data() + morceau.DebutClair,
                              mesure.OctetsDechiffres);
      mesure.OctetsDechiffres += sortie.Ecrits();
      if (!mesure.Echec.empty()) {
        figer();
        return mesure;
      }
      Signaler(suivi, duree);
    }
  }
  figer();
  mesure.RetourIdentique = true;
  return mesure;
}

std::size_t OctetsVerrouillesVitesse() {
  // The round's pieces: one more is taken while fewer than kOctetsParTour
  // plain bytes are held.
  constexpr std::size_t kMorceaux = (kOctetsParTour + kMorceau - 1) / kMorceau;
  return kMorceaux * OctetsVerrouillesPour(kCapaciteChiffre) + OctetsVerrouillesPour(kTailleClair) +
         OctetsVerrouillesPour(kCapaciteDechiffre);
}

}  // namespace rzq
