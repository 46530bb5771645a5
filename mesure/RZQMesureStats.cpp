#include "RZQMesureStats.h"

#include <memory>
#include <stdexcept>
#include <streambuf>

#include "RZQChiffre.h"
#include "RZQMethodes.h"
#include "RZQSortieDirecte.h"
#include "RZQTools.h"

namespace rzq::stats {

namespace {

// The cipher stream of a row, into the statistics as it comes.
class TSortieMesure : public TSortieDirecte {
 public:
  explicit TSortieMesure(TCompteurFlux& compteur) : Compteur(compteur) {}
  std::uint64_t Ecrits() const { return Ecrits_; }

 protected:
  std::streamsize xsputn(const char* octets, std::streamsize n) override {
    Compteur.Ajouter(reinterpret_cast<const std::uint8_t*>(octets), static_cast<std::size_t>(n));
    Ecrits_ += static_cast<std::uint64_t>(n);
    return n;
  }

 private:
  TCompteurFlux& Compteur;
  std::uint64_t Ecrits_ = 0;
};

// The stream's bytes to sortie as they are; returns their number.
std::uint64_t CopierBrut(std::istream& flux, std::streambuf& sortie) {
  std::array<char, 4096> morceau;
  std::uint64_t copies = 0;
  for (;;) {
    const std::streamsize n = flux.rdbuf()->sgetn(morceau.data(), morceau.size());
    if (n <= 0) break;
    sortie.sputn(morceau.data(), n);
    copies += static_cast<std::uint64_t>(n);
  }
  Effacer(morceau.data(), morceau.size());
  return copies;
}

}  // namespace

double TLigneStats::PartMethode(int m) const {
  return OctetsClairs > 0
             ? static_cast<double>(ComptesMethodes.at(static_cast<std::size_t>(m - 1))) /
                   static_cast<double>(OctetsClairs)
             : 0.0;
}

std::vector<TResultatTest> Tests(const TLigneStats& ligne) {
  std::vector<TResultatTest> tests = {
      {"chi_square_p", ligne.KhiDeux.P}, {"monobit_p", ligne.PMonobit}, {"runs_p", ligne.PSuites}};
  if (ligne.Independance) tests.push_back({"independence_p", ligne.Independance->P});
  return tests;
}

TLigneStats MesurerStats(const TDemandeStats& demande, TSuivi* suivi) {
  if (demande.Entree == TEntree::Fichier && demande.Fichier == nullptr) {
    throw std::invalid_argument("MesurerStats: no file stream");
  }
  TLigneStats ligne;
  ligne.Demande = demande;
  const std::unique_ptr<TRZQChiffre> chiffre = TRZQChiffre::PourMethode(demande.Methode);

  const bool independance =
      demande.Entree == TEntree::Aleatoire && demande.Octets >= kOctetsIndependance;
  TTableContingence paires{};
  TBlocVu vu;
  if (independance) {
    vu = [&paires](std::uint8_t clair, const TBlocChiffre& bloc) {
      ++paires[clair >> 4][bloc[0] >> 4];
    };
  }
  TCompteurFlux compteur;
  TSortieMesure sortie(compteur);
  TEntreeClaire entree{demande.Entree, std::nullopt, demande.Fichier};
  if (demande.Entree != TEntree::Fichier) entree.Octets = demande.Octets;
  if (demande.Brut) {
    if (demande.Entree != TEntree::Fichier) {
      throw std::invalid_argument("MesurerStats: raw bytes come from a stream");
    }
    ligne.OctetsClairs = CopierBrut(*demande.Fichier, sortie);
  } else {
    ligne.OctetsClairs = ChiffrerEntree(*chiffre, entree, sortie, suivi, vu);
  }
  ligne.OctetsChiffres = sortie.Ecrits();
  if (ligne.OctetsClairs == 0) {
    throw Exception("L'entrée est vide : il n'y a aucun octet à chiffrer ni à mesurer");
  }

  ligne.ComptesMethodes = chiffre->ComptesMethodes();
  for (std::size_t m = 0; m < ligne.ComptesMethodes.size(); ++m) {
    ligne.Blocs[methodes::kLongueurs[m] - 2] += ligne.ComptesMethodes[m];
  }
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
