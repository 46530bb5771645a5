/*
 * Converts raw command-line bytes to QString and back, and fills closed standard descriptors.
 * Decoding consumes one well-formed UTF-8 sequence at a time and turns a byte that starts none
 * into a lone surrogate; encoding recognises that surrogate and restores the byte. Both directions
 * rely on the same kOctetIsole offset, so they must change together.
 */
#include "Arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "TexteOctets.h"

namespace rzq::cli {

namespace {
constexpr char16_t kOctetIsole = 0xDC00;  // U+DC80..U+DCFF: bytes 0x80..0xFF
}

QStringList ArgumentsDeLaLigne(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(DecoderArgument(argv[i]));
  return arguments;
}

void ReserverDescripteursStandard() {
  for (int descripteur = 0; descripteur <= 2; ++descripteur) {
    if (::fcntl(descripteur, F_GETFD) >= 0 || errno != EBADF) continue;
    // open takes the lowest free number: this one. Opened the other way round
    // from its use, so that reading it, or writing it, fails as on a closed one.
    const int remplacant = ::open("/dev/null", descripteur == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (remplacant >= 0 && remplacant != descripteur) ::close(remplacant);
  }
}

QString DecoderArgument(const std::string& octets) {
  QString texte;
  std::string_view reste(octets);
  while (!reste.empty()) {
    const std::size_t n = LongueurUtf8(reste);
    if (n == 0) {
      // A stray 0xE9 becomes U+DCE9, and a single byte is consumed, so decoding resumes right
      // after it.
      texte.push_back(QChar(static_cast<char16_t>(kOctetIsole + static_cast<uint8_t>(reste[0]))));
      reste.remove_prefix(1);
    } else {
      texte.append(QString::fromUtf8(reste.data(), static_cast<qsizetype>(n)));
      reste.remove_prefix(n);
    }
  }
  return texte;
}

std::string OctetsArgument(const QString& argument) {
  std::string octets;
  const qsizetype n = argument.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = argument.at(i);
    // Pairs are tested first because a low half can fall in the stray-byte range: U+1F480 is D83D
    // DC80, and its second unit alone would be written as the byte 0x80.
    if (c.isHighSurrogate() && i + 1 < n && argument.at(i + 1).isLowSurrogate()) {
      octets += argument.mid(i, 2).toStdString();
      ++i;
    } else if (c.unicode() >= kOctetIsole + 0x80 && c.unicode() <= kOctetIsole + 0xFF) {
      octets += static_cast<char>(c.unicode() - kOctetIsole);
    } else {
      octets += QString(c).toStdString();
    }
  }
  return octets;
}

std::string ArgumentAffichable(const QString& argument) {
  return TexteAffichable(OctetsArgument(argument));
}

}  // namespace rzq::cli
