// TForm2: the window of RZQTester. It holds the options of a run in its
// controls and the log in Memo1, and wires them to TSeriesAutotest, which
// performs the run: the window only supplies the live options, the log sink
// and the message pump, and shows the error that ends a run.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "Fenetre.h"
#include "RZQSeries.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class TRadioGroup;

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  QPushButton* Button1;
  QPlainTextEdit* Memo1;
  QCheckBox* CheckBox1;
  TRadioGroup* RadioGroup1;  // iterations per test
  TRadioGroup* RadioGroup2;  // encoding method
  QSlider* tbNbTEsts;        // number of series
  uint32_t NbIterations = 0;

  void FormCreate();
  void RadioGroup1Click();
  void tbNbTEstsChange();
  void Button1Click();

  // Appends the text to the log as its new last line.
  void Trace(const std::string& texte);

  // The run's logic, for tests that inject faults.
  rzq::TSeriesAutotest& Autotest() { return Series; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SignalerErreur(const QString& message);

  rzq::TSeriesAutotest Series;
  rzq::TAncrages Ancrages;
};

// The one window of the program, created at start-up.
extern TForm2* Form2;
