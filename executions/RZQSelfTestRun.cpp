#include "RZQSelfTestRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string_view>

#include "AllerRetour.h"
#include "FluxMemoire.h"
#include "RZQBoucleOctets.h"
#include "RZQRun.h"
#include "RZQTamponSecret.h"
#include "RZQTools.h"

namespace rzq {

namespace {

// The texts that tell the three byte tests apart.
struct TTextesTest {
  int Numero;
  std::string_view MauvaisOctet;
};

constexpr TTextesTest kTest1{
    1, "Test 1: ECHEC, le caractère \"a\" n'as pas été correctement déchiffré"};
constexpr TTextesTest kTest2{
    2, "Test 2: ECHEC, le dernier caractère n'a pas été correctement déchiffré"};
constexpr TTextesTest kTest3{
    3, "Test 3: ECHEC, le dernier caractère n'a pas été correctement déchiffré"};

// Bytes of Test4's own loops (the draw of the source, the comparison) between
// two stop checks.
constexpr uint32_t kLotOctets = 1 << 16;
// The capacity of the ring between Test4's encoder and decoder, in bytes: the
// blocks of one batch of the encoder (64 KiB of plain bytes, 4 cipher bytes at
// most each). Measured as fast as rings up to 16 times larger, it keeps the
// decoder and its progress within about a batch of the encoder.
constexpr std::size_t kCapaciteFluxTest4 = std::size_t{256} << 10;

// The pattern shared by Test1..Test3: encode the plain byte of each iteration,
// pad its block to a 4-byte window with random bytes, decode the window and
// check the byte and the length used; then check that both are still in phase.
// TBoucleOctets runs the iterations that pass, reporting each lot of them;
// the one it hands back is decoded and judged here, byte by byte.
bool TestOctets(const TTextesTest& textes, uint32_t n, TSourceOctets source, TRZQChiffre& chiffre,
                TRZQDechiffre& dechiffre, const TTrace& trace, TProgression* progression) {
  TBoucleOctets::TApresLot avancer;
  if (progression != nullptr) {
    avancer = [progression](uint32_t faites) { progression->Avancer(faites); };
  }
  for (uint32_t k = 0; k < n;) {
    TOctetEnSuspens suspens;
    k += TBoucleOctets::Executer(chiffre, dechiffre, Decaler(source, k), n - k, suspens, avancer);
    if (k == n) break;
    ++k;
    uint8_t utilises = 0;
    const uint8_t d = dechiffre.DechiffrerBloc(suspens.Fenetre, utilises);
    if (d != suspens.Clair) {
      trace(std::string(textes.MauvaisOctet));
      return false;
    }
    if (utilises != suspens.Emis) {
      trace(
          fmt::format("Test {}: ECHEC, le caractère n'a pas été décodé avec la bonne "
                      "méthode {} octets ont été utilisés au lieu de {}",
                      textes.Numero, int32_t{utilises}, int32_t{suspens.Emis}));
      return false;
    }
    if (avancer) avancer(1);
  }
  if (chiffre.EnPhase(dechiffre)) {
    trace(fmt::format("Test {}: OK, les grilles sont en phase", textes.Numero));
    return true;
  }
  trace(fmt::format("Test {}: ECHEC, les grilles ne sont plus en phase", textes.Numero));
  return false;
}

// Test4's source and decoded streams, released in the order they were created
// whatever way the test ends. A failing stream raises instead of failing
// silently.
struct TFluxTest4 {
  std::unique_ptr<TFluxMemoire> Source = NouveauFlux();
  std::unique_ptr<TFluxMemoire> Dechiffre = NouveauFlux();

  ~TFluxTest4() {
    Source.reset();
    Dechiffre.reset();
  }

  static std::unique_ptr<TFluxMemoire> NouveauFlux() {
    auto flux = std::make_unique<TFluxMemoire>();
    flux->exceptions(std::ios::badbit);
    return flux;
  }
};

}  // namespace

TSeriesAutotest::TSeriesAutotest(TOptionsAutotest options, TTrace trace, TPompe pompe)
    : Options(std::move(options)), Sortie(std::move(trace)), Pompe(std::move(pompe)) {
  if (!Sortie) Sortie = [](const std::string&) {};
}

void TSeriesAutotest::Trace(const std::string& texte) {
  Sortie(texte);
}

void TSeriesAutotest::Separateur() {
  rzq::Separateur(Sortie);
}

void TSeriesAutotest::SeparateurSerie() {
  Trace(std::string(60, '='));
}

void TSeriesAutotest::SignalerArret() {
  if (ArretSignale) return;
  ArretSignale = true;
  Trace(EInterruption::kMessage);
}

void TSeriesAutotest::Prevoir(int test, uint32_t n) {
  if (Progression == nullptr) return;
  // Each test takes n plain bytes through the cipher: n units.
  const uint64_t parTest = n;
  Progression->DefinirReste(parTest * static_cast<uint64_t>(4 - test + 1) +
                            parTest * 4 * static_cast<uint64_t>(SeriesApres));
}

TBilanAutotest TSeriesAutotest::Lancer() {
  TBilanAutotest bilan;
  ArretSignale = false;
  const TChronometre chrono;
  ExecuterPuisCloturer(
      [&] {
        bilan.Lancees = Options.NombreSeries();
        // The total is known once the first test reads its count of iterations.
        if (Progression != nullptr) Progression->Commencer(0);
        for (int32_t i = 1; i <= bilan.Lancees; ++i) {
          if (Progression != nullptr) Progression->VerifierArret();
          SeriesApres = bilan.Lancees - i;
          Trace(fmt::format("Lancement du test {} sur {}", i, Options.NombreSeries()));
          SeparateurSerie();
          if (Pompe) Pompe();
          if (LancerSerie()) ++bilan.Reussies;
          SeparateurSerie();
        }
      },
      [&] {
        Trace(fmt::format("Série de test(s) terminée en {}ms - {}/{} réussi(s)",
                          chrono.Millisecondes(), bilan.Reussies, Options.NombreSeries()));
      },
      [this] { SignalerArret(); });
  return bilan;
}

bool TSeriesAutotest::LancerSerie() {
  const TChronometre chrono;
  Trace("Création des objets et initialisation");
  // A method outside 0..5 makes the encoder raise.
  auto chiffre = TRZQChiffre::PourMethode(Options.Methode());
  auto dechiffre = std::make_unique<TRZQDechiffre>();
  return ExecuterPuisCloturer([&] { return DerouleSerie(*chiffre, *dechiffre); },
                              [&] {
                                LigneLiberation(Sortie, chrono);
                                chiffre.reset();
                                dechiffre.reset();
                              },
                              [this] { SignalerArret(); });
}

bool TSeriesAutotest::DerouleSerie(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre) {
  chiffre.ModeSecurise = Options.ModeSecurise();
  dechiffre.ModeSecurise = Options.ModeSecurise();
  dechiffre.Copier(chiffre);
  TEST_Injection(TEtapeSerie::MiseEnPhase, chiffre, dechiffre);
  Trace("Contrôle des grilles de départ");
  if (!chiffre.EnPhase(dechiffre)) {
    Trace("Test des grilles: ECHEC, les grilles de départ ne sont pas en phase");
    return false;
  }
  Separateur();
  TEST_Injection(TEtapeSerie::AvantTest1, chiffre, dechiffre);
  if (!Test1(chiffre, dechiffre)) return false;
  Separateur();
  TEST_Injection(TEtapeSerie::AvantTest2, chiffre, dechiffre);
  if (!Test2(chiffre, dechiffre)) return false;
  Separateur();
  TEST_Injection(TEtapeSerie::AvantTest3, chiffre, dechiffre);
  if (!Test3(chiffre, dechiffre)) return false;
  Separateur();
  TEST_Injection(TEtapeSerie::AvantTest4, chiffre, dechiffre);
  return Test4(chiffre, dechiffre);
}

bool TSeriesAutotest::Test1(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre) {
  const uint32_t n = Options.NbIterations();
  Trace(fmt::format("Test 1: Chiffrage/Dechiffrage de {} \"a\"", n));
  Prevoir(1, n);
  return TestOctets(kTest1, n, {TSorteSource::Constante, 'a'}, chiffre, dechiffre, Sortie,
                    Progression);
}

bool TSeriesAutotest::Test2(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre) {
  const uint32_t n = Options.NbIterations();
  Trace(fmt::format("Test 2: Chiffrage/Dechiffrage de {} caractères aléatoires", n));
  Prevoir(2, n);
  return TestOctets(kTest2, n, {TSorteSource::Tiree, 0}, chiffre, dechiffre, Sortie, Progression);
}

bool TSeriesAutotest::Test3(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre) {
  const uint32_t n = Options.NbIterations();
  Trace("Test 3: Chiffrage/Dechiffrage du code ASCII");
  Prevoir(3, n);
  return TestOctets(kTest3, n, {TSorteSource::Croissante, 1}, chiffre, dechiffre, Sortie,
                    Progression);
}

// The stream test's lines begin with "Test 3:" like the previous test's.
bool TSeriesAutotest::Test4(TRZQChiffre& chiffre, TRZQDechiffre& dechiffre) {
  const uint32_t n = Options.NbIterations();
  Trace("Test 3: Chiffrage/Dechiffrage de Streams");
  Prevoir(4, n);
  // The loops below go by runs of bytes that end where a stop check falls:
  // before the byte at each position k with k % kLotOctets == kLotOctets - 1.
  const auto verifierArret = [this](uint64_t k) {
    if (Progression != nullptr && k % kLotOctets == kLotOctets - 1) Progression->VerifierArret();
  };
  const auto finDuLot = [](uint64_t k) {
    return (k + 1) / kLotOctets * kLotOctets + kLotOctets - 1;
  };
  TFluxTest4 flux;
  TTamponFlux lot(kLotOctets), lotDecode(kLotOctets);  // plain bytes: secret regions
  std::streambuf& source = *flux.Source->rdbuf();
  for (uint64_t k = 0; k < n;) {
    verifierArret(k);
    const auto m = static_cast<std::streamsize>(std::min<uint64_t>(finDuLot(k), n) - k);
    for (std::streamsize i = 0; i < m; ++i)
      lot[static_cast<std::size_t>(i)] = static_cast<char>(Hasard(256));
    if (source.sputn(lot.data(), m) != m)
      throw Exception("Écriture impossible dans le flux source");
    k += static_cast<uint64_t>(m);
  }
  flux.Source->seekg(0);
  // A decoder failure lets the encoder finish its source: its draws, and the
  // error reported, are those of encrypting everything, then decrypting.
  ChiffrerDechiffrer(chiffre, dechiffre, *flux.Source, *flux.Dechiffre, Progression,
                     {.Capacite = kCapaciteFluxTest4,
                      .SiDecodeurEchoue = TSiDecodeurEchoue::PoursuivreEncodeur,
                      .CompterOctetsDecodes = true,
                      .FinChiffrement = {}});
  flux.Source->clear();
  flux.Source->seekg(0);
  flux.Dechiffre->clear();
  flux.Dechiffre->seekg(0);

  // The streams compared byte by byte; the positions shown are those after
  // reading the first byte that differs, or the end of the shorter stream
  // (which reads nothing).
  std::streambuf& lu = *flux.Source->rdbuf();
  std::streambuf& decode = *flux.Dechiffre->rdbuf();
  for (uint64_t k = 0;;) {
    verifierArret(k);
    const auto m = static_cast<std::streamsize>(finDuLot(k) - k);
    const auto ns = static_cast<std::size_t>(lu.sgetn(lot.data(), m));
    const auto nd = static_cast<std::size_t>(decode.sgetn(lotDecode.data(), m));
    const std::size_t commun = std::min(ns, nd);
    const auto ecart = std::mismatch(lot.begin(), lot.begin() + static_cast<std::ptrdiff_t>(commun),
                                     lotDecode.begin());
    const auto i = static_cast<uint64_t>(ecart.first - lot.begin());
    if (i < commun || ns != nd) {
      const uint64_t lus = k + i + (i < commun ? 1 : 0);
      Trace(fmt::format("Test 3: ECHEC, les flux ne sont pas identiques à la position {}/{}",
                        lus + (i == commun && ns > commun), lus + (i == commun && nd > commun)));
      return false;
    }
    if (ns < static_cast<std::size_t>(m)) break;
    k += static_cast<uint64_t>(m);
  }
  Trace("Test 3: OK, les flux sont identiques");
  if (chiffre.EnPhase(dechiffre)) {
    Trace("Test 3: OK, les grilles sont en phase");
    return true;
  }
  Trace("Test 3: ECHEC, les grilles ne sont plus en phase");
  return false;
}

}  // namespace rzq
