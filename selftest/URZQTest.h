// TForm2: the window of RZQTester. It holds the options of a run in its
// controls and the log in Memo1, and wires them to TSeriesAutotest, which
// performs the run on a thread of its own (TExecution): the window publishes
// the options for the run to read at its moments, appends the lines the run
// writes, shows its progress in a strip below the controls, stops it on Esc or
// when the window is closed, and shows the error that ends a run.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "FenetreRun.h"
#include "RZQCrochetTest.h"
#include "RZQSelfTestRun.h"

class QCheckBox;
class QPushButton;
class QSlider;
class TRadioGroup;

class TForm2 : public rzq::TFenetreRun {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  void FormCreate();
  void RadioGroup1Click();
  void tbNbTEstsChange();
  // Starts a run, unless one works already.
  void Button1Click();

  // Appends the text to the log as its new last line.
  void Trace(const std::string& texte);

  // The run's thread, progress and stop.
  rzq::TExecution& Execution() { return Course; }

 private:
  // Tests reach the run's logic, to inject faults, and the iteration count
  // the run will read (RZQCrochetTest.h).
  friend struct rzq::TAccesTest<TForm2>;

  // The controls, named after themselves (QObject::objectName).
  QPushButton* Button1;
  rzq::TJournal* Memo1;
  QCheckBox* CheckBox1;
  TRadioGroup* RadioGroup1;  // iterations per test
  TRadioGroup* RadioGroup2;  // encoding method
  QSlider* tbNbTEsts;        // number of series

  void FinRun(bool interrompu, const QString& erreur, double secondes);
  void PublierOptions();

  // The options as the run reads them, copied from the controls whenever
  // they change.
  std::atomic<int32_t> NombreSeries{1};
  std::atomic<int> Methode{0};
  std::atomic<bool> ModeSecurise{true};
  std::atomic<uint32_t> NbIterations{0};  // iterations of each test

  rzq::TSeriesAutotest Series;  // the destructor stops the run before it goes
};

// The one window of the program, created at start-up.
extern TForm2* Form2;
