// The file that a file-tester run reads, and the checks made when it opens.
//
// OuvrirFichierTeste refuses, before any stream grows, what cannot pass or
// cannot fit: a name that is not a regular file (a pipe can never block the
// open; devices and sockets are not opened at all) and a file whose run would
// need more memory than there is. The run owns the result until its clean-up.
//
// TTamponFichier reads the file through a large buffer and keeps a digest
// (XXH3, 64 bits) and a count of the bytes read since its last start: the run
// compares those of the encryption pass with those of the comparison pass to
// tell a file that changed in between from a failed round trip. It records the
// system's reason for a read error instead of raising it, since the core reads
// through the standard stream interface. One thread.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "RZQTamponSecret.h"

struct XXH3_state_s;

namespace rzq {

class TTamponFichier : public std::streambuf {
 public:
  // Takes ownership of the open descriptor once built (not when it raises).
  explicit TTamponFichier(int descripteur);
  ~TTamponFichier() override;
  TTamponFichier(const TTamponFichier&) = delete;
  TTamponFichier& operator=(const TTamponFichier&) = delete;

  // Starts a new digest and count (at the start of each pass).
  void NouvellePasse();
  uint64_t Empreinte() const;
  uint64_t OctetsLus() const { return Lus; }
  // errno of the first read error since the file was opened, 0 when none.
  int ErreurLecture() const { return Erreur; }

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type decalage, std::ios_base::seekdir depuis,
                   std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

 private:
  static constexpr std::size_t kTailleTampon = std::size_t{1} << 20;
  int Descripteur;
  TTamponFlux Tampon;  // the file's bytes: wiped when the file is released
  XXH3_state_s* Etat;
  uint64_t Lus = 0;
  int Erreur = 0;
};

// The file under test: its buffer, the stream over it and its size at opening.
struct TFichierTeste {
  explicit TFichierTeste(int descripteur) : Tampon(descripteur), Flux(&Tampon) {}
  TTamponFichier Tampon;
  std::istream Flux;
  uint64_t Taille = 0;  // bytes, as the open descriptor told
};

// Opens nom (bytes, in the system's encoding) read-only after the checks
// above; raises Exception with a French message naming the file otherwise.
// disponible: the memory the run may use, in bytes.
std::unique_ptr<TFichierTeste> OuvrirFichierTeste(const std::string& nom, uint64_t disponible);

// Raises « Erreur de lecture du fichier « nom » : <raison> » when the file's
// stream ended on a read error rather than at its end: a read error ends a
// stream as its end would, and a file that failed the same way twice would
// otherwise pass as identical to its first part.
void VerifierLecture(const TFichierTeste& fichier, const std::string& nom);

// Memory that a run on a file of taille bytes needs: the cipher stream takes 2
// to 4 bytes per byte (3 on average), the decoded stream one, plus a margin
// for the buffers and the last chunk of each stream.
inline constexpr uint64_t kMargeMemoire = uint64_t{64} << 20;
uint64_t MemoireNecessaire(uint64_t taille);

// Raises Exception ("Mémoire insuffisante ...") when a file of taille bytes
// needs more than disponible.
void VerifierMemoire(const std::string& nom, uint64_t taille, uint64_t disponible);

// The memory this process may still use: the smallest of the system's
// available memory (MemAvailable) and what its limits leave (the memory
// cgroups it belongs to, RLIMIT_AS, RLIMIT_DATA).
uint64_t MemoireDisponible();

// A size for a message: "512 octets", "1,5 Mio", "4,0 Tio".
std::string TailleLisible(uint64_t octets);

}  // namespace rzq
