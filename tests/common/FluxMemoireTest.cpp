/*
 * Exercises an in-memory stream through the ordinary iostream calls, checking its contents, size
 * and positions. One test pushes seeded pseudo-random bytes through bulk and single-character
 * calls; the other moves the read and write positions over a six-byte text. Each test builds its
 * own stream, so neither depends on the other.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "FluxMemoire.h"

namespace rzq {
namespace {

TEST(FluxMemoire, WritesAcrossChunksAndReadsBack) {
  // Three whole chunks and a partial one, so the last bulk calls must cross chunk boundaries and
  // stop inside a chunk.
  const std::size_t n = 3 * TTamponMemoire::kTailleMorceau + 12345;
  std::string donnees(n, '\0');
  std::mt19937 g(1);
  for (char& c : donnees) c = static_cast<char>(g());

  TFluxMemoire flux;
  EXPECT_EQ(flux.Taille(), 0u);
  flux.write(donnees.data(), 1000);  // bulk, then byte by byte, then bulk
  for (std::size_t i = 1000; i < 2000; ++i) flux.put(donnees[i]);
  flux.write(donnees.data() + 2000, static_cast<std::streamsize>(n - 2000));
  EXPECT_EQ(flux.Taille(), n);

  std::string relu(n, '\0');
  flux.seekg(0);
  flux.read(relu.data(), 7);
  for (std::size_t i = 7; i < 5000; ++i) relu[i] = static_cast<char>(flux.get());
  flux.read(relu.data() + 5000, static_cast<std::streamsize>(n - 5000));
  EXPECT_EQ(relu, donnees);
  EXPECT_EQ(static_cast<std::size_t>(flux.tellg()), n);
  EXPECT_EQ(flux.get(), std::char_traits<char>::eof());
}

TEST(FluxMemoire, PositionsAndSeeks) {
  TFluxMemoire flux;
  char c = 0;
  EXPECT_FALSE(flux.read(&c, 1));  // empty
  // The failed read left failbit set; until it is cleared, the insertion below would write
  // nothing.
  flux.clear();
  flux << "abcdef";
  flux.seekg(2);
  EXPECT_EQ(flux.get(), 'c');
  EXPECT_EQ(flux.tellg(), 3);
  flux.seekp(1);
  flux << 'X';  // overwrites in place, the size stays
  EXPECT_EQ(flux.Taille(), 6u);
  flux.seekg(0);
  std::string tout(6, '\0');
  flux.read(tout.data(), 6);
  EXPECT_EQ(tout, "aXcdef");
  flux.seekg(0, std::ios_base::end);
  EXPECT_EQ(flux.tellg(), 6);
  flux.seekg(7);  // past the end: refused
  EXPECT_TRUE(flux.fail());
}

}  // namespace
}  // namespace rzq
