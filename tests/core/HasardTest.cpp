#include <gtest/gtest.h>

#include "Aides.h"
#include "RZQTools.h"

namespace rzq {
namespace {

// A private generator in the same state as the process-wide one.
struct Reference {
  TIARand g;
  explicit Reference(uint32_t graine) {
    g.Ensemencer(graine);
    GenerateurCommun().Ensemencer(graine);
  }
};

TEST(Hasard, TakesOneOutputModuloTheBound) {
  Reference ref(42);
  struct {
    uint16_t borne;
    uint32_t modulo;
  } const cas[] = {{1, 1},     {2, 2},     {4, 4},   {8, 8}, {16, 16},   {32, 32},     {64, 64},
                   {128, 128}, {256, 256}, {13, 13}, {5, 5}, {300, 256}, {65535, 256}, {0, 256}};
  for (int tour = 0; tour < 300; ++tour) {  // crosses a batch boundary
    for (const auto& c : cas) {
      ASSERT_EQ(Hasard(c.borne), ref.g.Next() % c.modulo) << "bound " << c.borne;
    }
  }
}

TEST(Hasard, FirstDrawTakesTheTopOfTheBatch) {
  test::Scripter({0x12345678, 0x9ABCDEF0});
  EXPECT_EQ(Hasard(256), 0x78);
  EXPECT_EQ(Hasard(256), 0xF0);
}

}  // namespace
}  // namespace rzq
