// The file tester's run, free of any window: encrypts one file into memory,
// decrypts the result into a second memory stream and compares it with the
// file. RZQFileTester's window and `rzq filetest` both run it, so their logs
// are the same line for line.
//
// A run owns five objects from its start to its clean-up: the file stream, the
// cipher stream, the decoded stream, the encoder and the decoder. It writes its
// log through a Trace sink, one call per line, in UTF-8. A run works on the
// thread that calls it (the trace and the steps are called there); the encoder
// and the decoder draw from the process-wide generator.
//
// Progress and stop: given a TProgression, the run states its total once the
// file is open (its size three times: bytes encrypted, decrypted, compared) and
// reports between batches. A stop writes « Test interrompu à la demande de
// l'utilisateur », then the clean-up lines (the separator and the closing
// line), releases everything and leaves as EInterruption, which a front end
// shows as no error.
#pragma once

#include <functional>
#include <istream>
#include <string>

#include "RZQProgression.h"
#include "RZQRun.h"

namespace rzq {

// The moments a caller may act on during a run (both may be left empty).
struct TEtapesRun {
  // After the first line and the separator, before the run's clock starts:
  // the window disables its button here.
  std::function<void()> AvantDebut;
  // Last step of the clean-up, after the five objects are released, whether
  // the run ended normally or through an error: the window enables its button.
  std::function<void()> ApresLiberation;
};

// True when the bytes of a and b from their current positions to their ends are
// the same in number and in value. Reads both in large chunks; the result is
// the one of a byte-by-byte comparison that stops at the first difference.
// suivi, when given, hears of each chunk of a compared.
bool ComparerFlux(std::istream& a, std::istream& b, TSuivi* suivi = nullptr);

// One run on the file named nomFichier (a path in the system's encoding, any
// bytes): the first line, the separator, then the protected part and its
// clean-up (the separator and the closing line with the elapsed milliseconds).
// Returns true for the OK verdict, false for ECHEC. An error leaves as an
// exception once the clean-up has written its lines and released everything:
// a file that cannot be opened, is not a regular file or would need more
// memory than there is (all refused at the open, before any stream grows), a
// read error, a file that changed between the encryption and the comparison, a
// decoder error, memory exhausted, or the trace's own exception. A stop leaves
// the same way, as EInterruption, when progression is given.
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
