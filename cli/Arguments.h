// The command line as the user typed it, byte for byte.
//
// rzq reads its arguments from argv itself, before any toolkit object is
// built, so that none is taken out (QCoreApplication removes options of its
// own) and none is decoded with a loss. Each argument becomes a QString in
// which well-formed UTF-8 is decoded and every other byte b is kept as the
// lone surrogate U+DC00 + b, which no UTF-8 text yields; OctetsArgument gives
// the bytes back. Free functions; any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace rzq::cli {

QStringList ArgumentsDeLaLigne(int argc, const char* const* argv);

// Gives each of the standard descriptors 0, 1 and 2 that is closed a stand-in
// on /dev/null, before anything else opens a file: no other file then takes
// its number. Standard input's is opened write-only, the others read-only, so
// that reading a closed standard input, or writing a closed standard output,
// fails (EBADF) instead of reading nothing or landing elsewhere. Call first
// thing in main.
void ReserverDescripteursStandard();
QString DecoderArgument(const std::string& octets);
std::string OctetsArgument(const QString& argument);

// The argument as UTF-8 text for a message, its stray bytes shown as \xHH.
std::string ArgumentAffichable(const QString& argument);

}  // namespace rzq::cli
