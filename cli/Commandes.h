// The sub-commands of rzq. Each takes the whole argument list (program name,
// then the sub-command's name, then its options) and returns the exit status:
// 0 success, 1 a failed verdict, 2 an error or bad usage, 129, 130 or 143
// when SIGHUP, SIGINT or SIGTERM stopped its run.
#pragma once

#include <QStringList>

namespace rzq::cli {

int SelfTest(const QStringList& arguments);
int FileTest(const QStringList& arguments);
int Speed(const QStringList& arguments);
// rzq stats: 0 whatever the figures, or 1 under --strict when a test of a
// cipher row is marked; 2 on an error or bad usage.
int Stats(const QStringList& arguments);
// rzq flux: the raw cipher stream of one input on standard output; 0 when it
// is written whole or its reader closes the pipe, 2 on an error or bad usage.
int Flux(const QStringList& arguments);
// rzq evaluate: the cipher judged across many keys; 0, or 1 under --strict
// when a row is marked, 2 on an error or bad usage.
int Evaluate(const QStringList& arguments);
// rzq version, rzq --version: the version, the source revision when the build
// knows it, the stream forms this processor runs and the one in use, and
// whether secret memory can be locked for what the commands need.
int Version(const QStringList& arguments);

}  // namespace rzq::cli
