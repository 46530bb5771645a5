// TRadioGroup: a captioned box of radio buttons, one per item, at most one
// chosen. ItemIndex is the chosen item, -1 when none is. Click is emitted each
// time an item becomes the chosen one, by the user or by SetItemIndex.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  int ItemIndex() const { return Boutons.checkedId(); }
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(Boutons.buttons().size()); }
  QRadioButton* Item(int index) const;

 signals:
  void Click();
  void Change();

 private:
  QButtonGroup Boutons;
};
