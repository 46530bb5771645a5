/*
 * Builds one statistics row, and on request a control row, from a single pass over a plain input.
 * Mesurer prepares the encoder, the observers and the sink, then the stream runs through them and
 * the cipher bytes are counted as they arrive instead of being stored. Blocks reach their counter
 * in one of two ways: from the observer for random input, or cut by length in the sink for a fixed
 * method. The figures are computed once the stream has ended, since they need the final counts,
 * and Tests turns a filled row into named p-values.
 */
#include "RZQMesureStats.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <streambuf>

#include "RZQChiffre.h"
#include "RZQMethodes.h"
#include "RZQSortieDirecte.h"
#include "RZQTools.h"

namespace rzq::stats {

namespace {

// The cipher stream of a row, into the statistics as it comes; cut into
// blocks of one length when every block has it.
class TSortieMesure : public TSortieDirecte {
 public:
  // A non-null blocs needs a longueur from 1 to 4: Couper advances by it, and Entame holds four
  // bytes.
  TSortieMesure(TCompteurFlux& compteur, TCompteurBlocs* blocs, std::size_t longueur)
      : Compteur(compteur), Blocs(blocs), Longueur(longueur) {}
  ~TSortieMesure() override { Effacer(Entame.data(), Entame.size()); }
  std::uint64_t Ecrits() const { return Ecrits_; }

 protected:
  // Returns n in full, so Ecrire's check for a short write passes.
  std::streamsize xsputn(const char* octets, std::streamsize n) override {
    const auto* o = reinterpret_cast<const std::uint8_t*>(octets);
    const auto taille = static_cast<std::size_t>(n);
    Compteur.Ajouter(o, taille);
    if (Blocs != nullptr) Couper(o, taille);
    Ecrits_ += static_cast<std::uint64_t>(n);
    return n;
  }

 private:
  // Pieces need not end on a block boundary, so the tail of one waits in Entame for the next. With
  // Longueur 3, a piece of 4 bytes gives one block and keeps 1 byte; a following piece of 5
  // completes that block with 2 bytes and gives another with the last 3. An incomplete block at
  // the very end is not counted.
  void Couper(const std::uint8_t* o, std::size_t n) {
    std::size_t i = 0;
    while (Entames > 0 && i < n) {  // a block begun in the piece before
      Entame[Entames++] = o[i++];
      if (Entames == Longueur) {
        Blocs->Ajouter(Entame.data(), Longueur);
        Entames = 0;
      }
    }
    // If the piece was too short to finish the waiting block, i already equals n and both loops
    // below do nothing.
    for (; i + Longueur <= n; i += Longueur) Blocs->Ajouter(o + i, Longueur);
    for (; i < n; ++i) Entame[Entames++] = o[i];
  }

  TCompteurFlux& Compteur;
  TCompteurBlocs* Blocs;
  std::size_t Longueur;
  std::array<std::uint8_t, 4> Entame{};  // cipher bytes: wiped when the row ends
  std::size_t Entames = 0;
  std::uint64_t Ecrits_ = 0;
};

// The figures of a stream from its counts, into the row.
void Remplir(TLigneStats& ligne, const TCompteurFlux& compteur) {
  // Frequences comes first because the entropy, the chi-square and the byte serial test are all
  // computed from it.
  ligne.Frequences = compteur.Frequences();
  ligne.EntropieBits = Entropie(ligne.Frequences);
  ligne.KhiDeux = KhiDeuxUniforme(ligne.Frequences);
  ligne.CorrelationSerielle = compteur.CorrelationSerielle();
  ligne.PCorrelation = PCorrelationSerielle(ligne.CorrelationSerielle, compteur.Octets());
  const TCompteurBits& bits = compteur.Bits();
  ligne.PMonobit = PMonobit(bits.Uns(), bits.Bits());
  ligne.PSuites = PSuites(bits.Uns(), bits.Bits(), bits.Suites());
  ligne.VoisinsEgaux = compteur.VoisinsEgaux();
  for (int l = kMotsMin; l <= kMotsMax; ++l) {
    ligne.MotsRepetes[static_cast<std::size_t>(l - kMotsMin)] = compteur.MotsRepetes(l);
  }
  // The pairs are taken once and serve both the byte and the bit serial tests.
  const TPaires paires = compteur.PairesCycliques();
  ligne.SerieOctets = SerieOctets(paires, ligne.Frequences);
  ligne.SeriesBits = SeriesBits(paires);
  double plusPetite = 1;
  for (const TSerie& s : ligne.SeriesBits) plusPetite = std::min({plusPetite, s.P1, s.P2});
  // Bonferroni bound: the smallest p-value times the number of p-values, two per entry, capped at
  // 1. With three entries and a smallest value of 0.01 the result is 0.06.
  ligne.PSeriesBits =
      std::min(1.0, plusPetite * 2.0 * static_cast<double>(ligne.SeriesBits.size()));
}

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

// What the row counts of the blocks: pairs of plain and cipher nibbles (the
// independence table) and the blocks themselves, where they are known.
struct TObservationBlocs {
  TTableContingence Paires{};
  TCompteurBlocs Blocs;
};

// The observer of each plain byte's block: the row's own counts of the random
// input, then the caller's (demande.BlocVu), or nothing.
TBlocVu ObserverBlocs(const TDemandeStats& demande, bool independance, TObservationBlocs& o) {
  TBlocVu vu;
  if (demande.Entree == TEntree::Aleatoire) {
    // o is captured by reference, so it must outlive the observer; Mesurer declares both in the
    // same scope, o first.
    vu = [&o, independance](std::uint8_t clair, const TBlocChiffre& bloc) {
      // The table pairs the high nibble of the plain byte with the high nibble of the block's
      // first byte: plain 0x61 with first byte 0xC4 adds one to cell [6][12].
      if (independance) ++o.Paires[clair >> 4][bloc[0] >> 4];
      o.Blocs.Ajouter(bloc.data(), bloc.size());
    };
  }
  if (demande.BlocVu) {  // the caller hears of every block too, after the row's counts
    // The row's observer is moved into the new one before vu is overwritten. It is empty for input
    // that is not random, hence the test before the call.
    vu = [interne = std::move(vu), &externe = demande.BlocVu](std::uint8_t clair,
                                                             const TBlocChiffre& bloc) {
      if (interne) interne(clair, bloc);
      externe(clair, bloc);
    };
  }
  return vu;
}

// The control row's encoder and counter, fed the row's plain bytes.
struct TTemoin {
  explicit TTemoin(const TCleControle& cle) : Controle(cle) {}
  TClairsVus Clairs() {
    // The lambda keeps a pointer to this object, so the TTemoin must stay alive and in place while
    // the stream runs.
    return [this](const std::uint8_t* octets, std::size_t n) {
      Compteur.Ajouter(Controle.Chiffrer(octets, n), n);
    };
  }
  TChiffreControle Controle;
  TCompteurFlux Compteur;
};

// The row's plain bytes through the encoder into sortie, or as they are for
// raw bytes; returns their number.
std::uint64_t ChiffrerOuCopier(const TDemandeStats& demande, TRZQChiffre* chiffre,
                               TSortieMesure& sortie, TSuivi* suivi, const TBlocVu& vu,
                               const TClairsVus& clairs) {
  // The encoder is null for raw bytes, so this branch must return before *chiffre is used below.
  if (demande.Brut) {
    if (demande.Entree != TEntree::Fichier) {
      throw std::invalid_argument("MesurerStats: raw bytes come from a stream");
    }
    return CopierBrut(*demande.Fichier, sortie);
  }
  TEntreeClaire entree{demande.Entree, std::nullopt, demande.Fichier};
  // A file keeps an empty bound and is read to its end; demande.Octets limits made input only.
  if (demande.Entree != TEntree::Fichier) entree.Octets = demande.Octets;
  return ChiffrerEntree(*chiffre, entree, sortie, suivi, vu, clairs);
}

TMesureStats Mesurer(const TDemandeStats& demande, const TCleControle* cle, TSuivi* suivi) {
  if (demande.Entree == TEntree::Fichier && demande.Fichier == nullptr) {
    throw std::invalid_argument("MesurerStats: no file stream");
  }
  TMesureStats mesure;
  TLigneStats& ligne = mesure.Chiffre;
  ligne.Demande = demande;
  // Raw bytes are measured as they are: no encoder (whose grid would draw).
  const std::unique_ptr<TRZQChiffre> chiffre =
      demande.Brut ? nullptr : TRZQChiffre::PourMethode(demande.Methode);

  const bool aleatoire = demande.Entree == TEntree::Aleatoire;
  // Below this threshold the row's Independance stays empty, and Tests leaves out independence_p.
  const bool independance = aleatoire && demande.Octets >= kOctetsIndependance;
  // Raw bytes have no blocks.
  const bool blocsConnus = !demande.Brut && (aleatoire || demande.Methode != 0);
  TObservationBlocs observation;
  const TBlocVu vu = ObserverBlocs(demande, independance, observation);
  TCompteurFlux compteur;
  // Fixed methods are numbered from 1, so method m has its length at index m - 1; method 0 has no
  // single length.
  const std::size_t longueur =
      demande.Methode != 0 ? methodes::kLongueurs[static_cast<std::size_t>(demande.Methode - 1)]
                           : 0;
  // For random input the observer already counts the blocks, so the sink gets no block counter;
  // otherwise a fixed method would have its blocks counted twice.
  TSortieMesure sortie(compteur, blocsConnus && !aleatoire ? &observation.Blocs : nullptr,
                       longueur);
  const std::unique_ptr<TTemoin> temoin = cle ? std::make_unique<TTemoin>(*cle) : nullptr;

  ligne.OctetsClairs = ChiffrerOuCopier(demande, chiffre.get(), sortie, suivi, vu,
                                        temoin ? temoin->Clairs() : TClairsVus{});
  ligne.OctetsChiffres = sortie.Ecrits();
  // Checked before Remplir, so no figure is computed from an empty stream.
  if (ligne.OctetsClairs == 0) {
    throw Exception("L'entrée est vide : il n'y a aucun octet à chiffrer ni à mesurer");
  }

  if (chiffre) ligne.ComptesMethodes = chiffre->ComptesMethodes();
  for (std::size_t m = 0; m < ligne.ComptesMethodes.size(); ++m) {
    // Gathers the counts by block length, with index 0 for two bytes: methods of length 3 all add
    // to Blocs[1].
    ligne.Blocs[methodes::kLongueurs[m] - 2] += ligne.ComptesMethodes[m];
  }
  Remplir(ligne, compteur);
  if (independance) ligne.Independance = KhiDeuxIndependance(observation.Paires);
  if (blocsConnus) {
    ligne.PairesBloc = observation.Blocs.PairesEgales();
    ligne.BlocsRepetes = observation.Blocs.Repetitions();
  }

  // The control saw the same plain bytes during the same pass. Its block and independence figures
  // stay empty, so its list of tests can be shorter than the cipher row's.
  if (temoin) {
    TLigneStats& controle = mesure.Controle;
    controle.Demande = demande;
    controle.Controle = true;
    controle.OctetsClairs = ligne.OctetsClairs;
    controle.OctetsChiffres = temoin->Compteur.Octets();
    Remplir(controle, temoin->Compteur);
  }
  return mesure;
}

}  // namespace

// Fills only what the counters can tell: the request, the byte totals and the method counts keep
// their defaults.
TLigneStats LigneDuFlux(const TCompteurFlux& compteur, const TCompteurBlocs* blocs) {
  TLigneStats ligne;
  Remplir(ligne, compteur);
  if (blocs != nullptr) {
    ligne.PairesBloc = blocs->PairesEgales();
    ligne.BlocsRepetes = blocs->Repetitions();
  }
  return ligne;
}

// Methods are numbered from 1. Once there are plain bytes, m = 0 or an m past the last method
// makes at() throw std::out_of_range; with no plain bytes the share is 0 whatever m is.
double TLigneStats::PartMethode(int m) const {
  return OctetsClairs > 0
             ? static_cast<double>(ComptesMethodes.at(static_cast<std::size_t>(m - 1))) /
                   static_cast<double>(OctetsClairs)
             : 0.0;
}

// False for the p-values of counts, which take discrete steps, and for bit_serial_p, which is a
// capped bound over several tests. The names must match those in Tests: an unknown name counts as
// uniform, so a new counting test has to be added here too.
bool PUniforme(std::string_view cle) {
  for (const std::string_view comptage : {"adjacent_equal_p", "block_equal_p", "block_repeat_p",
                                          "word_repeat_2_p", "word_repeat_3_p", "word_repeat_4_p",
                                          "bit_serial_p"}) {
    if (cle == comptage) return false;
  }
  return true;
}

// The order matters: TComptesEvaluation keeps rows in the order they first came and refuses to
// merge slices whose orders disagree. Optional tests are left out rather than given a placeholder
// value.
std::vector<TResultatTest> Tests(const TLigneStats& ligne) {
  std::vector<TResultatTest> tests = {{"chi_square_p", ligne.KhiDeux.P, 'K'},
                                      {"monobit_p", ligne.PMonobit, 'M'},
                                      {"runs_p", ligne.PSuites, 'S'}};
  if (ligne.Independance) tests.push_back({"independence_p", ligne.Independance->P, 'I'});
  tests.push_back({"serial_correlation_p", ligne.PCorrelation, 'C'});
  tests.push_back({"adjacent_equal_p", PComptage(ligne.VoisinsEgaux), 'V'});
  if (ligne.PairesBloc) tests.push_back({"block_equal_p", PComptage(*ligne.PairesBloc), 'E'});
  if (ligne.BlocsRepetes) tests.push_back({"block_repeat_p", PComptage(*ligne.BlocsRepetes), 'R'});
  // Both arrays run parallel to MotsRepetes, whose index 0 is length kMotsMin; a wider range of
  // word lengths needs more entries here.
  const char* mots[] = {"word_repeat_2_p", "word_repeat_3_p", "word_repeat_4_p"};
  const char lettres[] = {'2', '3', '4'};
  for (std::size_t l = 0; l < ligne.MotsRepetes.size(); ++l) {
    tests.push_back({mots[l], PComptage(ligne.MotsRepetes[l]), lettres[l]});
  }
  tests.push_back({"byte_serial_p1", ligne.SerieOctets.P1, 'O'});
  tests.push_back({"byte_serial_p2", ligne.SerieOctets.P2, 'o'});
  tests.push_back({"bit_serial_p", ligne.PSeriesBits, 'B'});
  return tests;
}

// A null key means no control encoder is made, and the empty control row is dropped.
TLigneStats MesurerStats(const TDemandeStats& demande, TSuivi* suivi) {
  return Mesurer(demande, nullptr, suivi).Chiffre;
}

TMesureStats MesurerAvecControle(const TDemandeStats& demande, const TCleControle& cle,
                                 TSuivi* suivi) {
  return Mesurer(demande, &cle, suivi);
}

}  // namespace rzq::stats
