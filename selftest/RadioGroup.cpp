/*
 * Gives each button its item position as group id, so the group's checked id is directly the item
 * index, and derives both signals from the group's toggles.
 */
#include "RadioGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), Boutons(this) {
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(8, 4, 4, 4);
  disposition->setSpacing(0);
  for (int i = 0; i < items.size(); ++i) {
    auto* bouton = new QRadioButton(items[i], this);
    Boutons.addButton(bouton, i);
    disposition->addWidget(bouton);
  }
  // Moving from item 0 to item 2 toggles two buttons: Change goes out twice, Click once, for the
  // button now checked.
  connect(&Boutons, &QButtonGroup::idToggled, this, [this](int, bool choisi) {
    if (choisi) emit Click();
    emit Change();
  });
}

void TRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* bouton = Boutons.button(index)) {
    bouton->setChecked(true);
    return;
  }
  // No item chosen: an exclusive group cannot uncheck its last button.
  Boutons.setExclusive(false);
  if (QAbstractButton* choisi = Boutons.checkedButton()) choisi->setChecked(false);
  Boutons.setExclusive(true);
}

QRadioButton* TRadioGroup::Item(int index) const {
  return static_cast<QRadioButton*>(Boutons.button(index));
}
