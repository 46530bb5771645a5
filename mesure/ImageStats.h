// The picture of `rzq stats --plot`: for each input, the histogram of the
// cipher byte frequencies (256 bars against the uniform expectation), the
// same frequencies as a 16 x 16 map (row: high four bits, column: low four),
// the tests' p-values beside the control's (bars of -log10 p against the
// suspect threshold), and the counts of equal bytes and repeats against what
// a uniform stream gives, the control's beside them.
//
// TImageStats owns the file being written. Built before the long run, it
// checks the name (.png or .svg), refuses a folder, and an existing file
// unless asked to replace it, and opens an unnamed file in the target's folder
// (O_TMPFILE), so that a name that cannot be written is told at once. Ecrire
// draws the picture into that file and links it into place only once it is
// complete, every byte of it written and synced (a failure leaves the old
// file as it was): whatever ends the process before, SIGKILL included, no
// file is left. With --force the complete picture takes a name of this run's
// own beside the target just long enough to be renamed over it, with the
// signals held back; such a name left by a run that died there is removed by
// a later one.
// On a file system without unnamed files, a named temporary file beside the
// target takes its place, removed by the clean-up (not after SIGKILL).
// Needs a QGuiApplication (fonts); the offscreen platform will do. One thread.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RZQStatistiques.h"

class QPainter;

namespace rzq::stats {

// A test of the panel: its name, the cipher's p-value and the control's when
// it has the test.
struct TTestImage {
  QString Nom;
  double P = 1;
  std::optional<double> PControle;
};

// A count of the panel against its expectation, the control's beside it.
struct TComptageImage {
  QString Nom;
  TComptage Chiffre;
  std::optional<TComptage> Controle;
};

// One panel: an input's cipher byte frequencies, with its caption, its tests
// and its counts.
struct TPanneauImage {
  QString Titre;
  TFrequences Frequences{};
  std::vector<TTestImage> Tests;
  std::vector<TComptageImage> Comptages;
};

enum class TFormatImage { Png, Svg };

class TImageStats {
 public:
  // Size of a picture of n panels, in pixels (and SVG user units).
  static QSize Taille(int panneaux);
  // The format that the name's extension asks for (either case), or nothing.
  static std::optional<TFormatImage> Format(const std::string& nom);
  // Draws the picture on a painter whose device has Taille(panneaux.size()).
  static void Dessiner(QPainter& peintre, const QString& titre,
                       const std::vector<TPanneauImage>& panneaux);

  // nom: the file name's bytes. Raises Exception with a French message when
  // the extension is unknown, the name is a folder, the file exists and
  // remplacer is false, or no file can be made in its folder.
  TImageStats(std::string nom, bool remplacer);
  ~TImageStats();
  TImageStats(const TImageStats&) = delete;
  TImageStats& operator=(const TImageStats&) = delete;

  // Draws, writes and puts into place; raises Exception on failure (nothing is
  // then left behind).
  void Ecrire(const QString& titre, const std::vector<TPanneauImage>& panneaux);
  // The same for a picture of another command: dessiner paints it on a device
  // of this size.
  void Ecrire(const QString& titre, QSize taille, const std::function<void(QPainter&)>& dessiner);

 private:
  std::string Nom;
  TFormatImage FormatFichier = TFormatImage::Png;
  bool Remplacer;
  std::string CheminDescripteur() const;  // /proc/self/fd/N
  QByteArray Encoder(const QString& titre, QSize taille,
                     const std::function<void(QPainter&)>& dessiner) const;
  void PlacerAnonyme();
  void RetirerRemplacementsAbandonnes() const;
  void PlacerNomme();
  [[noreturn]] void SignalerPlacement(int erreur) const;

  std::string Dossier;  // the target's folder, "." when the name has none
  // With --force, the picture's own name just before the rename: the prefix
  // ".<nom>.rzq-remplacement", then the process and a random suffix.
  std::string PrefixeRemplacement;
  std::string NomRemplacement;
  // Age of a picture under such a name past which its run is taken as dead.
  static constexpr time_t kAbandon = 10 * 60;
  std::string NomTemporaire;  // the named temporary file; empty when unnamed or placed
  int Descripteur = -1;       // of the picture's file, -1 once closed
};

}  // namespace rzq::stats
