// The main of the window tests: a QApplication with Qt's texts in French,
// created only when tests run, so that listing them needs no window system.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>

#include "Fenetre.h"
#include "RZQTools.h"

int main(int argc, char** argv) {
  bool lister = false;
  for (int i = 1; i < argc; ++i) lister = lister || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  ::testing::InitGoogleTest(&argc, argv);
  if (lister) return RUN_ALL_TESTS();
  rzq::GenerateurCommun();  // the process-wide generator exists before any draw
  QApplication application(argc, argv);
  rzq::Franciser(application);
  return RUN_ALL_TESTS();
}
