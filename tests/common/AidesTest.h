// What the file tester's tests share: a temporary folder of test files and the
// expected log lines, with the elapsed time masked as Masquer masks it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Journaux.h"

namespace rzq::test {

// A fresh folder under the system's temporary folder, removed with its files.
class TDossierTemporaire {
 public:
  TDossierTemporaire() {
    std::string modele =
        (std::filesystem::temp_directory_path() / "rzqfiletestrun-XXXXXX").string();
    Chemin = ::mkdtemp(modele.data());
  }
  ~TDossierTemporaire() {
    std::error_code ignoree;
    std::filesystem::remove_all(Chemin, ignoree);
  }
  TDossierTemporaire(const TDossierTemporaire&) = delete;
  TDossierTemporaire& operator=(const TDossierTemporaire&) = delete;

  std::string Fichier(const std::string& nom, const std::string& octets) const {
    const std::string chemin = (Chemin / nom).string();
    std::ofstream(chemin, std::ios::binary)
        .write(octets.data(), static_cast<std::streamsize>(octets.size()));
    return chemin;
  }
  std::string Dossier() const { return Chemin.string(); }

 private:
  std::filesystem::path Chemin;
};

inline std::string OctetsAleatoires(std::size_t n, unsigned graine = 1) {
  std::mt19937 generateur(graine);
  std::string octets(n, '\0');
  for (char& c : octets) c = static_cast<char>(generateur() & 0xFF);
  return octets;
}

// The threads of this process, as the system counts them.
inline int NombreDeFils() {
  std::ifstream etat("/proc/self/status");
  for (std::string ligne; std::getline(etat, ligne);)
    if (ligne.rfind("Threads:", 0) == 0) return std::stoi(ligne.substr(8));
  return -1;
}

inline const std::string kSeparateur(100, '-');
inline const std::string kInitialisation = "Initialisation - Creation des objets et des grilles";
inline const std::string kFin = "Terminé en #ms - Libération des objets";

// The log of a run that reaches its verdict, one entry per line as displayed.
inline std::vector<std::string> JournalComplet(bool identique) {
  return {kInitialisation,
          kSeparateur,
          "1 - Chiffrement du fichier dans un flux en mémoire",
          "2 - Déchiffrement du fichier dans un autre flux en mémoire",
          "3 - Comparaison du flux obtenu avec le fichier fourni",
          "",
          identique ? "OK - Le flux décodé est identique au fichier fourni"
                    : "ECHEC - Le flux décodé est différent du fichier fourni",
          kSeparateur,
          kFin};
}

// The log of a run whose file could not be opened.
inline std::vector<std::string> JournalErreurOuverture() {
  return {kInitialisation, kSeparateur, kSeparateur, kFin};
}

}  // namespace rzq::test
