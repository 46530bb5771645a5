#include "RZQFileTestRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "FichierTeste.h"
#include "FluxMemoire.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"
#include "RZQTamponSecret.h"
#include "RZQTools.h"
#include "TexteOctets.h"

namespace rzq {

namespace {

// Reads what the comparison left of the file, so that the digest of the second
// pass covers the whole file.
void LireJusquALaFin(std::istream& flux) {
  TTamponFlux reste(std::size_t{1} << 18);
  while (flux.read(reste.data(), static_cast<std::streamsize>(reste.size()))) {
  }
}

// Steps 1 to 3 and the verdict; the caller owns the objects and cleans up.
struct TObjetsRun {
  std::unique_ptr<TFichierTeste> Fichier;
  std::unique_ptr<TFluxMemoire> FluxChiffre;
  std::unique_ptr<TFluxMemoire> FluxDecode;
  std::unique_ptr<TRZQChiffre> Encodeur;
  std::unique_ptr<TRZQDechiffre> Decodeur;

  // Releases the encoder, the decoder, the decoded stream, the cipher stream
  // and the file stream, in this order.
  void Liberer() {
    Encodeur.reset();
    Decodeur.reset();
    FluxDecode.reset();
    FluxChiffre.reset();
    Fichier.reset();
  }
  ~TObjetsRun() { Liberer(); }
};

bool Derouler(TObjetsRun& o, const std::string& nom, const TTrace& trace,
              TProgression* progression) {
  o.Fichier = OuvrirFichierTeste(nom, MemoireDisponible());
  if (progression != nullptr) progression->AjouterTotal(3 * o.Fichier->Taille);
  o.FluxChiffre = std::make_unique<TFluxMemoire>();
  o.FluxDecode = std::make_unique<TFluxMemoire>();
  o.Encodeur = std::make_unique<TRZQChiffre>();
  o.Decodeur = std::make_unique<TRZQDechiffre>();

  trace(kLigneChiffrement);
  o.Decodeur->Copier(*o.Encodeur);
  o.Encodeur->ChiffrerFlux(o.Fichier->Flux, *o.FluxChiffre, progression);
  VerifierLecture(*o.Fichier, nom);
  const uint64_t empreinteChiffree = o.Fichier->Tampon.Empreinte();
  const uint64_t octetsChiffres = o.Fichier->Tampon.OctetsLus();

  trace(kLigneDechiffrement);
  o.FluxChiffre->seekg(0);
  o.Decodeur->DechiffrerFlux(*o.FluxChiffre, *o.FluxDecode, progression);

  trace(kLigneComparaison);
  o.Fichier->Flux.clear();  // the end of the first pass set eofbit and failbit
  // A file that cannot be read again from its start (a pipe) would compare as
  // empty and pass for a failed round trip.
  if (!o.Fichier->Flux.seekg(0)) {
    throw Exception(fmt::format("Impossible de relire le fichier « {} » depuis son début",
                                TexteAffichable(nom)));
  }
  o.Fichier->Tampon.NouvellePasse();
  o.FluxDecode->seekg(0);
  const bool identique = ComparerFlux(o.Fichier->Flux, *o.FluxDecode, progression);
  LireJusquALaFin(o.Fichier->Flux);
  VerifierLecture(*o.Fichier, nom);
  // The decoded stream can only be judged against the bytes that were
  // encrypted: a file that changed in between says nothing of the cipher.
  if (o.Fichier->Tampon.OctetsLus() != octetsChiffres ||
      o.Fichier->Tampon.Empreinte() != empreinteChiffree) {
    throw Exception(fmt::format("Le fichier « {} » a changé entre le chiffrement et la comparaison",
                                TexteAffichable(nom)));
  }
  trace("\n" + std::string(identique ? kVerdictOK : kVerdictEchec));
  return identique;
}

}  // namespace

bool ComparerFlux(std::istream& a, std::istream& b, TSuivi* suivi) {
  constexpr std::streamsize kMorceau = std::streamsize{1} << 18;
  TTamponFlux octetsA(kMorceau);
  TTamponFlux octetsB(kMorceau);
  for (;;) {
    a.read(octetsA.data(), kMorceau);
    const std::streamsize na = a.gcount();
    b.read(octetsB.data(), kMorceau);
    const std::streamsize nb = b.gcount();
    // A short read means the end of that stream.
    if (std::memcmp(octetsA.data(), octetsB.data(), static_cast<std::size_t>(std::min(na, nb))) !=
        0)
      return false;
    if (na != nb) return false;
    if (suivi != nullptr) suivi->Avancer(static_cast<uint64_t>(na));
    if (na < kMorceau) return true;
  }
}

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
          return Derouler(objets, nomFichier, trace, progression);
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
