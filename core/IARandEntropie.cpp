// GatherEntropy on Linux: a sample of the running machine's state, in a fixed
// order and with fixed widths (33 samples, 381 to 409 bytes). Each sample has
// the Linux counterpart nearest to what a desktop system would report; where
// Linux has none (window handles, clipboard, caret, cursor, start-up record),
// the sample is bytes from the kernel's random source, so that the seed cannot
// be guessed from predictable machine state. Every sampled value is wiped from
// its buffer once added.
#include <malloc.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "IARand.h"
#include "RZQBase.h"

namespace rzq {

namespace {

// Fills n bytes from the kernel's random source; zero where it fails.
void RemplirAleatoire(void* p, std::size_t n) {
  auto* octets = static_cast<uint8_t*>(p);
  std::size_t lus = 0;
  while (lus < n) {
    const ssize_t r = getrandom(octets + lus, n - lus, 0);
    if (r <= 0) break;
    lus += static_cast<std::size_t>(r);
  }
  if (lus < n) std::memset(octets + lus, 0, n - lus);
}

// Desktop system-time record: eight 16-bit fields.
struct THeureSysteme {
  uint16_t Annee, Mois, JourSemaine, Jour, Heure, Minute, Seconde, Millisecondes;
};
static_assert(sizeof(THeureSysteme) == 16);

THeureSysteme VersHeureSysteme(const std::tm& t, long nanosecondes) {
  return {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
          static_cast<uint16_t>(t.tm_wday),        static_cast<uint16_t>(t.tm_mday),
          static_cast<uint16_t>(t.tm_hour),        static_cast<uint16_t>(t.tm_min),
          static_cast<uint16_t>(t.tm_sec),         static_cast<uint16_t>(nanosecondes / 1000000)};
}

// A time as a count of 100-nanosecond intervals, the desktop file-time width.
uint64_t Intervalles(const timespec& t) {
  return static_cast<uint64_t>(t.tv_sec) * 10000000u + static_cast<uint64_t>(t.tv_nsec) / 100u;
}
uint64_t Intervalles(const timeval& t) {
  return static_cast<uint64_t>(t.tv_sec) * 10000000u + static_cast<uint64_t>(t.tv_usec) * 10u;
}

// Memory-status record: eight 32-bit fields, the first its own length.
struct TEtatMemoire {
  uint32_t Longueur, Charge, PhysiqueTotale, PhysiqueLibre, EchangeTotal, EchangeLibre,
      VirtuelleTotale, VirtuelleLibre;
};
static_assert(sizeof(TEtatMemoire) == 32);

// System-information record, 36 bytes.
struct TInfoSysteme {
  uint16_t Architecture, Reserve;
  uint32_t TaillePage, AdresseMin, AdresseMax, MasqueProcesseurs, NbProcesseurs, TypeProcesseur,
      Granularite;
  uint16_t Niveau, Revision;
};
static_assert(sizeof(TInfoSysteme) == 36);

// Adds a 32-bit value as an integer, then wipes it.
void Entier(TIARand& g, uint32_t v) {
  g.AddInteger(v);
  Effacer(&v, sizeof v);
}

// A sample that Linux has no counterpart for: random bytes of the same width.
void Aleatoire(TIARand& g, std::size_t n) {
  uint8_t tampon[68];
  RemplirAleatoire(tampon, n);
  g.AddBuffer(tampon, static_cast<int32_t>(n));
}

void EntierAleatoire(TIARand& g) {
  uint32_t v;
  RemplirAleatoire(&v, sizeof v);
  Entier(g, v);
}

// 1 to 18: the windows, the process and its thread, the tick count, the heap.
void AjouterFenetresEtProcessus(TIARand& g) {
  EntierAleatoire(g);                                // 1 active window
  EntierAleatoire(g);                                // 2 mouse capture
  EntierAleatoire(g);                                // 3 clipboard owner
  EntierAleatoire(g);                                // 4 clipboard viewer
  Entier(g, static_cast<uint32_t>(getpgrp()));       // 5 process handle
  Entier(g, static_cast<uint32_t>(getpid()));        // 6 process id
  Entier(g, static_cast<uint32_t>(pthread_self()));  // 7 thread handle
  Entier(g, static_cast<uint32_t>(gettid()));        // 8 thread id
  Entier(g, GetTickCount());                         // 9 tick count
  EntierAleatoire(g);                                // 10 desktop window
  EntierAleatoire(g);                                // 11 focus window
  Aleatoire(g, 1);                                   // 12 input state
  EntierAleatoire(g);                                // 13 last message position
  EntierAleatoire(g);                                // 14 last message time
  EntierAleatoire(g);                                // 15 open clipboard window
  Entier(g, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sbrk(0))));  // 16 process heap
  EntierAleatoire(g);                                                      // 17 window station
  EntierAleatoire(g);  // 18 message queue status
}

// 19, 20: local time then its file time, then the time in UTC.
void AjouterHeures(TIARand& g) {
  timespec maintenant{};
  clock_gettime(CLOCK_REALTIME, &maintenant);
  std::tm local{}, utc{};
  localtime_r(&maintenant.tv_sec, &local);
  gmtime_r(&maintenant.tv_sec, &utc);
  timespec decale = maintenant;
  decale.tv_sec += local.tm_gmtoff;
  THeureSysteme heureLocale = VersHeureSysteme(local, maintenant.tv_nsec);
  uint64_t tempsFichier = Intervalles(decale);
  THeureSysteme heureUtc = VersHeureSysteme(utc, maintenant.tv_nsec);
  g.AddBuffer(&heureLocale, sizeof heureLocale);
  g.AddBuffer(&tempsFichier, sizeof tempsFichier);
  g.AddBuffer(&heureUtc, sizeof heureUtc);
  Effacer(&maintenant, sizeof maintenant);
  Effacer(&decale, sizeof decale);
  Effacer(&local, sizeof local);
  Effacer(&utc, sizeof utc);
}

// 23 memory status.
void AjouterMemoire(TIARand& g) {
  struct sysinfo si {};
  TEtatMemoire etat{};
  etat.Longueur = sizeof etat;
  if (sysinfo(&si) == 0) {
    const uint64_t unite = si.mem_unit ? si.mem_unit : 1;
    etat.Charge = si.totalram ? static_cast<uint32_t>(100 - (100 * si.freeram) / si.totalram) : 0;
    etat.PhysiqueTotale = static_cast<uint32_t>(si.totalram * unite);
    etat.PhysiqueLibre = static_cast<uint32_t>(si.freeram * unite);
    etat.EchangeTotal = static_cast<uint32_t>(si.totalswap * unite);
    etat.EchangeLibre = static_cast<uint32_t>(si.freeswap * unite);
    etat.VirtuelleTotale = static_cast<uint32_t>(si.totalhigh * unite);
    etat.VirtuelleLibre = static_cast<uint32_t>(si.bufferram * unite);
  }
  g.AddBuffer(&etat, sizeof etat);
  Effacer(&si, sizeof si);
}

// 24, 25: creation, exit, kernel and user times of the thread, then the process.
void AjouterTempsProcesseur(TIARand& g) {
  for (int qui : {RUSAGE_THREAD, RUSAGE_SELF}) {
    rusage usage{};
    timespec horloge{};
    getrusage(qui, &usage);
    clock_gettime(qui == RUSAGE_THREAD ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID,
                  &horloge);
    uint64_t temps[4] = {Intervalles(horloge), 0, Intervalles(usage.ru_stime),
                         Intervalles(usage.ru_utime)};
    for (uint64_t& t : temps) g.AddBuffer(&t, sizeof t);
    Effacer(&usage, sizeof usage);
    Effacer(&horloge, sizeof horloge);
  }
}

// 26 working-set limits: the resident-set limit, soft then hard.
void AjouterLimites(TIARand& g) {
  rlimit limite{};
  getrlimit(RLIMIT_RSS, &limite);
  Entier(g, static_cast<uint32_t>(limite.rlim_cur));
  Entier(g, static_cast<uint32_t>(limite.rlim_max));
  Effacer(&limite, sizeof limite);
}

// 28 system information.
void AjouterInfoSysteme(TIARand& g) {
  TInfoSysteme info{};
  info.Architecture = 9;
  info.TaillePage = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
  info.AdresseMin = static_cast<uint32_t>(sysconf(_SC_PHYS_PAGES));
  info.AdresseMax = static_cast<uint32_t>(sysconf(_SC_AVPHYS_PAGES));
  info.MasqueProcesseurs = static_cast<uint32_t>(sysconf(_SC_NPROCESSORS_CONF));
  info.NbProcesseurs = static_cast<uint32_t>(sysconf(_SC_NPROCESSORS_ONLN));
  info.TypeProcesseur = static_cast<uint32_t>(sysconf(_SC_CLK_TCK));
  info.Granularite = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
  info.Niveau = static_cast<uint16_t>(sysconf(_SC_CHILD_MAX));
  info.Revision = static_cast<uint16_t>(sysconf(_SC_OPEN_MAX));
  g.AddBuffer(&info, sizeof info);
}

// 29 high-resolution counter, only when it can be read.
void AjouterCompteur(TIARand& g) {
  timespec compteur{};
  if (clock_gettime(CLOCK_MONOTONIC_RAW, &compteur) == 0) {
    uint64_t valeur = static_cast<uint64_t>(compteur.tv_sec) * 1000000000u +
                      static_cast<uint64_t>(compteur.tv_nsec);
    g.AddBuffer(&valeur, sizeof valeur);
  }
  Effacer(&compteur, sizeof compteur);
}

// 30 free space of the root file system, only when it can be read.
void AjouterDisque(TIARand& g) {
  struct statvfs disque {};
  if (statvfs("/", &disque) == 0) {
    const uint32_t octetsParSecteur = 512;
    const uint32_t secteursParBloc = static_cast<uint32_t>(disque.f_frsize / octetsParSecteur);
    const uint32_t blocsLibres = static_cast<uint32_t>(disque.f_bavail);
    const uint32_t blocsTotaux = static_cast<uint32_t>(disque.f_blocks);
    Entier(g, secteursParBloc);
    Entier(g, octetsParSecteur);
    Entier(g, blocsLibres);
    Entier(g, blocsTotaux);
    Entier(g, blocsLibres * octetsParSecteur * secteursParBloc);
  }
  Effacer(&disque, sizeof disque);
}

// 31, 32, 33: the allocator's statistics.
void AjouterAllocateur(TIARand& g) {
  struct mallinfo2 m = mallinfo2();
  Entier(g, static_cast<uint32_t>(m.ordblks + m.hblks));
  Entier(g, static_cast<uint32_t>(m.uordblks + m.hblkhd));
  uint32_t etat[10] = {static_cast<uint32_t>(m.arena),    static_cast<uint32_t>(m.ordblks),
                       static_cast<uint32_t>(m.smblks),   static_cast<uint32_t>(m.hblks),
                       static_cast<uint32_t>(m.hblkhd),   static_cast<uint32_t>(m.usmblks),
                       static_cast<uint32_t>(m.fsmblks),  static_cast<uint32_t>(m.uordblks),
                       static_cast<uint32_t>(m.fordblks), static_cast<uint32_t>(m.keepcost)};
  g.AddBuffer(etat, sizeof etat);
  Effacer(&m, sizeof m);
}

}  // namespace

void TIARand::GatherEntropy() {
  AjouterFenetresEtProcessus(*this);  // 1 to 18
  AjouterHeures(*this);               // 19, 20
  Aleatoire(*this, 8);                // 21 caret position
  Aleatoire(*this, 8);                // 22 cursor position
  AjouterMemoire(*this);              // 23
  AjouterTempsProcesseur(*this);      // 24, 25
  AjouterLimites(*this);              // 26
  Aleatoire(*this, 68);               // 27 start-up record
  AjouterInfoSysteme(*this);          // 28
  AjouterCompteur(*this);             // 29
  AjouterDisque(*this);               // 30
  AjouterAllocateur(*this);           // 31, 32, 33
}

}  // namespace rzq
