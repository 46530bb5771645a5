#include "FichierTeste.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include "RZQTools.h"
#include "RaisonSysteme.h"
#include "TexteOctets.h"

namespace rzq {

// TTamponFichier ------------------------------------------------------------------

TTamponFichier::TTamponFichier(int descripteur)
    : Descripteur(descripteur), Tampon(kTailleTampon), Etat(XXH3_createState()) {
  if (Etat == nullptr) throw std::bad_alloc();  // the caller still owns the descriptor
  NouvellePasse();
}

TTamponFichier::~TTamponFichier() {
  XXH3_freeState(Etat);
  ::close(Descripteur);
}

void TTamponFichier::NouvellePasse() {
  XXH3_64bits_reset(Etat);
  Lus = 0;
}

uint64_t TTamponFichier::Empreinte() const {
  return XXH3_64bits_digest(Etat);
}

TTamponFichier::int_type TTamponFichier::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::read(Descripteur, Tampon.data(), kTailleTampon);
    if (n > 0) {
      // Every byte read reaches the reader before the next read: the digest
      // covers exactly what the pass consumed once it has read to the end.
      XXH3_64bits_update(Etat, Tampon.data(), static_cast<std::size_t>(n));
      Lus += static_cast<uint64_t>(n);
      setg(Tampon.data(), Tampon.data(), Tampon.data() + n);
      return traits_type::to_int_type(*gptr());
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && Erreur == 0) Erreur = errno;
    setg(nullptr, nullptr, nullptr);
    return traits_type::eof();
  }
}

TTamponFichier::pos_type TTamponFichier::seekoff(off_type decalage, std::ios_base::seekdir depuis,
                                                 std::ios_base::openmode mode) {
  if ((mode & std::ios_base::in) == 0) return pos_type(off_type(-1));
  int origine = SEEK_SET;
  if (depuis == std::ios_base::cur) {
    // The reader's position is behind the descriptor's by what the buffer
    // still holds.
    const off_t fichier = ::lseek(Descripteur, 0, SEEK_CUR);
    if (fichier < 0) return pos_type(off_type(-1));
    decalage += fichier - (egptr() - gptr());
  } else if (depuis == std::ios_base::end) {
    origine = SEEK_END;
  }
  const off_t position = ::lseek(Descripteur, decalage, origine);
  setg(nullptr, nullptr, nullptr);
  return position < 0 ? pos_type(off_type(-1)) : pos_type(position);
}

TTamponFichier::pos_type TTamponFichier::seekpos(pos_type position, std::ios_base::openmode mode) {
  return seekoff(off_type(position), std::ios_base::beg, mode);
}

// Opening and its checks -------------------------------------------------------

namespace {

[[noreturn]] void SignalerOuvertureImpossible(const std::string& nom, int erreur) {
  throw Exception(fmt::format("Impossible d'ouvrir le fichier « {} » : {}", TexteAffichable(nom),
                              RaisonSysteme(erreur)));
}

// Refuses what is not a regular file: a pipe or a socket cannot be read twice,
// a device may never end.
void VerifierGenre(const std::string& nom, mode_t mode) {
  if (S_ISREG(mode)) return;
  if (S_ISDIR(mode)) SignalerOuvertureImpossible(nom, EISDIR);
  const char* genre = S_ISFIFO(mode)                   ? "un tube"
                      : S_ISSOCK(mode)                 ? "une socket"
                      : S_ISCHR(mode) || S_ISBLK(mode) ? "un périphérique"
                                                       : "d'un genre inconnu";
  throw Exception(fmt::format(
      "« {} » n'est pas un fichier ordinaire mais {} : le test doit pouvoir le lire deux fois "
      "du début à la fin",
      TexteAffichable(nom), genre));
}

}  // namespace

void VerifierLecture(const TFichierTeste& fichier, const std::string& nom) {
  if (const int erreur = fichier.Tampon.ErreurLecture(); erreur != 0) {
    throw Exception(fmt::format("Erreur de lecture du fichier « {} » : {}", TexteAffichable(nom),
                                RaisonSysteme(erreur)));
  }
}

std::unique_ptr<TFichierTeste> OuvrirFichierTeste(const std::string& nom, uint64_t disponible) {
  // The kind is checked before the open (a device is never opened), and again
  // on the open descriptor, in case the name changed in between; the open
  // does not wait for a writer should it meet a pipe.
  struct stat avant {};
  if (::stat(nom.c_str(), &avant) != 0) SignalerOuvertureImpossible(nom, errno);
  VerifierGenre(nom, avant.st_mode);
  const int descripteur = ::open(nom.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descripteur < 0) SignalerOuvertureImpossible(nom, errno);
  struct stat ouvert {};
  if (::fstat(descripteur, &ouvert) != 0) {
    const int erreur = errno;
    ::close(descripteur);
    SignalerOuvertureImpossible(nom, erreur);
  }
  std::unique_ptr<TFichierTeste> fichier;
  try {
    fichier = std::make_unique<TFichierTeste>(descripteur);  // owns it from here
  } catch (...) {
    ::close(descripteur);
    throw;
  }
  VerifierGenre(nom, ouvert.st_mode);
  const int options = ::fcntl(descripteur, F_GETFL);
  if (options < 0 || ::fcntl(descripteur, F_SETFL, options & ~O_NONBLOCK) != 0) {
    SignalerOuvertureImpossible(nom, errno);
  }
  fichier->Taille = static_cast<uint64_t>(std::max<off_t>(ouvert.st_size, 0));
  VerifierMemoire(nom, fichier->Taille, disponible);
  return fichier;
}

// Memory ---------------------------------------------------------------------------

uint64_t MemoireNecessaire(uint64_t taille) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  if (taille > (kMax - kMargeMemoire) / 4) return kMax;
  return 4 * taille + kMargeMemoire;
}

void VerifierMemoire(const std::string& nom, uint64_t taille, uint64_t disponible) {
  const uint64_t necessaire = MemoireNecessaire(taille);
  if (necessaire <= disponible) return;
  throw Exception(fmt::format(
      "Mémoire insuffisante pour tester le fichier « {} » : il faut environ {}, il y a {} de "
      "disponible",
      TexteAffichable(nom), TailleLisible(necessaire), TailleLisible(disponible)));
}

std::string TailleLisible(uint64_t octets) {
  static constexpr const char* kUnites[] = {"Kio", "Mio", "Gio", "Tio", "Pio", "Eio"};
  if (octets < 1024) return fmt::format("{} octets", octets);
  double valeur = static_cast<double>(octets) / 1024.0;
  std::size_t unite = 0;
  while (valeur >= 1024.0 && unite + 1 < std::size(kUnites)) {
    valeur /= 1024.0;
    ++unite;
  }
  std::string texte = fmt::format("{:.1f} {}", valeur, kUnites[unite]);
  std::replace(texte.begin(), texte.end(), '.', ',');
  return texte;
}

namespace {

constexpr uint64_t kSansLimite = std::numeric_limits<uint64_t>::max();

uint64_t Reste(uint64_t limite, uint64_t utilise) {
  return limite > utilise ? limite - utilise : 0;
}

// The value of "Cle: N kB" in a /proc file, in bytes; nothing when absent.
std::optional<uint64_t> ValeurKo(const char* fichier, const std::string& cle) {
  std::ifstream flux(fichier);
  for (std::string ligne; std::getline(flux, ligne);) {
    if (ligne.rfind(cle + ":", 0) != 0) continue;
    std::istringstream valeur(ligne.substr(cle.size() + 1));
    uint64_t ko = 0;
    if (valeur >> ko) return ko * 1024;
  }
  return std::nullopt;
}

// A number in a cgroup file; nothing for "max", a missing file or no number.
std::optional<uint64_t> NombreCgroup(const std::string& chemin) {
  std::ifstream flux(chemin);
  uint64_t n = 0;
  if (flux >> n) return n;
  return std::nullopt;
}

std::vector<std::string> Champs(const std::string& ligne, char separateur) {
  std::vector<std::string> champs;
  std::istringstream flux(ligne);
  for (std::string champ; std::getline(flux, champ, separateur);) champs.push_back(champ);
  return champs;
}

// What the memory cgroups of this process leave, from its own up to the root
// of the hierarchy: cgroup v2 (memory.max, memory.current) and the v1 memory
// controller (memory.limit_in_bytes, memory.usage_in_bytes).
uint64_t ResteCgroups() {
  std::string racineV2;
  std::string racineV1;
  {
    std::ifstream montages("/proc/self/mounts");
    for (std::string ligne; std::getline(montages, ligne);) {
      const auto champs = Champs(ligne, ' ');
      if (champs.size() < 4) continue;
      if (champs[2] == "cgroup2" && racineV2.empty()) racineV2 = champs[1];
      if (champs[2] == "cgroup" && racineV1.empty()) {
        for (const auto& option : Champs(champs[3], ','))
          if (option == "memory") racineV1 = champs[1];
      }
    }
  }
  std::string cheminV2;
  std::string cheminV1;
  {
    std::ifstream groupes("/proc/self/cgroup");
    for (std::string ligne; std::getline(groupes, ligne);) {
      const auto debut = ligne.find(':');
      const auto fin = ligne.find(':', debut + 1);
      if (debut == std::string::npos || fin == std::string::npos) continue;
      const std::string controleurs = ligne.substr(debut + 1, fin - debut - 1);
      const std::string chemin = ligne.substr(fin + 1);
      if (ligne.rfind("0::", 0) == 0) cheminV2 = chemin;
      for (const auto& c : Champs(controleurs, ','))
        if (c == "memory") cheminV1 = chemin;
    }
  }
  uint64_t reste = kSansLimite;
  const auto parcourir = [&](const std::string& racine, std::string chemin, const char* max,
                             const char* utilise) {
    if (racine.empty() || chemin.empty() || chemin[0] != '/') return;
    for (;;) {
      const std::string dossier = racine + chemin;
      const auto limite = NombreCgroup(dossier + "/" + max);
      const auto courant = NombreCgroup(dossier + "/" + utilise);
      if (limite && courant) reste = std::min(reste, Reste(*limite, *courant));
      if (chemin == "/") break;
      const auto barre = chemin.find_last_of('/');
      chemin = barre == 0 ? "/" : chemin.substr(0, barre);
    }
  };
  parcourir(racineV2, cheminV2, "memory.max", "memory.current");
  parcourir(racineV1, cheminV1, "memory.limit_in_bytes", "memory.usage_in_bytes");
  return reste;
}

uint64_t ResteLimite(int ressource, const char* cle) {
  rlimit limite{};
  if (::getrlimit(ressource, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY) return kSansLimite;
  return Reste(limite.rlim_cur, ValeurKo("/proc/self/status", cle).value_or(0));
}

}  // namespace

uint64_t MemoireDisponible() {
  uint64_t disponible = ValeurKo("/proc/meminfo", "MemAvailable").value_or(kSansLimite);
  disponible = std::min(disponible, ResteCgroups());
  disponible = std::min(disponible, ResteLimite(RLIMIT_AS, "VmSize"));
  disponible = std::min(disponible, ResteLimite(RLIMIT_DATA, "VmData"));
  return disponible;
}

}  // namespace rzq
