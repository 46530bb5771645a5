// The picture of `rzq stats --plot`: for each input, the histogram of the
// cipher byte frequencies (256 bars against the uniform expectation) and the
// same frequencies as a 16 x 16 map (row: high four bits, column: low four).
//
// TImageStats owns the file being written. Built before the long run, it
// checks the name (.png or .svg), refuses an existing file unless asked to
// replace it, and opens a temporary file beside it, so that a name that cannot
// be written is told at once. Ecrire draws the picture into the temporary file
// and renames it into place; a picture that was not written leaves no file
// behind. Needs a QGuiApplication (fonts); the offscreen platform will do.
// One thread.
#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "RZQStatistiques.h"

class QPainter;

namespace rzq::cli {

// One panel: an input's cipher byte frequencies, with its caption.
struct TPanneauImage {
  QString Titre;
  stats::TFrequences Frequences{};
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
  // the extension is unknown, the file exists and remplacer is false, or the
  // temporary file cannot be made.
  TImageStats(std::string nom, bool remplacer);
  ~TImageStats();
  TImageStats(const TImageStats&) = delete;
  TImageStats& operator=(const TImageStats&) = delete;

  // Draws, writes and renames into place; raises Exception on failure (the
  // temporary file is then removed).
  void Ecrire(const QString& titre, const std::vector<TPanneauImage>& panneaux);

 private:
  std::string Nom;
  TFormatImage FormatFichier = TFormatImage::Png;
  bool Remplacer;
  std::string NomTemporaire;  // empty once renamed into place
  int Descripteur = -1;       // of the temporary file, -1 once closed
};

}  // namespace rzq::cli
