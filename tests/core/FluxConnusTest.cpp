// Known cipher streams, computed outside this code: every case is encoded and
// compared byte for byte, then decoded back, in every form of the stream
// kernel (a form this processor cannot run is reported as skipped). They pin the order and bounds
// of every draw and the whole per-byte path.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Aides.h"
#include "RZQChiffre.h"
#include "RZQDechiffre.h"

namespace rzq {
namespace {

struct FluxConnu {
  uint32_t graine = 0;
  int methode = 0;  // 0: every method; 1 to 5: that method only
  std::string clair, chiffre;
  int ligne = 0;  // of the Seed line, to name the case
};

std::string DeHexa(const std::string& texte) {
  if (texte == "\"\"") return {};
  std::string octets;
  for (std::size_t i = 0; i + 1 < texte.size(); i += 2) {
    octets += static_cast<char>(std::stoul(texte.substr(i, 2), nullptr, 16));
  }
  return octets;
}

std::string EnHexa(const std::string& octets) {
  static constexpr char kChiffres[] = "0123456789abcdef";
  std::string texte;
  for (const char c : octets) {
    texte += kChiffres[static_cast<uint8_t>(c) >> 4];
    texte += kChiffres[static_cast<uint8_t>(c) & 15];
  }
  return texte;
}

// "Name = value" lines; a case starts at each Seed line.
std::vector<FluxConnu> LireFluxConnus() {
  std::ifstream fichier(RZQ_TEST_DATA "/streams.vec");
  std::vector<FluxConnu> cas;
  std::string ligne;
  for (int numero = 1; std::getline(fichier, ligne); ++numero) {
    if (ligne.empty() || ligne[0] == '#') continue;
    const auto egal = ligne.find(" = ");
    if (egal == std::string::npos) continue;
    const std::string nom = ligne.substr(0, egal), valeur = ligne.substr(egal + 3);
    if (nom == "Seed") {
      cas.push_back({static_cast<uint32_t>(std::stoul(valeur)), 0, {}, {}, numero});
    } else if (cas.empty()) {
      continue;
    } else if (nom == "Method") {
      cas.back().methode = valeur == "all" ? 0 : std::stoi(valeur);
    } else if (nom == "Plain") {
      cas.back().clair = DeHexa(valeur);
    } else if (nom == "Cipher") {
      cas.back().chiffre = DeHexa(valeur);
    }
  }
  return cas;
}

using FluxConnus = test::ParForme;

TEST_P(FluxConnus, EncodeToTheKnownStreamAndDecodeBack) {
  const std::vector<FluxConnu> cas = LireFluxConnus();
  ASSERT_EQ(cas.size(), 90u) << "streams.vec not found or not read whole";
  for (const FluxConnu& c : cas) {
    SCOPED_TRACE("streams.vec line " + std::to_string(c.ligne));
    GenerateurCommun().Ensemencer(c.graine);
    const auto encodeurCas = TRZQChiffre::PourMethode(c.methode);
    TRZQChiffre& encodeur = *encodeurCas;
    TRZQDechiffre decodeur;
    decodeur.Copier(encodeur);

    std::istringstream source(c.clair);
    std::ostringstream chiffre;
    encodeur.ChiffrerFlux(source, chiffre);
    EXPECT_EQ(EnHexa(chiffre.str()), EnHexa(c.chiffre));

    std::istringstream flux(c.chiffre);
    std::ostringstream decode;
    decodeur.DechiffrerFlux(flux, decode);
    EXPECT_EQ(EnHexa(decode.str()), EnHexa(c.clair));
    EXPECT_TRUE(encodeur.EnPhase(decodeur));
  }
}

RZQ_PAR_FORME(FluxConnus);

}  // namespace
}  // namespace rzq
