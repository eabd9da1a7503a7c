/*
 * Provides the plumbing every page shares. The translator passed to Retranslate is kept and used
 * by Text for every caption. The Add helpers create named controls and connect each number edit's
 * textChanged to the page's EditChanged signal. The free builders create named panels, labels and
 * check boxes, and move a button group's checked id to and from a value.
 */
#include "app/gui/options/options_page.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/gui/language.h"

namespace kv {

TKVOptionsPage::TKVOptionsPage(const char* Name) { setObjectName(QLatin1String(Name)); }

void TKVOptionsPage::Retranslate(const QTranslator* Translator) {
  FTranslator = Translator;
  // Stored before RetranslateUi runs, so every Text call inside it uses the new translator.
  RetranslateUi();
}

QString TKVOptionsPage::Text(const char* Source) const {
  // The context is the most derived class's name, so each page's strings are looked up under its
  // own class rather than TKVOptionsPage.
  return TranslateWith(FTranslator, metaObject()->className(), Source);
}

QLineEdit* TKVOptionsPage::AddIntegerEdit(QWidget* Parent, const char* Name, int Characters, long long Lo,
                                          long long Hi) {
  // No parent here; NewNumberEdit parents the validator to the edit.
  return AddNumberEdit(Parent, Name, Characters, new TKVIntegerValidator(Lo, Hi, nullptr));
}

QLineEdit* TKVOptionsPage::AddNumberEdit(QWidget* Parent, const char* Name, int Characters,
                                         TKVNumberValidator* Validator) {
  QLineEdit* Edit = NewNumberEdit(Parent, Name, Characters, Validator);
  // Every number edit, integer or gamma, reports its changes through the one EditChanged signal.
  connect(Edit, &QLineEdit::textChanged, this, &TKVOptionsPage::EditChanged);
  return Edit;
}

QRadioButton* TKVOptionsPage::AddRadio(QWidget* Parent, const char* Name, QButtonGroup* Group, int Id) {
  auto* Radio = new QRadioButton(Parent);
  Radio->setObjectName(QLatin1String(Name));
  // The id given here is what idClicked passes and checkedId returns.
  Group->addButton(Radio, Id);
  return Radio;
}

QFrame* NewPanel(QWidget* Parent, const char* Name) {
  auto* Panel = new QFrame(Parent);
  Panel->setObjectName(QLatin1String(Name));
  Panel->setFrameShape(QFrame::StyledPanel);
  Panel->setFrameShadow(QFrame::Sunken);
  return Panel;
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* Label = new QLabel(Text, Parent);
  Label->setObjectName(QLatin1String(Name));
  return Label;
}

QCheckBox* NewCheckBox(QWidget* Parent, const char* Name) {
  auto* Box = new QCheckBox(Parent);
  Box->setObjectName(QLatin1String(Name));
  return Box;
}

void CheckId(QButtonGroup* Group, int Value) {
  // An id with no button leaves the group's checked state as it was.
  if (QAbstractButton* Button = Group->button(Value)) Button->setChecked(true);
}

int CheckedId(const QButtonGroup* Group, int Fallback) {
  const int Id = Group->checkedId();
  // checkedId gives -1 when no button is checked.
  return Id == -1 ? Fallback : Id;
}

}  // namespace kv
