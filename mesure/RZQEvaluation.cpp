/*
 * Measures cipher methods under numbered keys and adds up the results. MesurerCle derives a key
 * from the plan's seed and a number, then has a TMesureMethode per method build the test sequences
 * (made inputs, sparse and dense blocks, XOR of two cipher streams, XOR of plain and cipher) and
 * keep their p-values and avalanche curves. TComptesEvaluation folds these measures, or another
 * object's counts, into totals and refuses a key number counted twice. Juger and Moyenne turn the
 * totals into verdicts and mean curves. The common generator is seeded again before each
 * encryption, so a result does not hang on what ran before it.
 */
#include "RZQEvaluation.h"

#include <algorithm>
#include <bit>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <istream>
#include <memory>
#include <stdexcept>

#include "RZQChiffre.h"
#include "RZQControle.h"
#include "RZQFluxEntree.h"
#include "RZQTamponFixe.h"
#include "RZQTamponSecret.h"
#include "RZQTools.h"

namespace rzq::stats {

namespace {

// Each step can be undone modulo 2^64 (an addition, xorshifts, odd multipliers), so two different
// inputs cannot give the same output.
std::uint64_t Melanger(std::uint64_t x) {  // splitmix64's finaliser
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Bytes read from memory.
TTamponFixe SourceMemoire(const std::uint8_t* octets, std::size_t n) {
  TTamponFixe source;
  source.Lire(octets, n);
  return source;
}

// Every 128-bit block with no one, then one, then two ones (bits from the most
// significant of each byte); haute: the complements.
TTamponSecret TexteDensite(bool haute) {
  constexpr int kBits = 128;
  TTamponSecret texte;
  // 1 + 128 + 8128 = 8257 blocks, 132112 bytes. This must match the number of calls to poser
  // below, which advances through the buffer without checking its end.
  texte.resize((1 + kBits + kBits * (kBits - 1) / 2) * 16);
  std::size_t bloc = 0;
  // Writes the next block with bits i and j set, -1 standing for no bit. Bit 0 is the top bit of
  // byte 0: poser(9, 127) sets byte 1 to 0x40 and byte 15 to 0x01.
  const auto poser = [&](int i, int j) {
    std::uint8_t* b = texte.data() + 16 * bloc++;
    std::fill_n(b, 16, std::uint8_t{0});
    for (const int k : {i, j}) {
      if (k >= 0) b[k / 8] |= static_cast<std::uint8_t>(0x80 >> (k % 8));
    }
    if (haute) {
      for (int k = 0; k < 16; ++k) b[k] = static_cast<std::uint8_t>(~b[k]);
    }
  };
  poser(-1, -1);
  for (int i = 0; i < kBits; ++i) poser(i, -1);
  for (int i = 0; i < kBits; ++i) {
    // Starting at i + 1 takes each pair once and never the same bit twice, which would repeat a
    // one-bit block.
    for (int j = i + 1; j < kBits; ++j) poser(i, j);
  }
  return texte;
}

// One key's measure of one method.
class TMesureMethode {
 public:
  // controle: the made inputs' control rows are measured with this method's.
  TMesureMethode(const TPlanEvaluation& plan, std::uint32_t cle, int methode, bool controle,
                 TSuivi* suivi, TMesureCle& mesure)
      : Plan(plan),
        Cle(cle),
        Methode(methode),
        Controle(controle ? TCleControle::DeGraine(cle) : nullptr),
        Suivi(suivi),
        Mesure(mesure) {}

  // Correlation has to come after the loop, whose random row fills XorClair. The order of the
  // steps is also the order of the rows in Mesure.Sequences, and from there that of the totals.
  void Mesurer(std::array<TCourbeCle, 2>& courbes) {
    for (const auto& [type, entree] : {std::pair{TTypeDonnees::A, TEntree::A},
                                       std::pair{TTypeDonnees::Aleatoire, TEntree::Aleatoire},
                                       std::pair{TTypeDonnees::Croissante, TEntree::Croissante}}) {
      // Every row starts from the same generator state, whatever the rows before it drew.
      GenerateurCommun().Ensemencer(Cle);
      TDemandeStats demande{entree, Methode, Plan.Octets, nullptr};
      // The random row's stream gives the correlation sequence as it goes.
      if (entree == TEntree::Aleatoire) demande.BlocVu = TenirCorrelation();
      Garder(type, demande);
    }
    for (const bool haute : {false, true}) {
      const TTamponSecret texte = TexteDensite(haute);
      TTamponFixe source = SourceMemoire(texte.data(), texte.size());
      std::istream flux(&source);
      GenerateurCommun().Ensemencer(Cle);
      Garder(haute ? TTypeDonnees::ForteDensite : TTypeDonnees::FaibleDensite,
             {TEntree::Fichier, Methode, 0, &flux});
    }
    Avalanches(courbes);
    Correlation();
  }

 private:
  // A made input's row, and its control row when this method measures it.
  void Garder(TTypeDonnees type, const TDemandeStats& demande) {
    // Without a control key only the cipher's row is kept. With one, a single call measures both
    // on the same request, and the control's row is filed under kMethodeControle, so that it is
    // counted apart from the method that carried it.
    if (!Controle) {
      Garder(type, Methode, MesurerStats(demande, Suivi));
      return;
    }
    const TMesureStats mesure = MesurerAvecControle(demande, *Controle, Suivi);
    Garder(type, Methode, mesure.Chiffre);
    Garder(type, kMethodeControle, mesure.Controle);
  }

  void Garder(TTypeDonnees type, int methode, const TLigneStats& ligne) {
    TSequenceMesuree sequence{type, methode, {}};
    for (const TResultatTest& t : Tests(ligne)) sequence.Tests.emplace_back(t.Cle, t.P);
    Mesure.Sequences.push_back(std::move(sequence));
  }

  // Tests a sequence that is already derived from cipher streams, hence Brut; it has no control
  // row, even when this method holds the control key.
  void GarderBrut(TTypeDonnees type, const std::uint8_t* octets, std::size_t n) {
    TTamponFixe source = SourceMemoire(octets, n);
    std::istream flux(&source);
    TDemandeStats demande{TEntree::Fichier, Methode, 0, &flux};
    demande.Brut = true;
    Garder(type, Methode, MesurerStats(demande, Suivi));
  }

  // The cipher stream of clair[0, n) under graine into sortie; its length.
  std::size_t Chiffrer(std::uint32_t graine, const std::uint8_t* clair, std::size_t n,
                       TTamponSecret& sortie) {
    // Seeding comes before the cipher is made, so that whatever is drawn from the common generator
    // from here on follows from graine alone. Avalanches relies on it: two calls with one seed
    // differ only through their plain bytes.
    GenerateurCommun().Ensemencer(graine);
    const std::unique_ptr<TRZQChiffre> chiffre = TRZQChiffre::PourMethode(Methode);
    TTamponFixe source = SourceMemoire(clair, n);
    std::istream flux(&source);
    TTamponFixe ecrits;
    ecrits.Ecrire(sortie.data(), sortie.size());
    ChiffrerEntree(*chiffre, {TEntree::Fichier, std::nullopt, &flux}, ecrits, Suivi);
    return ecrits.Ecrits();
  }

  // The XOR of a[debut, n) and b[debut, n) into Xor; its length.
  std::size_t Ou(const TTamponSecret& a, const TTamponSecret& b, std::size_t debut, std::size_t n) {
    // Needs debut <= n, the length being an unsigned difference, and Xor already sized by
    // Avalanches.
    for (std::size_t i = debut; i < n; ++i) Xor[i - debut] = a[i] ^ b[i];
    return n - debut;
  }

  static void Compter(const TTamponSecret& a, std::size_t na, const TTamponSecret& b,
                      std::size_t nb, std::size_t debut, TCourbeCle& courbe) {
    if (AjouterDifferences(a.data(), na, b.data(), nb, debut, courbe) != kDistances) {
      throw std::logic_error("TMesureMethode: a stream too short for the curve");
    }
  }

  // Encrypts one plain text, then again after each single-bit change of the text or of the key,
  // and compares each stream with the first. courbes[0] sums the plain text changes and courbes[1]
  // the key changes; each XOR is also tested as a sequence.
  void Avalanches(std::array<TCourbeCle, 2>& courbes) {
    const auto n = static_cast<std::size_t>(Plan.Octets);
    TTamponSecret clair(n);
    std::uint64_t etat = Melanger(0x52A5'0000'0000'0000ull | Cle);
    for (std::size_t i = 0; i < n; ++i) {
      // One state serves eight bytes, lowest first. The plain text follows from the key alone, so
      // a key's measure can be repeated.
      if (i % 8 == 0) etat = Melanger(etat);
      clair[i] = static_cast<std::uint8_t>(etat >> (8 * (i % 8)));
    }
    TTamponSecret chiffre(4 * n), autre(4 * n);
    Xor.resize(4 * n);
    const std::size_t nc = Chiffrer(Cle, clair.data(), n, chiffre);
    for (const auto& [octet, bit] : kInversionsClair) {
      const auto position = static_cast<std::size_t>(octet);
      // Encrypting only the bytes before the changed one gives the length of their cipher, which
      // is where the changed byte's cipher starts. What comes earlier is the same in both streams
      // and would count as a false lack of diffusion. Only the length is used; autre is
      // overwritten just below.
      const std::size_t debut = position == 0 ? 0 : Chiffrer(Cle, clair.data(), position, autre);
      const auto masque = static_cast<std::uint8_t>(0x80 >> bit);
      clair[position] ^= masque;
      const std::size_t na = Chiffrer(Cle, clair.data(), n, autre);
      // The same XOR puts the bit back, so each change is made alone on the original text.
      clair[position] ^= masque;
      Compter(chiffre, nc, autre, na, debut, courbes[0]);
      // Ou fills Xor while the arguments are evaluated; it does not resize it, so the pointer
      // holds in either order of evaluation.
      GarderBrut(TTypeDonnees::AvalancheClair, Xor.data(),
                 Ou(chiffre, autre, debut, std::min(nc, na)));
    }
    for (const int bit : kBitsCle) {
      // Bit 3, for instance, turns the seed into Cle ^ 8. The comparison starts at 0 because a key
      // change bears on the whole stream.
      const std::size_t na = Chiffrer(Cle ^ (std::uint32_t{1} << bit), clair.data(), n, autre);
      Compter(chiffre, nc, autre, na, 0, courbes[1]);
      GarderBrut(TTypeDonnees::AvalancheCle, Xor.data(), Ou(chiffre, autre, 0, std::min(nc, na)));
    }
  }

  // The random row's blocks, each cipher byte XOR its plain byte, into
  // XorClair as the row encrypts them.
  TBlocVu TenirCorrelation() {
    // Room for four cipher bytes per plain byte, set before the row runs; the callback appends at
    // XorClairs. It captures this object, so it must not be called after the object is gone.
    XorClair.resize(4 * static_cast<std::size_t>(Plan.Octets));
    XorClairs = 0;
    return [this](std::uint8_t octet, const TBlocChiffre& bloc) {
      for (const std::uint8_t b : bloc) XorClair[XorClairs++] = b ^ octet;
    };
  }

  // The sequence that the random row's stream gave (TenirCorrelation).
  void Correlation() { GarderBrut(TTypeDonnees::CorrelationClairChiffre, XorClair.data(), XorClairs); }

  const TPlanEvaluation& Plan;
  const std::uint32_t Cle;
  const int Methode;
  // Null unless this method carries the control rows; derived from the key under test, so the
  // control is repeatable too.
  const std::unique_ptr<TCleControle> Controle;
  TSuivi* const Suivi;
  TMesureCle& Mesure;
  TTamponSecret Xor;
  TTamponSecret XorClair;  // the correlation sequence, filled by the random row
  std::size_t XorClairs = 0;
};

}  // namespace

// Text key of each kind of sequence. With no default case, a compiler can warn of an enumerator
// left out; the empty string answers only a value outside the enumeration.
const char* CleTypeDonnees(TTypeDonnees type) {
  switch (type) {
    case TTypeDonnees::A:
      return "a";
    case TTypeDonnees::Aleatoire:
      return "random";
    case TTypeDonnees::Croissante:
      return "rising";
    case TTypeDonnees::FaibleDensite:
      return "low_density";
    case TTypeDonnees::ForteDensite:
      return "high_density";
    case TTypeDonnees::AvalancheClair:
      return "plain_avalanche";
    case TTypeDonnees::AvalancheCle:
      return "key_avalanche";
    case TTypeDonnees::CorrelationClairChiffre:
      return "plain_cipher_correlation";
  }
  return "";
}

// Depends on the seed and the number only, so keys can be measured in any order or in separate
// runs and merged. The seed is mixed before the XOR: otherwise seed 0 with number 1 and seed 1
// with number 0 would give the same key. Keeping 32 of the 64 bits means two numbers may still
// share a key.
std::uint32_t CleNumero(std::uint32_t graine, std::uint64_t i) {
  return static_cast<std::uint32_t>(Melanger(Melanger(graine) ^ i) >> 32);
}

// Adds to courbe[d] the number of differing bits, 0 to 8, at d bytes past debut: 0xF0 against 0xFF
// adds 4. Returns the distances covered, fewer than kDistances when the shorter stream ends first,
// and 0 when debut is past its end.
int AjouterDifferences(const std::uint8_t* a, std::size_t na, const std::uint8_t* b, std::size_t nb,
                       std::size_t debut, TCourbeCle& courbe) {
  const std::size_t fin = std::min(na, nb);
  int d = 0;
  for (; d < kDistances && debut + static_cast<std::size_t>(d) < fin; ++d) {
    const std::size_t i = debut + static_cast<std::size_t>(d);
    courbe[static_cast<std::size_t>(d)] +=
        static_cast<std::uint32_t>(std::popcount(static_cast<unsigned>(a[i] ^ b[i])));
  }
  return d;
}

TMesureCle MesurerCle(const TPlanEvaluation& plan, std::uint64_t numero, TSuivi* suivi) {
  if (plan.Octets < kOctetsMinEvaluation) throw std::invalid_argument("MesurerCle: too few bytes");
  TMesureCle mesure;
  mesure.Numero = numero;
  mesure.Cle = CleNumero(plan.Graine, numero);
  for (const int m : plan.Methodes) {
    std::array<TCourbeCle, 2> courbes{};
    // The control rows once a key, on the plain bytes of the five methods at
    // random when they are asked (as `rzq stats` has them), else of the first.
    const bool toutes = std::find(plan.Methodes.begin(), plan.Methodes.end(), 0) !=
                        plan.Methodes.end();
    const bool controle = toutes ? m == 0 : m == plan.Methodes.front();
    TMesureMethode(plan, mesure.Cle, m, controle, suivi, mesure).Mesurer(courbes);
    // One entry per method in the plan's order; Ajouter matches curves to methods by this index.
    mesure.Courbes.push_back(courbes);
  }
  return mesure;
}

std::uint64_t TComptesEvaluation::ClesMesurees() const {
  std::uint64_t n = 0;
  for (const auto& [debut, fin] : Plages) n += fin - debut;
  return n;
}

// Keeps Plages as sorted, disjoint half-open ranges, joined where they touch. With [0,5) and
// [8,10) held, adding [5,8) leaves the single range [0,10); adding [3,4) raises, since the range
// before ends at 5. The check precedes any change.
void TComptesEvaluation::AjouterPlage(std::uint64_t debut, std::uint64_t fin) {
  auto apres = std::lower_bound(Plages.begin(), Plages.end(), std::array{debut, fin});
  if ((apres != Plages.end() && (*apres)[0] < fin) ||
      (apres != Plages.begin() && (*std::prev(apres))[1] > debut)) {
    throw Exception("La clé " + std::to_string(debut) + " est comptée deux fois");
  }
  apres = Plages.insert(apres, {debut, fin});
  // The following range is joined first, so that the end handed to the preceding range below
  // already includes it.
  if (std::next(apres) != Plages.end() && (*std::next(apres))[0] == fin) {
    (*apres)[1] = (*std::next(apres))[1];
    Plages.erase(std::next(apres));
  }
  if (apres != Plages.begin() && (*std::prev(apres))[1] == debut) {
    (*std::prev(apres))[1] = (*apres)[1];
    Plages.erase(apres);
  }
}

// Finds a row or creates it at zero; Ordre remembers the order in which rows were first seen.
TComptesTest& TComptesEvaluation::Ligne(const TCleLigne& cle) {
  const auto [it, nouvelle] = Lignes.try_emplace(cle);
  if (nouvelle) Ordre.push_back(cle);
  return it->second;
}

void TComptesEvaluation::Ajouter(const TMesureCle& mesure, const std::vector<int>& methodes) {
  // First, so that a key already counted raises before any total changes.
  AjouterPlage(mesure.Numero, mesure.Numero + 1);
  for (const TSequenceMesuree& s : mesure.Sequences) {
    for (const auto& [test, p] : s.Tests) {
      TComptesTest& c = Ligne({static_cast<int>(s.Type), s.Methode, test});
      ++c.Sequences;
      if (p >= kAlpha) ++c.Reussites;
      ++c.Classes[static_cast<std::size_t>(ClasseP(p))];
    }
  }
  Courbes.resize(methodes.size());
  for (std::size_t m = 0; m < mesure.Courbes.size() && m < Courbes.size(); ++m) {
    for (std::size_t genre = 0; genre < 2; ++genre) {
      TComptesCourbe& c = Courbes[m][genre];
      ++c.Cles;
      for (std::size_t d = 0; d < kDistances; ++d) {
        const std::uint64_t v = mesure.Courbes[m][genre][d];
        c.Somme[d] += v;
        // The sum of squares lets Moyenne work out the spread between keys without keeping each
        // key's curve.
        c.Carres[d] += v * v;
      }
    }
  }
}

// Ranges go in before any count, so an overlap raises with the row and curve totals untouched.
// Curves are matched by index, so both sides must come from the same list of methods.
void TComptesEvaluation::Fusionner(const TComptesEvaluation& autres) {
  for (const auto& [debut, fin] : autres.Plages) AjouterPlage(debut, fin);
  for (const TCleLigne& cle : autres.Ordre) {
    TComptesTest& c = Ligne(cle);
    const TComptesTest& a = autres.Lignes.at(cle);
    c.Sequences += a.Sequences;
    c.Reussites += a.Reussites;
    for (std::size_t i = 0; i < c.Classes.size(); ++i) c.Classes[i] += a.Classes[i];
  }
  Courbes.resize(std::max(Courbes.size(), autres.Courbes.size()));
  for (std::size_t m = 0; m < autres.Courbes.size(); ++m) {
    for (std::size_t genre = 0; genre < 2; ++genre) {
      TComptesCourbe& c = Courbes[m][genre];
      const TComptesCourbe& a = autres.Courbes[m][genre];
      c.Cles += a.Cles;
      for (std::size_t d = 0; d < kDistances; ++d) {
        c.Somme[d] += a.Somme[d];
        c.Carres[d] += a.Carres[d];
      }
    }
  }
}

// Three standard deviations of a binomial proportion around 1 - kAlpha. With a kAlpha of 0.01,
// 1000 sequences give 0.99 ± 0.0094; with 100 the upper bound passes 1 and can no longer be
// exceeded. No sequence gives 0 to 1, which rules nothing out.
TBornesProportion BornesProportion(std::uint64_t sequences) {
  const double attendue = 1.0 - kAlpha;
  if (sequences == 0) return {attendue, 0.0, 1.0};
  const double marge =
      3.0 * std::sqrt(attendue * (1.0 - attendue) / static_cast<double>(sequences));
  return {attendue, attendue - marge, attendue + marge};
}

// With ten classes, 0.37 falls in class 3; p = 1 would give 10 and is brought back to 9, the last.
int ClasseP(double p) {
  return std::clamp(static_cast<int>(std::floor(p * kNbClasses)), 0, kNbClasses - 1);
}

double PUniformite(const std::array<std::uint64_t, kNbClasses>& classes) {
  std::uint64_t m = 0;
  for (const std::uint64_t c : classes) m += c;
  if (m == 0) return 1.0;
  const double attendu = static_cast<double>(m) / kNbClasses;
  double khi2 = 0;
  for (const std::uint64_t c : classes) {
    const double e = static_cast<double>(c) - attendu;
    khi2 += e * e / attendu;
  }
  // The upper tail of the chi-square law with kNbClasses - 1 degrees of freedom: equal classes
  // give 1, and the value falls towards 0 as they grow uneven.
  return boost::math::gamma_q((kNbClasses - 1) / 2.0, khi2 / 2.0);
}

// uniforme says whether the test's p-values are expected to be uniform. If not, too many passes is
// no fault and only the lower bound counts. PUniformite is filled in either way, but judged only
// from kSequencesUniformite sequences on.
TVerdictLigne Juger(const TComptesTest& c, bool uniforme) {
  TVerdictLigne v{};
  v.Bornes = BornesProportion(c.Sequences);
  v.Proportion =
      c.Sequences == 0 ? 1.0 : static_cast<double>(c.Reussites) / static_cast<double>(c.Sequences);
  v.PUniformite = PUniformite(c.Classes);
  v.ProportionHors = c.Sequences > 0 && (v.Proportion < v.Bornes.Basse ||
                                          (uniforme && v.Proportion > v.Bornes.Haute));
  v.UniformiteJugee = uniforme && c.Sequences >= kSequencesUniformite;
  v.UniformiteHors = v.UniformiteJugee && v.PUniformite < kSeuilUniformite;
  return v;
}

// Mean and standard deviation between keys, each divided by bitsParCle because a key's curve sums
// several changes. Two keys with 16 and 24 at one distance and bitsParCle 5 give a mean of 20 / 5
// = 4 and a deviation of 4 / 5 = 0.8.
TCourbeMoyenne Moyenne(const TComptesCourbe& c, int bitsParCle) {
  TCourbeMoyenne courbe;
  if (c.Cles == 0) return courbe;
  const double n = static_cast<double>(c.Cles);
  for (std::size_t d = 0; d < kDistances; ++d) {
    const double moyenne = static_cast<double>(c.Somme[d]) / n;
    const double variance = static_cast<double>(c.Carres[d]) / n - moyenne * moyenne;
    courbe.Moyenne[d] = moyenne / bitsParCle;
    // Rounding can leave a tiny negative variance when the keys agree, and its square root would
    // be NaN.
    courbe.Ecart[d] = std::sqrt(std::max(0.0, variance)) / bitsParCle;
  }
  return courbe;
}

}  // namespace rzq::stats
