#include "RZQFileTestRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "AllerRetour.h"
#include "FichierTeste.h"
#include "RZQSortieDirecte.h"
#include "RZQTamponSecret.h"
#include "RZQTools.h"
#include "TexteOctets.h"

namespace rzq {

namespace {

// The decoded stream: each piece the decoder writes is compared at once with
// the same number of bytes of the comparison's read of the file, and counted
// in the progress. A difference is remembered, not raised: the run decides
// once it knows that the file kept its bytes. Decoder's thread only.
class TComparaison : public TSortieDirecte {
 public:
  TComparaison(TPasseFichier& relecture, const std::string& nom, TProgression* progression)
      : Relecture(relecture), Nom(nom), Progression(progression), Octets(kMorceau) {}

  bool Identique() const { return Egaux; }

  // Reads what the decoded stream left of the file, to its end or its bound, so
  // that this pass's digest covers the whole file: a longer file differs.
  void Terminer() {
    while (Lire(kMorceau) > 0) Egaux = false;
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize reste = n; reste > 0;) {
      const std::streamsize demande = std::min(reste, kMorceau);
      const std::streamsize lus = Lire(demande);
      if (lus != demande || std::memcmp(s, Octets.data(), static_cast<std::size_t>(demande)) != 0) {
        Egaux = false;
      }
      s += demande;
      reste -= demande;
    }
    return n;
  }

 private:
  static constexpr std::streamsize kMorceau = std::streamsize{1} << 16;

  // Reads up to n bytes of the file: a read error is raised at once, so that
  // the run stops there.
  std::streamsize Lire(std::streamsize n) {
    Relecture.Flux.read(Octets.data(), n);
    const std::streamsize lus = Relecture.Flux.gcount();
    VerifierLecture(Relecture.Tampon, Nom);
    if (Progression != nullptr && lus > 0) Progression->Avancer(static_cast<std::uint64_t>(lus));
    return lus;
  }

  TPasseFichier& Relecture;
  const std::string& Nom;
  TProgression* Progression;
  TTamponFlux Octets;  // the file's bytes: wiped when released
  bool Egaux = true;
};

struct TFluxDecode {
  TFluxDecode(TPasseFichier& relecture, const std::string& nom, TProgression* progression)
      : Comparaison(relecture, nom, progression) {}
  TComparaison Comparaison;
  std::ostream Flux{&Comparaison};
};

constexpr const char* kMomentChangement = "entre le chiffrement et la comparaison";

// The objects of one run; the caller owns them and cleans up. The cipher
// stream lives in the round trip, which releases it (wiped) as it returns.
struct TObjetsRun {
  std::unique_ptr<TFichierTeste> Fichier;
  std::unique_ptr<TFluxDecode> FluxDecode;
  std::unique_ptr<TRZQChiffre> Encodeur;
  std::unique_ptr<TRZQDechiffre> Decodeur;

  // Releases the encoder, the decoder, the decoded stream and the file, in
  // this order.
  void Liberer() {
    Encodeur.reset();
    Decodeur.reset();
    FluxDecode.reset();
    Fichier.reset();
  }
  ~TObjetsRun() { Liberer(); }
};

bool Derouler(TObjetsRun& o, const std::string& nom, const TTrace& trace, const TEtapesRun& etapes,
              TProgression* progression) {
  o.Fichier = OuvrirFichierTeste(nom, kPourquoiFichierOrdinaire);
  if (progression != nullptr) progression->AjouterTotal(o.Fichier->Taille);
  etapes.TEST_FichierOuvert(*o.Fichier);
  o.FluxDecode = std::make_unique<TFluxDecode>(o.Fichier->Relecture, nom, progression);
  o.Encodeur = std::make_unique<TRZQChiffre>();
  o.Decodeur = std::make_unique<TRZQDechiffre>();

  trace(kLigneChiffrement);
  o.Decodeur->Copier(*o.Encodeur);
  trace(kLigneDechiffrement);
  trace(kLigneComparaison);
  const TTamponFichier& lecture = o.Fichier->Lecture.Tampon;
  const TTamponFichier& relecture = o.Fichier->Relecture.Tampon;
  ChiffrerDechiffrer(*o.Encodeur, *o.Decodeur, o.Fichier->Lecture.Flux, o.FluxDecode->Flux,
                     progression,
                     {.Capacite = kCapaciteFluxChiffre,
                      .SiDecodeurEchoue = TSiDecodeurEchoue::ArreterEncodeur,
                      .CompterOctetsDecodes = false,
                      .FinChiffrement = [&] {
                        VerifierLecture(lecture, nom);
                        // Told at once: the comparison need not run on.
                        VerifierInchange(*o.Fichier, nom, lecture.OctetsLus(), o.Fichier->Taille,
                                         kMomentChangement);
                      }});
  o.FluxDecode->Comparaison.Terminer();
  // The decoded stream can only be judged against the bytes that were
  // encrypted, and those against the file as it was opened: a file that
  // changed in between says nothing of the cipher. A file cut short or
  // extended before either pass reached the change shows the same bytes to
  // both: only its count and its state tell.
  if (relecture.OctetsLus() != lecture.OctetsLus() ||
      relecture.Empreinte() != lecture.Empreinte()) {
    SignalerChangement(nom, kMomentChangement);
  }
  VerifierInchange(*o.Fichier, nom, relecture.OctetsLus(), o.Fichier->Taille, kMomentChangement);
  const bool identique = o.FluxDecode->Comparaison.Identique();
  trace("\n" + std::string(identique ? kVerdictOK : kVerdictEchec));
  return identique;
}

}  // namespace

bool TesterFichier(const std::string& nomFichier, const TTrace& trace, const TEtapesRun& etapes,
                   TProgression* progression) {
  trace(kLigneInitialisation);
  Separateur(trace);
  if (etapes.AvantDebut) etapes.AvantDebut();
  const TChronometre chrono;
  if (progression != nullptr) progression->Commencer(0);

  TObjetsRun objets;
  return ExecuterPuisCloturer(
      [&] {
        try {
          if (progression != nullptr) progression->VerifierArret();
          return Derouler(objets, nomFichier, trace, etapes, progression);
        } catch (const std::bad_alloc&) {
          throw Exception("Mémoire insuffisante pour les flux du test");
        }
      },
      [&] {
        LigneLiberation(trace, chrono);
        objets.Liberer();
        if (etapes.ApresLiberation) etapes.ApresLiberation();
      },
      [&] { trace(EInterruption::kMessage); });
}

}  // namespace rzq
