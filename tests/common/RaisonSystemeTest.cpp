/*
 * Checks the text given for an errno value: common errors have a fixed French wording, and two
 * other numbers must give exactly what strerror gives. The numbers are passed directly, so no
 * system call has to fail for real.
 */
#include "RaisonSysteme.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace rzq {
namespace {

TEST(RaisonSysteme, TheErrorsAUserMeetsAreInFrench) {
  const std::pair<int, const char*> cas[] = {
      {ENOENT, "aucun fichier ou dossier de ce nom"},
      {EACCES, "permission refusée"},
      {EISDIR, "c'est un dossier"},
      {ENOTDIR, "un élément du chemin n'est pas un dossier"},
      {ELOOP, "trop de liens symboliques"},
      {ENAMETOOLONG, "nom de fichier trop long"},
      {EIO, "erreur d'entrée-sortie"},
      {ENOSPC, "plus de place sur le disque"},
      {EROFS, "système de fichiers en lecture seule"},
      {EMFILE, "trop de fichiers ouverts par le programme"},
      {ENOMEM, "mémoire insuffisante"},
      {EBADF, "descripteur de fichier invalide"},
  };
  for (const auto& [erreur, texte] : cas) EXPECT_EQ(RaisonSysteme(erreur), texte) << erreur;
}

// EPROTONOSUPPORT is a named error absent from the French table above, 9999 a number without a
// name; both must take the same fallback.
TEST(RaisonSysteme, TheRestFallsBackToTheSystemsText) {
  // Copied at once: the text of an unknown number lives only until the next
  // strerror call, which RaisonSysteme makes.
  for (const int erreur : {EPROTONOSUPPORT, 9999}) {
    const std::string systeme = std::strerror(erreur);
    EXPECT_EQ(RaisonSysteme(erreur), systeme) << erreur;
  }
}

}  // namespace
}  // namespace rzq
