#include "FichierTeste.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

// The state's layout, so that this file places it in secret memory.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "RZQMemoireSecrete.h"
#include "RZQTools.h"
#include "RaisonSysteme.h"
#include "TexteOctets.h"

namespace rzq {

// TTamponFichier ------------------------------------------------------------------

// The digest's state keeps the last bytes read of the file: a secret region.
TTamponFichier::TTamponFichier(int descripteur, std::size_t tailleTampon)
    : Descripteur(descripteur),
      Tampon(tailleTampon),
      Etat(new (AllouerSecret(sizeof(XXH3_state_t))) XXH3_state_t) {
  XXH3_INITSTATE(Etat);
  NouvellePasse();
}

TTamponFichier::~TTamponFichier() {
  LibererSecret(Etat);
}

TDescripteur::~TDescripteur() {
  if (Valeur >= 0) ::close(Valeur);
}

namespace {
// The encryption reads ahead in large pieces; the comparison follows the
// decoder piece by piece, so a smaller buffer keeps it close to what it
// compares.
constexpr std::size_t kTampon = std::size_t{1} << 20;
constexpr std::size_t kTamponRelecture = std::size_t{256} << 10;
}  // namespace

TFichierTeste::TFichierTeste(TDescripteur descripteur)
    : Descripteur(std::move(descripteur)),
      Lecture(Descripteur.Valeur, kTampon),
      Relecture(Descripteur.Valeur, kTamponRelecture) {}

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
    // Up to the bound, and the one byte past it that tells a file went on.
    uint64_t permis = Position > Borne ? 0 : Borne - Position;
    if (permis < UINT64_MAX && Position <= Borne) ++permis;
    const std::size_t demande = static_cast<std::size_t>(std::min<uint64_t>(Tampon.size(), permis));
    TEST_AvantLecture();
    const ssize_t n = ::pread(Descripteur, Tampon.data(), demande, static_cast<off_t>(Position));
    if (n > 0) {
      // Every byte read reaches the reader before the next read: the digest
      // covers exactly what the pass consumed once it has read to the end.
      XXH3_64bits_update(Etat, Tampon.data(), static_cast<std::size_t>(n));
      Lus += static_cast<uint64_t>(n);
      Position += static_cast<uint64_t>(n);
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
  off_type base = 0;
  if (depuis == std::ios_base::cur) {
    // The reader's position is behind the pass's by what the buffer still
    // holds.
    base = static_cast<off_type>(Position) - (egptr() - gptr());
  } else if (depuis == std::ios_base::end) {
    struct stat etat {};
    if (::fstat(Descripteur, &etat) != 0) return pos_type(off_type(-1));
    base = etat.st_size;
  }
  const off_type cible = base + decalage;
  if (cible < 0) return pos_type(off_type(-1));
  Position = static_cast<uint64_t>(cible);
  setg(nullptr, nullptr, nullptr);
  return pos_type(cible);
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

// Refuses what is not a regular file, saying why the caller needs one.
void VerifierGenre(const std::string& nom, mode_t mode, const char* pourquoi) {
  if (S_ISREG(mode)) return;
  if (S_ISDIR(mode)) {
    throw Exception(fmt::format("« {} » est un dossier et non un fichier ordinaire : {}",
                                TexteAffichable(nom), pourquoi));
  }
  const char* genre = S_ISFIFO(mode)                   ? "un tube"
                      : S_ISSOCK(mode)                 ? "une socket"
                      : S_ISCHR(mode) || S_ISBLK(mode) ? "un périphérique"
                                                       : "d'un genre inconnu";
  throw Exception(fmt::format("« {} » n'est pas un fichier ordinaire mais {} : {}",
                              TexteAffichable(nom), genre, pourquoi));
}

// The file systems whose files have bytes that their size does not tell: the
// kernel makes them as they are read.
bool TailleSure(int descripteur) {
  struct statfs systeme {};
  if (::fstatfs(descripteur, &systeme) != 0) return true;
  switch (systeme.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
      return false;
    default:
      return true;
  }
}

// The size that fstat tells, as the open and the checks compare it.
uint64_t TailleDe(const struct stat& etat) {
  return static_cast<uint64_t>(std::max<off_t>(etat.st_size, 0));
}

bool MemeDate(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

void SignalerChangement(const std::string& nom, const char* moment) {
  throw Exception(fmt::format("Le fichier « {} » a changé {}", TexteAffichable(nom), moment));
}

void VerifierInchange(const TFichierTeste& fichier, const std::string& nom, uint64_t lus,
                      uint64_t prevus, const char* moment) {
  const TEtatOuverture& ouvert = fichier.Ouverture;
  struct stat maintenant {};
  struct stat parLeNom {};
  // A pass that read past its bound met a file that kept growing, whether or
  // not its size is sure.
  if (fichier.Lecture.Tampon.Deborde() || fichier.Relecture.Tampon.Deborde() ||
      ::fstat(fichier.Descripteur.Valeur, &maintenant) != 0 ||
      TailleDe(maintenant) != fichier.Taille ||
      !MemeDate(maintenant.st_mtim, ouvert.Modification) ||
      // Replaced or removed: the name no longer leads to the bytes read.
      ::stat(nom.c_str(), &parLeNom) != 0 || parLeNom.st_dev != ouvert.Peripherique ||
      parLeNom.st_ino != ouvert.Inoeud || (ouvert.TailleSure && lus != prevus)) {
    SignalerChangement(nom, moment);
  }
}

void VerifierLecture(const TTamponFichier& passe, const std::string& nom) {
  if (const int erreur = passe.ErreurLecture(); erreur != 0) {
    throw Exception(fmt::format("Erreur de lecture du fichier « {} » : {}", TexteAffichable(nom),
                                RaisonSysteme(erreur)));
  }
}

std::unique_ptr<TFichierTeste> OuvrirFichierTeste(const std::string& nom, const char* pourquoi) {
  if (nom.empty()) throw Exception("Aucun fichier choisi");
  // The kind is checked before the open (a device is never opened), and again
  // on the open descriptor, in case the name changed in between; the open
  // does not wait for a writer should it meet a pipe.
  struct stat avant {};
  if (::stat(nom.c_str(), &avant) != 0) SignalerOuvertureImpossible(nom, errno);
  VerifierGenre(nom, avant.st_mode, pourquoi);
  TDescripteur descripteur(::open(nom.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (descripteur.Valeur < 0) SignalerOuvertureImpossible(nom, errno);
  struct stat ouvert {};
  if (::fstat(descripteur.Valeur, &ouvert) != 0) SignalerOuvertureImpossible(nom, errno);
  VerifierGenre(nom, ouvert.st_mode, pourquoi);
  const int options = ::fcntl(descripteur.Valeur, F_GETFL);
  if (options < 0 || ::fcntl(descripteur.Valeur, F_SETFL, options & ~O_NONBLOCK) != 0) {
    SignalerOuvertureImpossible(nom, errno);
  }
  auto fichier = std::make_unique<TFichierTeste>(std::move(descripteur));
  fichier->Taille = TailleDe(ouvert);
  fichier->Ouverture = {.Peripherique = ouvert.st_dev,
                        .Inoeud = ouvert.st_ino,
                        .Modification = ouvert.st_mtim,
                        .TailleSure = TailleSure(fichier->Descripteur.Valeur)};
  const uint64_t borne = fichier->Taille + kCroissanceToleree;
  fichier->Lecture.Tampon.Borner(borne);
  fichier->Relecture.Tampon.Borner(borne);
  return fichier;
}

}  // namespace rzq
