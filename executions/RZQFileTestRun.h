// The file tester's run, free of any window: encrypts one file, decrypts the
// result and compares it with the file. RZQFileTester's window and `rzq
// filetest` both run it, so their logs are the same line for line.
//
// The three steps overlap over bounded memory, on two threads
// (ChiffrerDechiffrer): the encoder, on the thread that calls the run, reads
// the file and hands the cipher stream to the decoder through a bounded
// in-memory stream; the decoder, on a thread of its own, decodes it piece by
// piece, and each decoded piece is compared at once with a second, independent
// read of the file. A decoder failure stops the encoder at once. The memory is
// the same whatever the file's size.
//
// A run owns five objects from its start to its clean-up: the file (its two
// reads), the cipher stream, the decoded stream (the comparison), the encoder
// and the decoder, and the decoder's thread, which has ended before anything
// is released. It writes its log through a Trace sink, one call per line, in
// UTF-8, on the thread that calls it; each step's line is written as the step
// starts, so the three come before any byte is read.
//
// Progress and stop: given a TProgression, the run states its total once the
// file is open (its size: the bytes compared) and reports each piece compared.
// A stop, seen by either thread, ends both: the log gets « Test interrompu à la
// demande de l'utilisateur », then the clean-up lines (the separator and the
// closing line); everything is released and the run leaves as EInterruption,
// which a front end shows as no error. When the run returns normally, the
// figures done equal the total for a file that kept its size (0 of 0 for an
// empty file).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "RZQCrochetTest.h"
#include "RZQProgression.h"
#include "RZQRun.h"

namespace rzq {

struct TFichierTeste;

// The moments a caller may act on during a run (each may be left empty).
struct TEtapesRun {
  // After the first line and the separator, before the run's clock starts:
  // the window disables its button here.
  std::function<void()> AvantDebut;
  // Last step of the clean-up, after the objects are released, whether
  // the run ended normally or through an error: the window enables its button.
  std::function<void()> ApresLiberation;
  // Seam (RZQCrochetTest.h): once the file is open, before any byte of it is
  // read (to set its passes' seams).
  TCrochetTest<void(TFichierTeste&)> TEST_FichierOuvert = {};
};

// Why the run refuses a name that is not a regular file.
inline constexpr const char* kPourquoiFichierOrdinaire =
    "le test doit pouvoir le lire deux fois du début à la fin";

// The capacity of the ring between the encoder and the decoder, in bytes.
inline constexpr std::size_t kCapaciteFluxChiffre = std::size_t{4} << 20;

// One run on the file named nomFichier (a path in the system's encoding, any
// bytes): the first line, the separator, then the protected part and its
// clean-up (the separator and the closing line with the elapsed milliseconds).
// Returns true for the OK verdict, false for ECHEC. An error leaves as an
// exception once the clean-up has written its lines and released everything:
// no name, a file that cannot be opened or is not a regular file (refused at
// the open, before anything is created), a read error, a file that changed
// during the run (its bytes differ between the encryption and the comparison,
// their count is not its size at the open, or the file is no longer the one
// opened: see VerifierInchange), a decoder error, memory exhausted, or the trace's own exception. A
// stop leaves the same way, as EInterruption, when progression is given.
bool TesterFichier(const std::string& nomFichier, const TTrace& trace,
                   const TEtapesRun& etapes = {}, TProgression* progression = nullptr);

// The log's fixed lines.
inline constexpr const char* kLigneInitialisation =
    "Initialisation - Creation des objets et des grilles";
inline constexpr const char* kLigneChiffrement =
    "1 - Chiffrement du fichier dans un flux en mémoire";
inline constexpr const char* kLigneDechiffrement =
    "2 - Déchiffrement du fichier dans un autre flux en mémoire";
inline constexpr const char* kLigneComparaison =
    "3 - Comparaison du flux obtenu avec le fichier fourni";
inline constexpr const char* kVerdictOK = "OK - Le flux décodé est identique au fichier fourni";
inline constexpr const char* kVerdictEchec =
    "ECHEC - Le flux décodé est différent du fichier fourni";

}  // namespace rzq
