// Secret memory as the kernel sees it: each region's mapping in
// /proc/self/smaps carries the flags "dd" (excluded from core dumps) and "lo"
// (locked), its end abuts a guard page, and nothing of it stays mapped once
// released. The faults and the changes of limits are made in child processes
// (death tests).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "RZQChiffre.h"
#include "RZQFilSecret.h"
#include "RZQMemoireSecrete.h"
#include "RZQProcessusProtege.h"
#include "RZQTamponSecret.h"
#include "RZQTools.h"

namespace rzq {
namespace {

// The sanitizer builds leave the process readable, for LeakSanitizer, and
// AddressSanitizer makes mlock do nothing: no lock is seen there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizers = true;
#else
constexpr bool kSanitizers = false;
#endif
// A developer's build that keeps the process dumpable, for its cores.
#if defined(RZQ_DEVELOPER_CORES)
constexpr bool kCoresDeveloppeur = true;
#else
constexpr bool kCoresDeveloppeur = false;
#endif

// The VmFlags of the mapping that holds adresse; empty when none does.
std::set<std::string> Drapeaux(const void* adresse) {
  const auto a = reinterpret_cast<uintptr_t>(adresse);
  std::ifstream smaps("/proc/self/smaps");
  std::string ligne;
  bool dedans = false;
  while (std::getline(smaps, ligne)) {
    unsigned long debut = 0, fin = 0;
    char tiret = 0;
    std::istringstream entete(ligne);
    if (entete >> std::hex >> debut >> tiret >> fin && tiret == '-' &&
        ligne.find(':') > ligne.find(' ')) {
      dedans = debut <= a && a < fin;
      continue;
    }
    if (dedans && ligne.rfind("VmFlags:", 0) == 0) {
      std::istringstream mots(ligne.substr(8));
      std::set<std::string> drapeaux;
      for (std::string d; mots >> d;) drapeaux.insert(d);
      return drapeaux;
    }
  }
  return {};
}

bool Exclue(const void* p) {
  return Drapeaux(p).count("dd") == 1;
}
bool Verrouillee(const void* p) {
  return Drapeaux(p).count("lo") == 1;
}
// Locked, where the build can lock.
bool VerrouilleeSiPossible(const void* p) {
  return kSanitizers || Verrouillee(p);
}

// No page of the region is mapped any more (msync fails with ENOMEM).
bool Demappee(const void* p) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  void* debut = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) / page * page);
  return msync(debut, page, MS_ASYNC) != 0 && errno == ENOMEM;
}

class MemoireSecrete : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MemoireSecrete, RegionsAreAlignedLockedExcludedAndUnmappedOnRelease) {
  for (const std::size_t taille : {std::size_t{1}, std::size_t{100}, std::size_t{4096},
                                   std::size_t{64 * 1024 + 3}, std::size_t{3} << 20}) {
    SCOPED_TRACE(taille);
    const std::size_t avant = OctetsSecretsVerrouilles();
    auto* p = static_cast<uint8_t*>(AllouerSecret(taille));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    for (std::size_t i = 0; i < taille; ++i) p[i] = static_cast<uint8_t>(i);
    EXPECT_TRUE(Exclue(p));
    EXPECT_TRUE(Exclue(p + taille - 1));
    EXPECT_TRUE(VerrouilleeSiPossible(p));
    EXPECT_GE(OctetsSecretsVerrouilles(), avant + taille);
    LibererSecret(p);
    EXPECT_EQ(OctetsSecretsVerrouilles(), avant);
    EXPECT_TRUE(Demappee(p));
    EXPECT_TRUE(Demappee(p + taille - 1));
  }
}

TEST_F(MemoireSecrete, TouchingPastTheEndFaults) {
  // The end, rounded up to 64 bytes, abuts the guard page.
  for (const std::size_t taille : {std::size_t{64}, std::size_t{100}, std::size_t{4096 * 3}}) {
    SCOPED_TRACE(taille);
    const std::size_t fin = (taille + 63) / 64 * 64;
    const auto toucher = [&] {
      auto* p = static_cast<volatile uint8_t*>(AllouerSecret(taille));
      p[fin - 1] = 1;  // the last byte is the region's
      p[fin] = 1;
      std::_Exit(0);
    };
    if (kSanitizers) {
      EXPECT_DEATH(toucher(), "SEGV on unknown address");  // AddressSanitizer reports it
    } else {
      EXPECT_EXIT(toucher(), testing::KilledBySignal(SIGSEGV), "");
    }
  }
}

TEST_F(MemoireSecrete, GrowingStreamsLockOnlyWithinHalfTheLimit) {
  if (kSanitizers) GTEST_SKIP() << "AddressSanitizer : mlock ne verrouille rien";
  // A child with a limit of 4 MiB: a stream's chunk of 2 MiB still locks
  // while all that is locked stays within 2 MiB, the next one no longer;
  // key material locks beyond. Each exit code names the check that failed.
  EXPECT_EXIT(
      {
        rlimit limite{};
        getrlimit(RLIMIT_MEMLOCK, &limite);
        limite.rlim_cur = std::size_t{4} << 20;
        if (setrlimit(RLIMIT_MEMLOCK, &limite) != 0) std::_Exit(10);
        if (OctetsSecretsVerrouilles() > (std::size_t{1} << 20)) std::_Exit(11);
        const std::size_t morceau = std::size_t{2} << 20;
        void* petit = AllouerSecret(64 * 1024, TVerrouillage::SiPlace);
        if (!Verrouillee(petit)) std::_Exit(1);
        void* premier = AllouerSecret(morceau - (std::size_t{256} << 10), TVerrouillage::SiPlace);
        if (!Verrouillee(premier)) std::_Exit(2);
        void* second = AllouerSecret(morceau, TVerrouillage::SiPlace);
        if (Verrouillee(second) || !Exclue(second)) std::_Exit(3);
        void* cle = AllouerSecret(64 * 1024);
        if (!Verrouillee(cle)) std::_Exit(4);
        LibererSecret(premier);
        void* troisieme = AllouerSecret(morceau - (std::size_t{256} << 10), TVerrouillage::SiPlace);
        if (!Verrouillee(troisieme)) std::_Exit(5);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(MemoireSecrete, KeyMaterialAndBuffersLiveInRegions) {
  const auto chiffre = std::make_unique<TRZQChiffre>();
  EXPECT_TRUE(Exclue(chiffre.get()) && VerrouilleeSiPossible(chiffre.get()));
  EXPECT_TRUE(Exclue(&GenerateurCommun()) && VerrouilleeSiPossible(&GenerateurCommun()));
  TTamponSecret tampon(100000);
  EXPECT_TRUE(Exclue(tampon.data()) && Exclue(tampon.data() + tampon.size() - 1));
  TLotSecret lot(1000);
  EXPECT_TRUE(Exclue(lot.data()));
  lot.Assurer(300000);  // a new region: the old one is released
  EXPECT_TRUE(Exclue(lot.data() + 299999));
}

TEST_F(MemoireSecrete, ThreadsRunOnSecretStacksReleasedWhenJoined) {
  const void* local = nullptr;
  bool exclue = false, verrouillee = false;
  TFilSecret fil([&] {
    const int variable = 0;
    local = &variable;
    exclue = Exclue(local);
    verrouillee = VerrouilleeSiPossible(local);
  });
  EXPECT_TRUE(fil.joinable());
  fil.join();
  EXPECT_FALSE(fil.joinable());
  EXPECT_TRUE(exclue);
  EXPECT_TRUE(verrouillee);
  EXPECT_TRUE(Demappee(local));
}

// Grows the stack by about profondeur KiB and returns whether its deepest
// frame lies in a mapping excluded from dumps.
[[gnu::noinline]] bool PileExclueA(int profondeur) {
  volatile char cadre[1024];
  cadre[0] = static_cast<char>(profondeur);
  if (profondeur > 0)
    return PileExclueA(profondeur - 1) && cadre[0] == static_cast<char>(profondeur);
  return Exclue(const_cast<char*>(cadre));
}

TEST_F(MemoireSecrete, ProtectedProcessRefusesDumpsAndExcludesTheMainStack) {
  // In a child, since the protection cannot be undone: 1 when the stack is
  // not excluded, 2 when it is no longer once it has grown, 3 when the
  // process may still be read by its user.
  EXPECT_EXIT(
      {
        ProtegerProcessus();
        const int variable = 0;
        if (!Exclue(&variable)) std::_Exit(1);
        if (!PileExclueA(1024)) std::_Exit(2);
        if (!kSanitizers && !kCoresDeveloppeur && !ProcessusProtege()) std::_Exit(3);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rzq
