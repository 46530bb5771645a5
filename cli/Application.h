// The application object of one run of rzq.
//
// Every command runs under a QCoreApplication, except `rzq stats --plot`,
// which draws text and so needs a QGuiApplication: that one is built on the
// offscreen platform, which needs no display. Called once by main, before any
// other toolkit object.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <memory>

namespace rzq::cli {

// arguments: the command line as typed (program, command, options); argc and
// argv are what the toolkit is given.
std::unique_ptr<QCoreApplication> CreerApplication(const QStringList& arguments, int& argc,
                                                   char** argv);

}  // namespace rzq::cli
