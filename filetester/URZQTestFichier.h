// TForm3: RZQFileTester's window. It wires its four controls to the file
// tester's run (RZQFileTestRun.h), which works on a thread of its own
// (TExecution): the window shows the run's log and its progress in a strip
// below the controls, stops it on Esc or when the window is closed, and shows
// the error that ends it. One instance, Form3, is created at start-up.
#pragma once

#include <string>

#include "FenetreRun.h"

class QLabel;
class QPushButton;
class TBoiteNomFichier;

class TForm3 : public rzq::TFenetreRun {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;

  // Creation handler: the browse dialog opens in the executable's folder.
  void FormCreate();
  // Starts a run on the file named in JvFilenameEdit1, unless one works
  // already; an error is reported in a message box after the run's clean-up.
  void Button1Click();
  // Appends the text to Memo1 as a new last line.
  void Trace(const std::string& texte);

  // The run's thread, progress and stop.
  rzq::TExecution& Execution() { return Course; }

 private:
  // The controls, named after themselves (QObject::objectName).
  TBoiteNomFichier* JvFilenameEdit1;
  QLabel* Label1;
  QPushButton* Button1;
  rzq::TJournal* Memo1;

  void FinRun(bool interrompu, const QString& erreur, double secondes);
};

extern TForm3* Form3;
