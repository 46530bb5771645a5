// The round trip on two threads: what each policy does when the decoder fails,
// which failure leaves when both sides fail, and a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "Aides.h"
#include "AllerRetour.h"
#include "FluxMemoire.h"
#include "RZQTools.h"

namespace rzq {
namespace {

std::string OctetsAleatoires(std::size_t n) {
  std::mt19937 g(1);
  std::string octets(n, '\0');
  for (char& c : octets) c = static_cast<char>(g());
  return octets;
}

// A source whose read raises once it has given all its bytes, when asked to.
class TSource : public std::streambuf {
 public:
  TSource(const std::string& octets, bool echoueALaFin) : Octets(octets), Echoue(echoueALaFin) {}
  std::size_t Lus() const { return Position; }

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    if (Echoue && Position == Octets.size()) throw Exception("lecture");
    const std::size_t k = std::min(static_cast<std::size_t>(n), Octets.size() - Position);
    std::memcpy(s, Octets.data() + Position, k);
    Position += k;
    return static_cast<std::streamsize>(k);
  }
  int_type underflow() override {
    char c;
    return xsgetn(&c, 1) == 1 ? traits_type::to_int_type(c) : traits_type::eof();
  }

 private:
  const std::string& Octets;
  bool Echoue;
  std::size_t Position = 0;
};

TAllerRetour Options(std::size_t capacite, TSiDecodeurEchoue si) {
  return {.Capacite = capacite,
          .SiDecodeurEchoue = si,
          .CompterOctetsDecodes = false,
          .FinChiffrement = {}};
}
const TAllerRetour kArreter = Options(std::size_t{4} << 20, TSiDecodeurEchoue::ArreterEncodeur);

// A decoder out of phase fails on its own thread: its message leaves once, and
// the encoder, held by the bounded stream, stops long before the end of a
// large source.
TEST(AllerRetour, DecoderFailureStopsTheEncoderAndIsReportedOnce) {
  const std::string octets = OctetsAleatoires(20'000'000);
  std::istringstream source(octets);
  std::ostringstream destination;
  TRZQChiffre encodeur;
  TRZQDechiffre decodeur;  // its own grid: not in phase
  try {
    ChiffrerDechiffrer(encodeur, decodeur, source, destination, nullptr, kArreter);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), kMessagePhasePerdue);
  }
  EXPECT_LT(static_cast<std::size_t>(source.tellg()), octets.size() / 2);
}

// A failure on the encoder's side (here at its end) ends the decoder's wait,
// and only that failure leaves.
TEST(AllerRetour, EncoderSideFailureEndsTheDecoder) {
  const std::string octets = OctetsAleatoires(100'000);
  std::istringstream source(octets);
  std::ostringstream destination;
  TRZQChiffre encodeur;
  TRZQDechiffre decodeur;
  decodeur.Copier(encodeur);
  TAllerRetour echecALaFin = kArreter;
  echecALaFin.FinChiffrement = [] { throw Exception("fin"); };
  EXPECT_THROW(ChiffrerDechiffrer(encodeur, decodeur, source, destination, nullptr, echecALaFin),
               Exception);
  // In phase, the same pair gives the bytes back.
  source.clear();
  source.seekg(0);
  TRZQChiffre e2;
  TRZQDechiffre d2;
  d2.Copier(e2);
  std::ostringstream decode;
  ChiffrerDechiffrer(e2, d2, source, decode, nullptr, kArreter);
  EXPECT_EQ(decode.str(), octets);
}

// With a decoder out of phase that fails at once, through a ring far smaller
// than the cipher stream: when the encoder goes on, it reads its whole source
// and draws exactly what it draws alone, and its own failure (a read error at
// the end) leaves before the decoder's; when it stops, the decoder's leaves.
TEST(AllerRetour, DecoderFailurePolicy) {
  struct TCas {
    const char* Nom;
    TSiDecodeurEchoue Si;
    bool SourceEchoue;
    const char* Erreur;
    bool SourceEntiere;
  };
  const std::string octets = OctetsAleatoires(1'000'000);
  for (const TCas& c : {
           TCas{"Poursuivre", TSiDecodeurEchoue::PoursuivreEncodeur, false, kMessagePhasePerdue,
                true},
           TCas{"PoursuivreLectureEnErreur", TSiDecodeurEchoue::PoursuivreEncodeur, true, "lecture",
                true},
           TCas{"ArreterLectureEnErreur", TSiDecodeurEchoue::ArreterEncodeur, true,
                kMessagePhasePerdue, false},
       }) {
    SCOPED_TRACE(c.Nom);
    // The encoder alone on the same source: its draws.
    GenerateurCommun().Ensemencer(77);
    {
      TRZQChiffre encodeur;
      TRZQDechiffre decodeur;
      TSource tampon(octets, c.SourceEchoue);
      std::istream source(&tampon);
      TFluxMemoire chiffre;
      EXPECT_EQ(test::Erreur<Exception>([&] { encodeur.ChiffrerFlux(source, chiffre); }),
                c.SourceEchoue ? "lecture" : "");
    }
    const uint32_t apresEncodeurSeul = GenerateurCommun().Next();

    GenerateurCommun().Ensemencer(77);
    TRZQChiffre encodeur;
    TRZQDechiffre decodeur;  // its own grid: not in phase
    TSource tampon(octets, c.SourceEchoue);
    std::istream source(&tampon);
    TFluxMemoire destination;
    EXPECT_EQ(test::Erreur<Exception>([&] {
                ChiffrerDechiffrer(encodeur, decodeur, source, destination, nullptr,
                                   Options(4096, c.Si));
              }),
              c.Erreur);
    EXPECT_EQ(tampon.Lus() == octets.size(), c.SourceEntiere);
    if (c.SourceEntiere) {
      EXPECT_EQ(GenerateurCommun().Next(), apresEncodeurSeul);
    }
  }
}

// A stop leaves as such, even when the decoder has failed meanwhile and the
// encoder goes on; with the bytes counted, each plain byte back counts once.
TEST(AllerRetour, StopAndProgress) {
  const std::string octets = OctetsAleatoires(300'000);
  TAllerRetour options = Options(4096, TSiDecodeurEchoue::PoursuivreEncodeur);
  options.CompterOctetsDecodes = true;
  {
    TRZQChiffre encodeur;
    TRZQDechiffre decodeur;  // not in phase
    std::istringstream source(octets);
    std::ostringstream destination;
    TProgression progression;
    progression.Arreter();
    EXPECT_THROW(ChiffrerDechiffrer(encodeur, decodeur, source, destination, &progression, options),
                 EInterruption);
  }
  TRZQChiffre encodeur;
  TRZQDechiffre decodeur;
  decodeur.Copier(encodeur);
  std::istringstream source(octets);
  std::ostringstream destination;
  TProgression progression;
  ChiffrerDechiffrer(encodeur, decodeur, source, destination, &progression, options);
  EXPECT_EQ(destination.str(), octets);
  EXPECT_EQ(progression.UnitesFaites(), octets.size());
}

}  // namespace
}  // namespace rzq
