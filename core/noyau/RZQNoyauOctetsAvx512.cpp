// The byte-test kernel's vector form (RZQNoyauOctets.h), for processors with
// AVX-512 VBMI: the encoder's and the decoder's cells and indexes stay in
// registers (RZQVecteur512.h) across all the iterations of a call, each
// evolved by its own composed walks and exchange table, and checked there in
// secure mode; the draws come from the generator's batch reader, in the order
// of an iteration's draws.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "RZQFormesOctets.h"
#include "RZQMethodes.h"
#include "RZQReconnaissance.h"
#include "RZQVecteur512.h"

namespace rzq::formes {

namespace {

// The exact check of a grid in registers: cells[index[v]] == v for every v,
// which holds exactly when the cells are a permutation and the index is its
// inverse (RZQControle.h).
[[RZQ_VBMI_INLINE]] inline bool Sain(const TGrilleRegistres& g) {
  __mmask64 ecart = 0;
  for (int k = 0; k < 4; ++k) {
    const __m512i attendu = _mm512_loadu_si512(kIdentite.data() + 64 * k);
    ecart |= _mm512_cmpneq_epi8_mask(Lire(g.Cellules, g.Index.T[k]), attendu);
  }
  return ecart == 0;
}

// Outputs of the generator's next batch computed per iteration: about what
// an iteration draws (3.2 for the encoder, 1 for the fill bytes on average,
// and the plain byte's draw of a drawn source).
constexpr int kPasParIteration = 5;

template <bool SecuriseChiffre, bool SecuriseDechiffre>
[[RZQ_VBMI_INLINE]] inline void TesterOctets(const TEtatNoyau& ce, const uint8_t* numeros,
                                             uint64_t* comptes, const TEtatNoyau& de,
                                             TSourceOctets source, uint32_t n,
                                             TAvancementOctets& avancement) {
  const uint8_t* const echangeC = ce.Echange;
  const TParcoursCompose* const parcoursC = ce.Parcours;
  const uint8_t* const echangeD = de.Echange;
  const TParcoursCompose* const parcoursD = de.Parcours;
  uint8_t methode[methodes::kNombre];
  std::memcpy(methode, numeros, sizeof methode);
  TIARand& generateur = GenerateurCommun();
  TIARand::TLecteurLots lecteur(generateur);
  TTirageLot tirage{lecteur};
  TGrilleRegistres gc{Charger(ce.Grille), Charger(ce.Index)};
  TGrilleRegistres gd{Charger(de.Grille), Charger(de.Index)};
  const bool tiree = source.Sorte == ESourceOctets::Tiree;
  const uint8_t pas = source.Sorte == ESourceOctets::Croissante;
  uint8_t suivant = source.Premier;
  uint32_t faites = 0;
  EArretOctets arret = EArretOctets::Aucun;
  TOctetEnSuspens suspens{};
  for (; faites < n; ++faites) {
    const uint8_t clair = tiree ? tirage(256) : suivant;
    suivant = static_cast<uint8_t>(suivant + pas);

    // The encoder. Its block feeds the decoder's recognition and the checks,
    // never the next iteration's evolution, so the method is run with a
    // branch, cheaper here than every method computed side by side.
    const uint8_t numero = methode[tirage(methodes::kNombre)];
    const __m512i cellule = Lire(gc.Index, _mm512_set1_epi8(static_cast<char>(clair)));
    const auto p = static_cast<uint8_t>(_mm512_cvtsi512_si32(cellule));
    const TBlocCellules bloc = methodes::Methode(tirage, numero, p >> 4, p & 15);
    const uint32_t octets = Lire4(gc.Cellules, bloc.Cellules);
    ++comptes[numero];
    Evoluer(gc, echangeC, parcoursC, clair, cellule);
    if constexpr (SecuriseChiffre) {
      if (!Sain(gc)) [[unlikely]] {
        arret = EArretOctets::ControleChiffre;
        break;
      }
    }

    // The window: the block's bytes, then one drawn byte for each byte past
    // it, without a branch while the batch holds two outputs.
    const unsigned emis = bloc.Longueur;
    const auto garde = static_cast<uint32_t>(0xFFFFFFFFull >> (32 - 8 * emis));
    uint32_t fenetre;
    if (lecteur.Disponibles() >= 2) [[likely]] {
      const uint64_t tires = (lecteur.Apercu(0) & 0xFFu) | (lecteur.Apercu(1) & 0xFFu) << 8;
      fenetre = (octets & garde) | static_cast<uint32_t>(tires << (8 * emis));
      lecteur.Sauter(static_cast<int>(4 - emis));
    } else {
      fenetre = octets & garde;
      for (unsigned k = emis; k < 4; ++k) fenetre |= uint32_t{tirage(256)} << (8 * k);
    }

    // The decoder, on its own state. Its recognition, like the encoder's
    // block, lies off the chain from one evolution to the next: the chain of
    // tests with their branches (Reconnaitre) costs less than all of them.
    const __m512i celluleD = Lire(gd.Index, _mm512_set1_epi8(static_cast<char>(clair)));
    const uint32_t cellules = Lire4(gd.Index, fenetre);
    TFenetre c;
    for (int k = 0; k < 4; ++k) {
      const auto v = static_cast<uint8_t>(cellules >> (8 * k));
      c[k] = {static_cast<uint8_t>(v >> 4), static_cast<uint8_t>(v & 15)};
    }
    uint8_t ligne = 0, colonne = 0;
    const uint8_t longueur = reconnaissance::Reconnaitre(c, ligne, colonne);
    const __m512i q = _mm512_set1_epi8(static_cast<char>(ligne << 4 | colonne));
    const auto octet = static_cast<uint8_t>(_mm512_cvtsi512_si32(Lire(gd.Cellules, q)));
    if ((longueur == 0) | (octet != clair) | (longueur != emis)) [[unlikely]] {
      arret = EArretOctets::Fenetre;
      suspens.Clair = clair;
      suspens.Emis = static_cast<uint8_t>(emis);
      std::memcpy(suspens.Fenetre, &fenetre, 4);
      break;
    }
    // The decoder read the plain byte at q: its evolution uses the byte and
    // its cell as found from the plain byte, which are the same values, so
    // that it need not wait for the recognition.
    Evoluer(gd, echangeD, parcoursD, clair, celluleD);
    if constexpr (SecuriseDechiffre) {
      if (!Sain(gd)) [[unlikely]] {
        arret = EArretOctets::ControleDechiffre;
        break;
      }
    }
    for (int k = 0; k < kPasParIteration; ++k) lecteur.Avancer();
  }
  lecteur.Rendre(generateur);
  Stocker(gc.Cellules, ce.Grille);
  Stocker(gc.Index, ce.Index);
  Stocker(gd.Cellules, de.Grille);
  Stocker(gd.Index, de.Index);
  avancement.Faites = faites;
  avancement.Arret = arret;
  avancement.Suspens = suspens;
}

}  // namespace

// One loop without a call for each pair of secure modes.
[[RZQ_VBMI, gnu::flatten]] void TesterOctetsLotAvx512(const TEtatNoyau& chiffre,
                                                      const uint8_t* numeros, uint64_t* comptes,
                                                      const TEtatNoyau& dechiffre,
                                                      TSourceOctets source, uint32_t n,
                                                      TAvancementOctets& avancement) {
  if (chiffre.Securise) {
    if (dechiffre.Securise) {
      TesterOctets<true, true>(chiffre, numeros, comptes, dechiffre, source, n, avancement);
    } else {
      TesterOctets<true, false>(chiffre, numeros, comptes, dechiffre, source, n, avancement);
    }
  } else if (dechiffre.Securise) {
    TesterOctets<false, true>(chiffre, numeros, comptes, dechiffre, source, n, avancement);
  } else {
    TesterOctets<false, false>(chiffre, numeros, comptes, dechiffre, source, n, avancement);
  }
}

}  // namespace rzq::formes

#endif
