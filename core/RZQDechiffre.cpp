#include "RZQDechiffre.h"

#include <algorithm>
#include <cstring>

#include "RZQTamponSecret.h"

namespace rzq {

namespace {

constexpr std::size_t kTailleLot = 64 * 1024;  // cipher bytes read per call

inline uint8_t Suivant(uint8_t x, uint8_t pas) {
  return static_cast<uint8_t>((x + pas) & 15);
}

}  // namespace

bool TRZQDechiffre::EstMethode1(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  ligne = c[0].Ligne;
  colonne = c[1].Colonne;
  return c[0].Ligne != c[1].Ligne && c[0].Colonne != c[1].Colonne;
}

bool TRZQDechiffre::EstMethode3(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  const auto [r0, c0] = c[0];
  const auto [r1, c1] = c[1];
  if (r0 == r1) {
    ligne = r0;
    colonne = c1 == Suivant(c0, 2) ? Suivant(c0, 1) : Suivant(c1, 1);
  } else {
    ligne = r1 == Suivant(r0, 2) ? Suivant(r0, 1) : Suivant(r1, 1);
    colonne = c0;
  }
  return (r0 == r1 && Distance(c0, c1) == 2) || (c0 == c1 && Distance(r0, r1) == 2);
}

bool TRZQDechiffre::EstMethode5(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  const auto [r0, c0] = c[0];
  const auto [r1, c1] = c[1];
  const auto [r2, c2] = c[2];
  ligne = r0;
  colonne = c0;
  return (r0 == r1 && r0 == r2 && Distance(c0, c1) == 1 && Distance(c1, c2) == 1) ||
         (c0 == c1 && c0 == c2 && Distance(r0, r1) == 1 && Distance(r1, r2) == 1);
}

bool TRZQDechiffre::EstMethode2(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  const auto [r0, c0] = c[0];
  const auto [r1, c1] = c[1];
  const auto [r2, c2] = c[2];
  const auto [r3, c3] = c[3];
  const bool a = r0 == r1 && c2 == c3 && Distance(c0, c1) == 1 && Distance(r2, r3) == 1;
  const bool b = c0 == c1 && r2 == r3 && Distance(r0, r1) == 1 && Distance(c2, c3) == 1;
  if (r0 == r1) {
    ligne = r0;
    colonne = c2;
  } else {
    ligne = r2;
    colonne = c0;
  }
  return (a || b) && c0 != c2 && r0 != r2;
}

bool TRZQDechiffre::EstMethode4(const TFenetre& c, uint8_t& ligne, uint8_t& colonne) {
  uint8_t mr, mc;
  const uint8_t sr = EstimerCentre(c, 0, mr);
  const uint8_t sc = EstimerCentre(c, 1, mc);
  if (c[0].Ligne == c[1].Ligne) {
    ligne = c[0].Ligne;
    colonne = mc;
  } else {
    ligne = mr;
    colonne = c[0].Colonne;
  }
  return (sr == 0 && sc == 4) || (sc == 0 && sr == 4);
}

uint8_t TRZQDechiffre::EstimerCentre(const TFenetre& c, uint8_t axe, uint8_t& centre) {
  uint8_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = axe == 0 ? c[i].Ligne : c[i].Colonne;
  unsigned s = 0, sousDouze = 0;
  for (const uint8_t x : v) {
    s += x;
    sousDouze += x < 12;
  }
  const auto [bas, haut] = std::minmax({v[0], v[1], v[2], v[3]});
  if (bas <= 1 && haut >= 14) s += 16 * sousDouze;  // the values straddle the edge
  centre = static_cast<uint8_t>((s / 4) % 16);

  uint8_t e[4];
  for (int i = 0; i < 4; ++i) e[i] = Distance(centre, v[i]);
  uint8_t premier = 0, second = 0;
  int position = -1;
  for (int i = 0; i < 4; ++i) {
    if (e[i] > premier) {
      premier = e[i];
      position = i;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (i != position && e[i] > second) second = e[i];
  }
  return static_cast<uint8_t>(premier + second);
}

// Flattened: the recognisers and the look-ups are inlined into this hot path.
[[gnu::flatten]] uint8_t TRZQDechiffre::Reconnaitre(const uint8_t fenetre[4],
                                                    uint8_t& clair) const {
  const TFenetre c = {Coordonnees(fenetre[0]), Coordonnees(fenetre[1]), Coordonnees(fenetre[2]),
                      Coordonnees(fenetre[3])};
  uint8_t ligne, colonne;
  uint8_t n;
  if (EstMethode1(c, ligne, colonne)) {
    n = 2;
  } else if (EstMethode3(c, ligne, colonne)) {
    n = 2;
  } else if (EstMethode5(c, ligne, colonne)) {
    n = 3;
  } else if (EstMethode2(c, ligne, colonne)) {
    n = 4;
  } else if (EstMethode4(c, ligne, colonne)) {
    n = 4;
  } else {
    return 0;
  }
  clair = Case(ligne, colonne);
  return n;
}

uint8_t TRZQDechiffre::DechiffrerBloc(std::span<const uint8_t> bloc, uint8_t& longueur) {
  if (bloc.size() > 4) throw Exception(kMessageLongueurIncorrecte);
  uint8_t fenetre[4] = {};
  std::copy(bloc.begin(), bloc.end(), fenetre);
  uint8_t clair;
  const uint8_t n = Reconnaitre(fenetre, clair);
  if (n == 0) throw Exception(kMessagePhasePerdue);
  // A block longer than the bytes given: its byte would come from the zero fill.
  if (n > bloc.size()) throw Exception(kMessageFluxTronque);
  longueur = n;
  Evoluer(clair);
  return clair;
}

void TRZQDechiffre::DechiffrerFlux(std::istream& source, std::ostream& destination, TSuivi* suivi) {
  std::streambuf& entree = *source.rdbuf();
  std::streambuf& sortie = *destination.rdbuf();
  TTamponSecret chiffre(kTailleLot);
  TTamponSecret clair(kTailleLot);
  std::size_t debut = 0, fin = 0;  // cipher bytes read and not yet used
  std::size_t decodes = 0;         // plain bytes not yet written
  bool finDuFlux = false;

  auto ecrire = [&] {
    const auto n = static_cast<std::streamsize>(decodes);
    decodes = 0;
    if (sortie.sputn(reinterpret_cast<const char*>(clair.data()), n) != n) {
      throw Exception("Écriture impossible dans le flux déchiffré");
    }
    return static_cast<std::uint64_t>(n);
  };

  try {
    for (;;) {
      std::size_t disponibles = fin - debut;
      if (disponibles < 4 && !finDuFlux) {
        // Keep the unused bytes at the front and read the rest in bulk.
        std::memmove(chiffre.data(), chiffre.data() + debut, disponibles);
        debut = 0;
        fin = disponibles;
        const std::streamsize lus = entree.sgetn(reinterpret_cast<char*>(chiffre.data() + fin),
                                                 static_cast<std::streamsize>(kTailleLot - fin));
        if (lus <= 0) {
          finDuFlux = true;
        } else {
          fin += static_cast<std::size_t>(lus);
        }
        continue;
      }
      if (disponibles == 0) break;

      // The window: the next four bytes, filled up with zeros at the end.
      uint8_t fenetre[4] = {};
      if (disponibles >= 4) {
        std::memcpy(fenetre, chiffre.data() + debut, 4);  // a fixed size: no call
      } else {
        std::memcpy(fenetre, chiffre.data() + debut, disponibles);
      }
      uint8_t octet;
      const uint8_t longueur = Reconnaitre(fenetre, octet);
      // Fewer than four bytes left, and no block fits them or the block that
      // fits is longer: the stream is cut inside its last block, or ends with
      // bytes of no block. No byte is invented from the zero fill.
      if (longueur == 0 || longueur > disponibles) {
        throw Exception(disponibles < 4 ? kMessageFluxTronque : kMessagePhasePerdue);
      }
      Evoluer(octet);
      debut += longueur;
      clair[decodes++] = octet;
      if (decodes == kTailleLot) {
        const std::uint64_t n = ecrire();
        if (suivi != nullptr) suivi->Avancer(n);
      }
    }
    const std::uint64_t n = ecrire();
    if (suivi != nullptr) suivi->Avancer(n);
  } catch (...) {
    ecrire();  // every byte decoded before the error stays written
    throw;
  }
}

}  // namespace rzq
