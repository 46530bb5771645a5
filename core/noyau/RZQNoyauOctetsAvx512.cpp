// The byte-test kernel's vector form (RZQNoyauOctets.h), for processors with
// AVX-512 VBMI: each pass keeps its grid's cells and index in registers
// (RZQVecteur512.h) across all the iterations of a call, evolved by its own
// composed walks and exchange table, and checked there in secure mode; the
// encoder's draws come from the generator's batch reader, in the order of an
// iteration's draws.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "RZQFormesOctets.h"
#include "RZQMethodes.h"
#include "RZQReconnaissance.h"
#include "RZQVecteur512.h"

namespace rzq::formes {

namespace {

// Outputs of the generator's next batch computed per iteration of the
// encoder's pass: about what an iteration draws (3.2 for the method, 1 for
// the fill bytes on average, and the plain byte's draw of a drawn source).
constexpr int kPasParIteration = 5;

template <bool Securise>
[[RZQ_VBMI_INLINE]] inline void ChiffrerOctets(const TEtatNoyau& ce, const uint8_t* numeros,
                                               uint64_t* comptes, TSourceOctets source, uint32_t n,
                                               TOctetEnSuspens* __restrict iterations,
                                               TAvancementOctets& avancement) {
  const uint8_t* const echange = ce.Echange;
  const TParcoursCompose* const parcours = ce.Parcours;
  uint8_t methode[methodes::kNombre];
  std::memcpy(methode, numeros, sizeof methode);
  TIARand& generateur = GenerateurCommun();
  TIARand::TLecteurLots lecteur(generateur);
  TTirageLot tirage{lecteur};
  TGrilleRegistres g{Charger(ce.Grille), Charger(ce.Index)};
  const bool tiree = source.Sorte == ESourceOctets::Tiree;
  const uint8_t pas = source.Sorte == ESourceOctets::Croissante;
  uint8_t suivant = source.Premier;
  uint32_t faites = 0;
  EArretOctets arret = EArretOctets::Aucun;
  for (; faites < n; ++faites) {
    const uint8_t clair = tiree ? tirage(256) : suivant;
    suivant = static_cast<uint8_t>(suivant + pas);

    const uint8_t numero = methode[tirage(methodes::kNombre)];
    const __m512i cellule = Lire(g.Index, _mm512_set1_epi8(static_cast<char>(clair)));
    const auto p = static_cast<uint8_t>(_mm512_cvtsi512_si32(cellule));
    const TBlocCellules bloc = methodes::MethodeSansSaut(lecteur, numero, p);
    const uint32_t octets = Lire4(g.Cellules, bloc.Cellules);
    ++comptes[numero];
    Evoluer(g, echange, parcours, clair, cellule);
    if constexpr (Securise) {
      if (!Sain(g)) [[unlikely]] {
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
    TOctetEnSuspens& s = iterations[faites];
    s.Clair = clair;
    s.Emis = static_cast<uint8_t>(emis);
    std::memcpy(s.Fenetre, &fenetre, 4);
    lecteur.Avancer(kPasParIteration);
  }
  lecteur.Rendre(generateur);
  Stocker(g.Cellules, ce.Grille);
  Stocker(g.Index, ce.Index);
  avancement.Faites = faites;
  avancement.Arret = arret;
}

template <bool Securise>
[[RZQ_VBMI_INLINE]] inline void DechiffrerOctets(const TEtatNoyau& de,
                                                 const TOctetEnSuspens* __restrict iterations,
                                                 uint32_t n, TAvancementOctets& avancement) {
  const uint8_t* const echange = de.Echange;
  const TParcoursCompose* const parcours = de.Parcours;
  TGrilleRegistres g{Charger(de.Grille), Charger(de.Index)};
  uint32_t faites = 0;
  EArretOctets arret = EArretOctets::Aucun;
  for (; faites < n; ++faites) {
    const TOctetEnSuspens& s = iterations[faites];
    const uint8_t clair = s.Clair;
    uint32_t fenetre;
    std::memcpy(&fenetre, s.Fenetre, 4);
    // The recognition lies off the chain from one evolution to the next.
    const __m512i cellule = Lire(g.Index, _mm512_set1_epi8(static_cast<char>(clair)));
    const uint32_t cellules = Lire4(g.Index, fenetre);
    unsigned trouvee;
    const uint8_t longueur = reconnaissance::ReconnaitreCellules(
        cellules & 0xFF, cellules >> 8 & 0xFF, cellules >> 16 & 0xFF, cellules >> 24, trouvee);
    const __m512i q = _mm512_set1_epi8(static_cast<char>(trouvee));
    const auto octet = static_cast<uint8_t>(_mm512_cvtsi512_si32(Lire(g.Cellules, q)));
    if ((longueur == 0) | (octet != clair) | (longueur != s.Emis)) [[unlikely]] {
      arret = EArretOctets::Fenetre;
      break;
    }
    // The decoder read the plain byte at q: its evolution uses the byte and
    // its cell as found from the plain byte, which are the same values, so
    // that it need not wait for the recognition.
    Evoluer(g, echange, parcours, clair, cellule);
    if constexpr (Securise) {
      if (!Sain(g)) [[unlikely]] {
        arret = EArretOctets::ControleDechiffre;
        break;
      }
    }
  }
  Stocker(g.Cellules, de.Grille);
  Stocker(g.Index, de.Index);
  avancement.Faites = faites;
  avancement.Arret = arret;
}

// One loop without a call for each secure mode.
[[RZQ_VBMI, gnu::flatten, gnu::noinline]] void ChiffrerOctetsVecteur(
    const TEtatNoyau& chiffre, const uint8_t* numeros, uint64_t* comptes, TSourceOctets source,
    uint32_t n, TOctetEnSuspens* iterations, TAvancementOctets& avancement) {
  if (chiffre.Securise) {
    ChiffrerOctets<true>(chiffre, numeros, comptes, source, n, iterations, avancement);
  } else {
    ChiffrerOctets<false>(chiffre, numeros, comptes, source, n, iterations, avancement);
  }
}

[[RZQ_VBMI, gnu::flatten, gnu::noinline]] void DechiffrerOctetsVecteur(
    const TEtatNoyau& dechiffre, const TOctetEnSuspens* iterations, uint32_t n,
    TAvancementOctets& avancement) {
  if (dechiffre.Securise) {
    DechiffrerOctets<true>(dechiffre, iterations, n, avancement);
  } else {
    DechiffrerOctets<false>(dechiffre, iterations, n, avancement);
  }
}

}  // namespace

// Each pass wipes what its loop left in the registers and on the stack.
void ChiffrerOctetsLotAvx512(const TEtatNoyau& chiffre, const uint8_t* numeros, uint64_t* comptes,
                             TSourceOctets source, uint32_t n, TOctetEnSuspens* iterations,
                             TAvancementOctets& avancement) {
  ChiffrerOctetsVecteur(chiffre, numeros, comptes, source, n, iterations, avancement);
  EffacerTraces();
}

void DechiffrerOctetsLotAvx512(const TEtatNoyau& dechiffre, const TOctetEnSuspens* iterations,
                               uint32_t n, TAvancementOctets& avancement) {
  DechiffrerOctetsVecteur(dechiffre, iterations, n, avancement);
  EffacerTraces();
}

}  // namespace rzq::formes

#endif
