// The file that a file-tester run reads, and the checks made when it opens.
//
// OuvrirFichierTeste refuses, before anything is created, what cannot pass: no
// name at all, and a name that is not a regular file (a folder, a pipe, a
// device, a socket; a pipe can never block the open, devices and sockets are
// not opened at all), giving the reason its caller states. The caller owns the
// result until its clean-up.
//
// The file is read twice over one open descriptor, each pass with its own
// position (pread), so that the encryption and the comparison can read it at
// the same time on two threads. Each pass (TTamponFichier) reads through a
// buffer of its own and keeps a digest (XXH3, 64 bits) and a count of the bytes
// read since its last start: the run compares those of the two passes to tell a
// file that changed in between from a failed round trip. A pass reads at most
// the file's size at the open plus kCroissanceToleree, and one byte more to
// tell whether the file went past that: a file that keeps growing is not
// followed without end. A pass records the system's reason for a read error
// instead of raising it, since the core reads through the standard stream
// interface. One thread per pass.
//
// The file keeps what its open saw (its identity, size and modification time),
// so that VerifierInchange tells, once a reader has read it, whether it is
// still that file: a file cut short or extended while it is read has no
// different bytes to show in its two passes, only fewer or more of them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>

#include "RZQCrochetTest.h"
#include "RZQTamponSecret.h"

struct XXH3_state_s;

namespace rzq {

// What a file may grow by, after its open, and still be tested as it is.
inline constexpr uint64_t kCroissanceToleree = uint64_t{4} << 20;

class TTamponFichier : public std::streambuf {
 public:
  // Reads descripteur (left open: the caller owns it) through a buffer of
  // tailleTampon bytes.
  TTamponFichier(int descripteur, std::size_t tailleTampon);
  ~TTamponFichier() override;
  TTamponFichier(const TTamponFichier&) = delete;
  TTamponFichier& operator=(const TTamponFichier&) = delete;

  // Starts a new digest and count (at the start of each pass).
  void NouvellePasse();
  uint64_t Empreinte() const;
  uint64_t OctetsLus() const { return Lus; }
  // errno of the first read error since the file was opened, 0 when none.
  int ErreurLecture() const { return Erreur; }
  // From now on, reads no byte past the first octets + 1 of the file.
  void Borner(uint64_t octets) { Borne = octets; }
  // A byte past the bound has been read: the file went past it.
  bool Deborde() const { return Position > Borne; }

  // Seam (RZQCrochetTest.h): called on the pass's thread before each read of the
  // file, so that a test changes the file at a known point of the pass.
  TCrochetTest<> TEST_AvantLecture;

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type decalage, std::ios_base::seekdir depuis,
                   std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

 private:
  int Descripteur;
  TTamponFlux Tampon;  // the file's bytes: wiped when the file is released
  XXH3_state_s* Etat;
  uint64_t Position = 0;  // of the next read in the file
  uint64_t Borne = UINT64_MAX;
  uint64_t Lus = 0;
  int Erreur = 0;
};

// One pass over the file: its buffer and the stream over it.
struct TPasseFichier {
  TPasseFichier(int descripteur, std::size_t tailleTampon)
      : Tampon(descripteur, tailleTampon), Flux(&Tampon) {}
  TTamponFichier Tampon;
  std::istream Flux;
};

// An open descriptor (or -1), closed when the object goes.
struct TDescripteur {
  explicit TDescripteur(int d) : Valeur(d) {}
  TDescripteur(TDescripteur&& autre) noexcept : Valeur(std::exchange(autre.Valeur, -1)) {}
  ~TDescripteur();
  TDescripteur& operator=(TDescripteur&&) = delete;
  int Valeur;
};

// What the open saw of the file, to tell it from what it became.
struct TEtatOuverture {
  dev_t Peripherique = 0;
  ino_t Inoeud = 0;
  timespec Modification{};
  // False for a file whose size the system does not tell from its bytes (those
  // of /proc give 0, those of /sys a page): a pass then reads what it finds.
  bool TailleSure = true;
};

// The file under test: its descriptor, its size at the open and its two
// passes, the encryption's (Lecture) and the comparison's (Relecture).
struct TFichierTeste {
  explicit TFichierTeste(TDescripteur descripteur);
  TDescripteur Descripteur;  // first: closed after the passes are gone
  TPasseFichier Lecture;
  TPasseFichier Relecture;
  uint64_t Taille = 0;  // bytes, as the open descriptor told
  TEtatOuverture Ouverture;
  // The first pass, under the names rzq stats reads it by.
  TTamponFichier& Tampon = Lecture.Tampon;
  std::istream& Flux = Lecture.Flux;
};

// Opens nom (bytes, in the system's encoding) read-only after the checks
// above, both passes bounded; raises Exception with a French message naming
// the file otherwise. pourquoi ends the refusal of a name that is not a
// regular file: why the caller needs one (« le test doit pouvoir le lire deux
// fois du début à la fin »).
std::unique_ptr<TFichierTeste> OuvrirFichierTeste(const std::string& nom, const char* pourquoi);

// The moment of a change for a reader that reads the file in one pass.
inline constexpr const char* kPendantLaLecture = "pendant sa lecture";

// Raises « Le fichier « nom » a changé <moment> ».
[[noreturn]] void SignalerChangement(const std::string& nom, const char* moment);

// Raises SignalerChangement(nom, moment) when the file is no longer the one
// opened, once a reader has read lus bytes of it where it meant to read prevus
// (its size at the open, or less when it reads only its start): the name leads
// to another file or to none, the file's size or modification time is not the
// open's, a pass read past its bound, or lus is not prevus (unless the size
// is not sure, see TEtatOuverture).
void VerifierInchange(const TFichierTeste& fichier, const std::string& nom, uint64_t lus,
                      uint64_t prevus, const char* moment);

// Raises « Erreur de lecture du fichier « nom » : <raison> » when a pass ended
// on a read error rather than at its end: a read error ends a stream as its
// end would, and a file that failed the same way twice would otherwise pass as
// identical to its first part.
void VerifierLecture(const TTamponFichier& passe, const std::string& nom);
inline void VerifierLecture(const TFichierTeste& fichier, const std::string& nom) {
  VerifierLecture(fichier.Tampon, nom);
}

}  // namespace rzq
