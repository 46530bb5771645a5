#include "RZQMemoireSecrete.h"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "RZQBase.h"

namespace rzq {

namespace {

// In front of each region's data: the bytes it locked, counted out on release.
struct alignas(64) TEntete {
  std::size_t Verrouilles;
};

std::atomic<std::size_t> gVerrouilles{0};

// sodium_malloc needs the page size and the canary that sodium_init sets up;
// sodium_init may be called from any thread, any number of times.
void Initialiser() {
  static const bool pret = sodium_init() >= 0;
  if (!pret) throw Exception("Initialisation de libsodium impossible : pas de mémoire secrète");
}

uint64_t LimiteVerrou() {
  rlimit limite{};
  if (getrlimit(RLIMIT_MEMLOCK, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
    return UINT64_MAX;
  return limite.rlim_cur;
}

// The pages that hold n bytes from p and the canary in front of them (16
// bytes): those that sodium_malloc locks.
struct TPages {
  void* Debut;
  std::size_t Longueur;
};
constexpr uintptr_t kCanari = 16;
TPages PagesDe(void* p, std::size_t n) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t debut = (reinterpret_cast<uintptr_t>(p) - kCanari) / page * page;
  const uintptr_t fin = (reinterpret_cast<uintptr_t>(p) + n + page - 1) / page * page;
  return {reinterpret_cast<void*>(debut), fin - debut};
}

}  // namespace

void* AllouerSecret(std::size_t taille, TVerrouillage verrouillage) {
  Initialiser();
  const std::size_t donnees = (std::max<std::size_t>(taille, 1) + 63) / 64 * 64;
  if (donnees < taille || donnees > SIZE_MAX / 2) throw std::bad_alloc();
  const std::size_t total = sizeof(TEntete) + donnees;
  // The data end where the region does: sodium_malloc places an allocation
  // of a multiple of 64 bytes on a 64-byte boundary, against its guard page.
  void* base = sodium_malloc(total);
  if (base == nullptr) throw std::bad_alloc();
  // sodium_malloc locks the region if it can but does not say so; asking
  // again tells (locks do not stack, and the pages are already counted).
  const TPages pages = PagesDe(base, total);
  bool verrouille = sodium_mlock(base, total) == 0;
  if (verrouille && verrouillage == TVerrouillage::SiPlace &&
      gVerrouilles.load(std::memory_order_relaxed) + pages.Longueur > LimiteVerrou() / 2) {
    // libsodium has no guarded allocation without a lock, and sodium_munlock
    // would also wipe the pages and put them back in dumps: munlock undoes
    // the lock alone.
    munlock(pages.Debut, pages.Longueur);
    verrouille = false;
  }
  auto* entete = new (base) TEntete{verrouille ? pages.Longueur : 0};
  gVerrouilles.fetch_add(entete->Verrouilles, std::memory_order_relaxed);
  return entete + 1;
}

void LibererSecret(void* p) noexcept {
  if (p == nullptr) return;
  auto* entete = static_cast<TEntete*>(p) - 1;
  gVerrouilles.fetch_sub(entete->Verrouilles, std::memory_order_relaxed);
  sodium_free(entete);  // wipes the whole region, then unlocks and unmaps it
}

void Effacer(void* p, std::size_t n) {
  sodium_memzero(p, n);
}

namespace {

// CAP_IPC_LOCK in the effective set, as /proc/self/status tells it.
bool PeutVerrouillerHorsLimite() {
  std::FILE* etat = std::fopen("/proc/self/status", "re");
  if (etat == nullptr) return false;
  char ligne[256];
  unsigned long long capacites = 0;
  bool lue = false;
  while (!lue && std::fgets(ligne, sizeof ligne, etat) != nullptr) {
    lue = std::sscanf(ligne, "CapEff: %llx", &capacites) == 1;
  }
  std::fclose(etat);
  constexpr int kCapIpcLock = 14;  // linux/capability.h
  return lue && (capacites >> kCapIpcLock & 1) != 0;
}

}  // namespace

std::size_t OctetsVerrouillesPour(std::size_t taille) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t donnees = (std::max<std::size_t>(taille, 1) + 63) / 64 * 64;
  return (sizeof(TEntete) + donnees + kCanari + page - 1) / page * page;
}

TEtatMemoireSecrete SonderMemoireSecrete() {
  Initialiser();
  TEtatMemoireSecrete etat;
  etat.Limite = LimiteVerrou();
  etat.HorsLimite = PeutVerrouillerHorsLimite();
  void* p = sodium_malloc(1);
  if (p == nullptr) throw std::bad_alloc();
  // sodium_malloc asked for both and kept neither answer: asked again here.
  const TPages pages = PagesDe(p, 1);
  etat.ExclueDesVidages = madvise(pages.Debut, pages.Longueur, MADV_DONTDUMP) == 0;
  etat.ErreurExclusion = etat.ExclueDesVidages ? 0 : errno;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer turns mlock into a call that succeeds and locks nothing:
  // in such a build nothing is locked, whatever mlock answers.
  etat.Verrouillee = false;
  etat.ErreurVerrou = ENOTSUP;
#else
  etat.Verrouillee = mlock(pages.Debut, pages.Longueur) == 0;
  etat.ErreurVerrou = etat.Verrouillee ? 0 : errno;
#endif
  sodium_free(p);
  return etat;
}

std::size_t OctetsSecretsVerrouilles() {
  return gVerrouilles.load(std::memory_order_relaxed);
}

}  // namespace rzq
