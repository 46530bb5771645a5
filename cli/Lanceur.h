// How every sub-command of rzq ends, in one place.
//
// main runs each command through Executer, so that one rule maps the way its
// work ends to the exit status:
//   - the status the work returns (0 success, 1 a failed verdict, 2 bad usage
//     already reported, 130 or 143 a stop already reported);
//   - EInterruption (a stop by SIGINT, SIGTERM or SIGHUP, once the run has written its
//     stop line and its clean-up lines; LancerCommandeLongue of CommandeLongue.h
//     writes it for the commands without a log): 128 + the signal (StatutArret);
//   - a failed write to standard output, in the work or when what it left
//     in the buffer is flushed (ESortieImpossible), as any other exception;
//   - any other exception: « rzq <commande> : <message> » on erreurs, then 2;
//     an exception of an unknown type: « rzq <commande> : erreur inconnue ».
// The work has released everything (its progress line, its signal handlers)
// by the time the message is written.
#pragma once

#include <cstdio>
#include <functional>

namespace rzq::cli {

int Executer(const char* commande, const std::function<int()>& travail,
             std::FILE* erreurs = stderr);

}  // namespace rzq::cli
