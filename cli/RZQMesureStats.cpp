/*
 * Encrypts an input one byte at a time and measures the cipher stream that results. Each pass of
 * the loop takes a piece of plain bytes, gathers its variable-length cipher blocks in one buffer
 * and hands that to a counter which lives across pieces. The statistics are derived from the
 * totals once the input has run out, so memory use does not grow with its length.
 */
#include "RZQMesureStats.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "RZQChiffre.h"
#include "RZQTamponSecret.h"
#include "RZQTools.h"

namespace rzq::stats {

namespace {

constexpr std::size_t kMorceau = 64 * 1024;  // plain bytes per piece

// Fills the piece with the next plain bytes of a made input; returns how many.
// The random input's bytes are drawn later, one before each encryption.
std::size_t Remplir(const TDemandeStats& demande, std::uint64_t faits, char* clair) {
  if (demande.Entree == TEntree::Fichier) {
    // Octets is not consulted for a file: the loop ends when the stream delivers nothing more.
    return static_cast<std::size_t>(
        demande.Fichier->rdbuf()->sgetn(clair, static_cast<std::streamsize>(kMorceau)));
  }
  // For 100000 bytes the pieces are 65536, then 34464, then 0, which ends the loop.
  const auto n =
      static_cast<std::size_t>(std::min<std::uint64_t>(kMorceau, demande.Octets - faits));
  if (demande.Entree == TEntree::A) {
    std::fill_n(clair, n, 'a');
  } else if (demande.Entree == TEntree::Croissante) {
    // The sequence starts at 1 and wraps: offset 254 gives 255, offset 255 gives 0.
    for (std::size_t i = 0; i < n; ++i) clair[i] = static_cast<char>((faits + i + 1) & 0xFF);
  }
  return n;
}

}  // namespace

double TLigneStats::PartMethode(int m) const {
  // Methods count from 1, the table from 0; at() throws on a number outside it.
  return OctetsClairs > 0
             ? static_cast<double>(ComptesMethodes.at(static_cast<std::size_t>(m - 1))) /
                   static_cast<double>(OctetsClairs)
             : 0.0;
}

TLigneStats MesurerStats(const TDemandeStats& demande, TSuivi* suivi) {
  if (demande.Entree == TEntree::Fichier && demande.Fichier == nullptr) {
    throw std::invalid_argument("MesurerStats: no file stream");
  }
  TLigneStats ligne;
  ligne.Demande = demande;
  const std::unique_ptr<TRZQChiffre> chiffre = TRZQChiffre::PourMethode(demande.Methode);

  // Secret buffers: wiped when they go, however the row ends.
  TTamponFlux clair(kMorceau);
  // Sized for the worst case, four cipher bytes for every plain byte.
  TVecteurSecret<std::uint8_t> chiffres(4 * kMorceau);
  TBlocChiffre bloc;
  bloc.reserve(4);
  // Declared after bloc, so it is destroyed first, while the bytes still exist.
  const TALaSortie effacer([&] { Effacer(bloc.data(), bloc.size()); });

  const bool aleatoire = demande.Entree == TEntree::Aleatoire;
  const bool independance = aleatoire && demande.Octets >= kOctetsIndependance;
  TTableContingence paires{};
  TCompteurFlux compteur;
  for (;;) {
    const std::size_t n = Remplir(demande, ligne.OctetsClairs, clair.data());
    if (n == 0) break;
    std::size_t ecrits = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (aleatoire) clair[i] = static_cast<char>(Hasard(256));
      const auto octet = static_cast<std::uint8_t>(clair[i]);
      chiffre->ChiffrerOctet(octet, bloc);
      const std::size_t longueur = bloc.size();  // 2, 3 or 4
      ++ligne.Blocs[longueur - 2];
      // Crosses the high four bits of the plain byte and of the block's first byte: 0x5A giving
      // 0xC3 counts in paires[5][12].
      if (independance) ++paires[octet >> 4][bloc[0] >> 4];
      std::copy_n(bloc.data(), longueur, chiffres.data() + ecrits);
      ecrits += longueur;
    }
    compteur.Ajouter(chiffres.data(), ecrits);
    ligne.OctetsClairs += n;
    ligne.OctetsChiffres += ecrits;
    if (suivi != nullptr) suivi->Avancer(n);
  }
  // Also reached when a made input asks for zero bytes.
  if (ligne.OctetsClairs == 0) {
    throw Exception("L'entrée est vide : il n'y a aucun octet à chiffrer ni à mesurer");
  }

  ligne.ComptesMethodes = chiffre->ComptesMethodes();
  ligne.Frequences = compteur.Frequences();
  ligne.EntropieBits = Entropie(ligne.Frequences);
  ligne.KhiDeux = KhiDeuxUniforme(ligne.Frequences);
  ligne.CorrelationSerielle = compteur.CorrelationSerielle();
  const TCompteurBits& bits = compteur.Bits();
  ligne.PMonobit = PMonobit(bits.Uns(), bits.Bits());
  ligne.PSuites = PSuites(bits.Uns(), bits.Bits(), bits.Suites());
  if (independance) ligne.Independance = KhiDeuxIndependance(paires);
  return ligne;
}

}  // namespace rzq::stats
