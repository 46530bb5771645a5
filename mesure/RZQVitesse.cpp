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

namespace {

// One measure under way: the pair in phase, the plain bytes, the round's
// cipher pieces and the clocks. Made and used by MesurerVitesse only.
class TBancVitesse {
 public:
  TBancVitesse(const TDemandeVitesse& demande, const TFormeNoyau& forme, TSuivi* suivi)
      : Suivi(suivi),
        Chiffre(TRZQChiffre::PourMethode(demande.Methode)),
        Dechiffre(std::make_unique<TRZQDechiffre>()),
        Clair(kTailleClair),
        Decode(kCapaciteDechiffre, 0),
        But(demande.Secondes),
        ParTour(demande.OctetsParTour) {
    Mesure.Demande = demande;
    Mesure.Forme = &forme;
    Chiffre->UtiliserForme(forme);
    Dechiffre->UtiliserForme(forme);
    Chiffre->ModeSecurise = demande.ModeSecurise;
    Dechiffre->ModeSecurise = demande.ModeSecurise;
    Dechiffre->Copier(*Chiffre);
    demande.TEST_EnPhase(*Chiffre, *Dechiffre);
    for (char& octet : Clair) octet = static_cast<char>(Hasard(256));
  }

  // Rounds until the encryption time asked for is reached, or a round does
  // not come back; then the figures.
  TMesureVitesse Mesurer() {
    while (Chiffrement < But) {
      if (!DechiffrerTour(ChiffrerTour())) break;
    }
    Mesure.RetourIdentique = Mesure.Echec.empty();
    Mesure.SecondesChiffrement = Secondes(Chiffrement);
    Mesure.SecondesDechiffrement = Secondes(Dechiffrement);
    return Mesure;
  }

 private:
  // Encrypts one round, 64 KiB a call, and returns its number of pieces.
  std::size_t ChiffrerTour() {
    std::size_t n = 0;
    for (; Chiffrement < But && (n == 0 || n * kMorceau < ParTour); ++n) {
      if (n == Morceaux.size()) Morceaux.emplace_back();
      TMorceauChiffre& morceau = Morceaux[n];
      Entree.Lire(Clair.data() + Position, kMorceau);
      Sortie.Ecrire(morceau.Octets.data(), kCapaciteChiffre);
      const auto debut = THorloge::now();
      Chiffre->ChiffrerFlux(FluxEntree, FluxSortie);
      const auto duree = THorloge::now() - debut;
      Chiffrement += duree;
      morceau.Longueur = Sortie.Ecrits();
      morceau.DebutClair = Position;
      Mesure.OctetsClairs += kMorceau;
      Mesure.OctetsChiffres += morceau.Longueur;
      Position = (Position + kMorceau) % kTailleClair;
      Signaler(Suivi, duree);
    }
    return n;
  }

  // Decrypts the round's n pieces, each compared once its clock has stopped:
  // false, with Echec said, at the first that does not come back.
  bool DechiffrerTour(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      TMorceauChiffre& morceau = Morceaux[i];
      Entree.Lire(morceau.Octets.data(), morceau.Longueur);
      Sortie.Ecrire(Decode.data(), kCapaciteDechiffre);
      const auto debut = THorloge::now();
      try {
        Dechiffre->DechiffrerFlux(FluxEntree, FluxSortie);
      } catch (const Exception& e) {
        Dechiffrement += THorloge::now() - debut;
        Mesure.OctetsDechiffres += Sortie.Ecrits();
        Mesure.Echec = e.what();
        return false;
      }
      const auto duree = THorloge::now() - debut;
      Dechiffrement += duree;
      Mesure.Echec = Comparer(Decode.data(), Sortie.Ecrits(), Clair.data() + morceau.DebutClair,
                              Mesure.OctetsDechiffres);
      Mesure.OctetsDechiffres += Sortie.Ecrits();
      if (!Mesure.Echec.empty()) return false;
      Signaler(Suivi, duree);
    }
    return true;
  }

  TMesureVitesse Mesure;
  TSuivi* const Suivi;
  const std::unique_ptr<TRZQChiffre> Chiffre;
  const std::unique_ptr<TRZQDechiffre> Dechiffre;
  // Secret buffers: wiped when they go, however the measure ends.
  TTamponFlux Clair;
  TTamponFlux Decode;
  std::vector<TMorceauChiffre> Morceaux;  // one round, reused by the next
  TTamponFixe Entree, Sortie;
  std::istream FluxEntree{&Entree};
  std::ostream FluxSortie{&Sortie};
  std::size_t Position = 0;  // next plain byte, cycling through the buffer
  const std::chrono::duration<double> But;
  const std::uint64_t ParTour;
  THorloge::duration Chiffrement{}, Dechiffrement{};
};

}  // namespace

TMesureVitesse MesurerVitesse(const TDemandeVitesse& demande, TSuivi* suivi) {
  const TFormeNoyau& forme = demande.Forme != nullptr ? *demande.Forme : FormeNoyauEnUsage();
  ExigerDisponible(forme);
  return TBancVitesse(demande, forme, suivi).Mesurer();
}

std::size_t OctetsVerrouillesVitesse() {
  // The round's pieces: one more is taken while fewer than kOctetsParTour
  // plain bytes are held.
  constexpr std::size_t kMorceaux = (kOctetsParTour + kMorceau - 1) / kMorceau;
  return kMorceaux * OctetsVerrouillesPour(kCapaciteChiffre) + OctetsVerrouillesPour(kTailleClair) +
         OctetsVerrouillesPour(kCapaciteDechiffre);
}

}  // namespace rzq
