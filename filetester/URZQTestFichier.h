// TForm3: RZQFileTester's window. It wires its four controls to the file
// tester's run (RZQFileRun.h) and shows the run's log; the run itself lives
// outside the window. One instance, Form3, is created at start-up.
#pragma once

#include <QWidget>
#include <string>

#include "Fenetre.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TBoiteNomFichier;

class TForm3 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;

  TBoiteNomFichier* JvFilenameEdit1;
  QLabel* Label1;
  QPushButton* Button1;
  QPlainTextEdit* Memo1;

  // Creation handler: the browse dialog opens in the executable's folder.
  void FormCreate();
  // One run on the file named in JvFilenameEdit1; an error is reported in a
  // message box after the run's clean-up.
  void Button1Click();
  // Appends the text to Memo1 as a new last line.
  void Trace(const std::string& texte);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  rzq::TAncrages Ancrages;
};

extern TForm3* Form3;
