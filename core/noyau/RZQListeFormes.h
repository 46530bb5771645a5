// The kernel's forms (RZQNoyau.h), one line each, the least preferred first:
// where RZQ_FORM names none, the last one that the processor runs is used.
// RZQ_FORME(Nom) stands for the row rzq::formes::kForme<Nom>, defined in the
// form's own file, RZQForme<Nom>.cpp, which the build compiles for this line
// (core/CMakeLists.txt reads the lines RZQ_FORME(Nom) here: one a line, as
// below). Included by RZQNoyau.cpp only.
RZQ_FORME(Portable)
#if defined(__x86_64__)
RZQ_FORME(Avx2)
RZQ_FORME(Avx512Bw)
RZQ_FORME(Avx512Vbmi)
#endif
