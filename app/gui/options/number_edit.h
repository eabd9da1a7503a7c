#pragma once
// The number edits of the options dialog. Any text can be typed, as in a plain edit; a
// validator holds the rule a text must meet for OK, and tells a text that is no number
// at all apart from a number out of range, since the dialog reacts to the two apart.

#include <QString>
#include <QValidator>

#include <optional>
#include <type_traits>

class QLineEdit;
class QWidget;

namespace kv {

enum class TKVFieldCheck { Valid, OutOfRange, NotANumber };

// The worse of two checks.
inline TKVFieldCheck Worse(TKVFieldCheck A, TKVFieldCheck B) { return A > B ? A : B; }

// A decimal integer with an optional sign, blanks around it ignored; no value for a text
// that is not one. Very long digit strings saturate far beyond every range.
std::optional<long long> IntegerOf(const QString& Text);
// A finite number in the user's locale; the point and the comma are taken as the
// decimal separator too, since a gamma is never written with digit grouping.
std::optional<double> FloatOf(const QString& Text);
// Value as the gamma edit shows it: shortest exact form, no grouping.
QString FloatText(long double Value);

// The rule of one number edit. Texts that break it stay Intermediate, never Invalid, so
// that typing is never refused; only the OK button follows the rule.
class TKVNumberValidator : public QValidator {
public:
  using QValidator::QValidator;
  virtual TKVFieldCheck Check(const QString& Text) const = 0;
  State validate(QString& Text, int& Pos) const override;
};

// Integers from Lo to Hi.
class TKVIntegerValidator : public TKVNumberValidator {
public:
  TKVIntegerValidator(long long Lo, long long Hi, QObject* Parent) : TKVNumberValidator(Parent), FLo(Lo), FHi(Hi) {}
  TKVFieldCheck Check(const QString& Text) const override;
  // The edit's value when it meets the rule.
  std::optional<long long> ValueOf(const QString& Text) const;

private:
  long long FLo, FHi;
};

// A gamma: above 0, at most 10.
class TKVGammaValidator : public TKVNumberValidator {
public:
  using TKVNumberValidator::TKVNumberValidator;
  TKVFieldCheck Check(const QString& Text) const override;
};

// A line edit named Name, Characters digits wide, checked by Validator (which it owns).
QLineEdit* NewNumberEdit(QWidget* Parent, const char* Name, int Characters, TKVNumberValidator* Validator);
// Edit, checked by the validator NewNumberEdit gave it.
TKVFieldCheck CheckOf(const QLineEdit* Edit);
// An integer edit's value; no value while its text breaks the rule.
std::optional<long long> IntegerValueOf(const QLineEdit* Edit);

// Copies an integer edit's value into Target when it meets the rule, so that a text
// that was never valid cannot reach a setting whatever closed the dialog.
template <typename T>
void TakeInteger(const QLineEdit* Edit, T& Target) {
  if (const auto Value = IntegerValueOf(Edit)) Target = static_cast<std::remove_reference_t<T>>(*Value);
}

}  // namespace kv
