#pragma once
// TKVOptionsPage: one page of the options dialog. A page builds and owns its controls,
// moves the settings it edits in and out, checks its own edits and captions itself; the
// dialog holds the pages in its tab widget and asks each in turn.

#include <QString>
#include <QWidget>

#include "app/gui/options/number_edit.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTranslator;

namespace kv {

struct TKVSettings;

class TKVOptionsPage : public QWidget {
  Q_OBJECT

public:
  // Name is the page's object name.
  explicit TKVOptionsPage(const char* Name);

  virtual void TransferIn(const TKVSettings& Settings) = 0;
  // Writes back only what the controls hold validly; a setting whose edit is not valid
  // keeps its value.
  virtual void TransferOut(TKVSettings& Settings) const = 0;
  // The worst check of the page's edits.
  virtual TKVFieldCheck Check() const { return TKVFieldCheck::Valid; }
  // Shows what depends on the checks of the whole dialog; AllNumbers is false while an
  // edit anywhere holds no number at all.
  virtual void ShowChecks(bool AllNumbers) { (void)AllNumbers; }

  // Captions the page through Translator, in the source language (English) without one.
  // The page keeps using Translator for texts it shows later, so it must live until the
  // next call.
  void Retranslate(const QTranslator* Translator);
  QString Title() const { return FTitle; }

signals:
  // The text of one of the page's edits changed.
  void EditChanged();

protected:
  // Sets every caption with Text() and SetTitle().
  virtual void RetranslateUi() = 0;
  // Source (marked with QT_TR_NOOP) in the language being captioned, in this page's
  // translation context.
  QString Text(const char* Source) const;
  void SetTitle(const char* Source) { FTitle = Text(Source); }

  // Controls named Name; edits report their changes through EditChanged.
  QLineEdit* AddIntegerEdit(QWidget* Parent, const char* Name, int Characters, long long Lo, long long Hi);
  QLineEdit* AddNumberEdit(QWidget* Parent, const char* Name, int Characters, TKVNumberValidator* Validator);
  QRadioButton* AddRadio(QWidget* Parent, const char* Name, QButtonGroup* Group, int Id);

private:
  const QTranslator* FTranslator = nullptr;
  QString FTitle;
};

// Small builders the pages share.
QFrame* NewPanel(QWidget* Parent, const char* Name);
QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text = {});
QCheckBox* NewCheckBox(QWidget* Parent, const char* Name);
// Checks the button whose id is Value, if there is one.
void CheckId(QButtonGroup* Group, int Value);
// The checked button's id, or Fallback when none is checked.
int CheckedId(const QButtonGroup* Group, int Fallback);

}  // namespace kv
