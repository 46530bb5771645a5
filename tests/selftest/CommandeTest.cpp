// `rzq selftest` as a user runs it: its log, its exit status, its usage errors.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>

#include "Journal.h"
#include "Processus.h"

namespace {

using rzq::test::Masquer;

// Puts the subcommand in front of the options, so each case lists only what follows `rzq
// selftest`; an empty list runs it with its defaults.
rzq::test::TResultatRzq Rzq(const QStringList& options) {
  return rzq::test::LancerRzq(QStringList{"selftest"} + options, 120'000);
}

TEST(CommandeTest, RunPassesWithEveryKindOfOptions) {
  // The expected log depends only on the series and iteration counts: method, secure mode and seed
  // leave the masked lines unchanged. The seeds are the two ends of the 32-bit range, 0 and 2^32 -
  // 1.
  const std::pair<QStringList, rzq::test::TLignes> cas[] = {
      {{}, rzq::test::RunReussi(1, 1000)},
      {{"--series", "3", "--iterations", "1", "--method", "1", "--no-secure", "--seed", "0"},
       rzq::test::RunReussi(3, 1)},
      {{"--series=2", "--iterations=700", "--method=all", "--secure", "--seed=4294967295"},
       rzq::test::RunReussi(2, 700)},
  };
  for (const auto& [options, attendu] : cas) {
    const rzq::test::TResultatRzq r = Rzq(options);
    EXPECT_EQ(r.Statut, 0) << options.join(' ').toStdString() << "\n" << r.Erreurs;
    // Durations differ from run to run, so they are masked before the lines are compared.
    EXPECT_EQ(Masquer(rzq::test::Decouper(r.Sortie)), attendu);
    EXPECT_EQ(r.Erreurs, "");
  }
}

TEST(CommandeTest, HelpNamesEveryOption) {
  const rzq::test::TResultatRzq r = Rzq({"--help"});
  EXPECT_EQ(r.Statut, 0);
  // rfind with position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(r.Sortie.rfind("Utilisation : rzq selftest [options]", 0), 0u) << r.Sortie;
  for (const char* option :
       {"--series", "--iterations", "--method", "--secure", "--no-secure", "--seed", "--help"}) {
    // "--secure" does not occur inside "--no-secure", so each of the two needs its own mention.
    EXPECT_NE(r.Sortie.find(option), std::string::npos) << option;
  }
}

// Bad usage: status 2, nothing run, a message that names what is wrong.
TEST(CommandeTest, BadUsageIsRefused) {
  // Numeric cases sit just outside the accepted range: 4294967296 is one more than the seed
  // accepted above. Repeating --series is refused although 2 and 3 are each valid.
  const std::pair<QStringList, const char*> cas[] = {
      {{"--series", "0"}, "--series"},
      {{"--series", "101"}, "--series"},
      {{"--series", "deux"}, "--series"},
      {{"--series", " 2"}, "--series"},
      {{"--iterations", "0"}, "--iterations"},
      {{"--iterations", "10000001"}, "--iterations"},
      {{"--iterations", "-5"}, "--iterations"},
      {{"--method", "6"}, "--method"},
      {{"--method", "Toutes"}, "--method"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--seed"}, "seed"},
      {{"--secure", "--no-secure"}, "--no-secure"},
      {{"--series", "2", "--series", "3"}, "--series"},
      {{"--vite"}, "vite"},
      {{"encore"}, "encore"},
  };
  for (const auto& [options, nom] : cas) {
    const rzq::test::TResultatRzq r = Rzq(options);
    EXPECT_EQ(r.Statut, 2) << options.join(' ').toStdString();
    EXPECT_EQ(r.Sortie, "") << options.join(' ').toStdString();
    EXPECT_EQ(r.Erreurs.rfind("rzq selftest : ", 0), 0u) << r.Erreurs;
    EXPECT_NE(r.Erreurs.find(nom), std::string::npos) << r.Erreurs;
  }
}

}  // namespace
