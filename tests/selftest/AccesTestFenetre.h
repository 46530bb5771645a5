// RZQTester's window as its tests reach it: TAccesTest (RZQCrochetTest.h)
// for the run's logic, to inject faults, and the iteration count the run will
// read.
#pragma once

#include <cstdint>

#include "RZQCrochetTest.h"
#include "URZQTest.h"

namespace rzq {

template <>
struct TAccesTest<TForm2> {
  static TSeriesAutotest& Autotest(TForm2& f) { return f.Series; }
  static uint32_t NbIterations(const TForm2& f) { return f.NbIterations.load(); }
};

namespace test {
using TAccesFenetre = TAccesTest<TForm2>;
}  // namespace test

}  // namespace rzq
