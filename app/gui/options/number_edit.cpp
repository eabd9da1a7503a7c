/*
 * Parses and checks the dialog's number texts. IntegerOf and FloatOf turn text into values, and
 * the validators judge the values against their ranges as a TKVFieldCheck. validate turns that
 * judgement into Acceptable or Intermediate, so no keystroke is refused. NewNumberEdit attaches a
 * validator to an edit, and CheckOf and IntegerValueOf later recover it through the edit's
 * validator(), so they need edits built by NewNumberEdit.
 */
#include "app/gui/options/number_edit.h"

#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Any value beyond this is out of every range the dialog accepts; saturating there keeps
// very long digit strings numbers (out of range) instead of overflowing.
constexpr long long IntegerSaturation = 1'000'000'000'000'000LL;
// Inclusive upper gamma bound; the lower bound, 0, is exclusive in TKVGammaValidator::Check.
constexpr double GammaHi = 10.0;

const TKVNumberValidator* RuleOf(const QLineEdit* Edit) {
  // Unchecked cast: only edits made by NewNumberEdit carry a TKVNumberValidator.
  return static_cast<const TKVNumberValidator*>(Edit->validator());
}

}  // namespace

std::optional<long long> IntegerOf(const QString& Text) {
  const QString T = Text.trimmed();
  qsizetype i = 0;
  bool Negative = false;
  // At most one leading sign is consumed; text that is only a sign, such as "-", then fails the
  // check below.
  if (i < T.size() && (T[i] == QLatin1Char('+') || T[i] == QLatin1Char('-'))) Negative = T[i++] == QLatin1Char('-');
  if (i == T.size()) return std::nullopt;
  long long Value = 0;
  for (; i < T.size(); ++i) {
    const char16_t C = T[i].unicode();
    // Any other character, an inner blank or a second sign, rejects the whole text.
    if (C < u'0' || C > u'9') return std::nullopt;
    Value = std::min(Value * 10 + (C - u'0'), IntegerSaturation);
  }
  return Negative ? -Value : Value;
}

std::optional<double> FloatOf(const QString& Text) {
  const QString T = Text.trimmed();
  if (T.isEmpty()) return std::nullopt;
  bool Ok = false;
  QLocale Local;
  // Rejecting grouping makes the locale parse fail on texts it would read as grouped numbers, so
  // the fallback below reads them with a decimal separator.
  Local.setNumberOptions(QLocale::RejectGroupSeparator);
  double Value = Local.toDouble(T, &Ok);
  if (!Ok) {
    QString Plain = T;
    Plain.replace(Local.decimalPoint(), QStringLiteral("."));
    // With both separators turned into points, a German "2.2" fails the first parse but reads 2.2
    // in the C locale.
    Plain.replace(QLatin1Char(','), QLatin1Char('.'));
    QLocale C = QLocale::c();
    C.setNumberOptions(QLocale::RejectGroupSeparator);
    Value = C.toDouble(Plain, &Ok);
  }
  // Infinities and NaN from either parse give no value.
  if (!Ok || !std::isfinite(Value)) return std::nullopt;
  return Value;
}

QString FloatText(long double Value) {
  QLocale Local;
  Local.setNumberOptions(Local.numberOptions() | QLocale::OmitGroupSeparator);
  // The value is narrowed to double first, so a long double that double cannot hold exactly prints
  // rounded.
  return Local.toString(static_cast<double>(Value), 'g', QLocale::FloatingPointShortest);
}

QValidator::State TKVNumberValidator::validate(QString& Text, int&) const {
  return Check(Text) == TKVFieldCheck::Valid ? Acceptable : Intermediate;
}

TKVFieldCheck TKVIntegerValidator::Check(const QString& Text) const {
  const auto Value = IntegerOf(Text);
  if (!Value) return TKVFieldCheck::NotANumber;
  // Both bounds are inclusive: with 0 to 100, "100" is Valid, "101" OutOfRange and "abc"
  // NotANumber.
  return *Value >= FLo && *Value <= FHi ? TKVFieldCheck::Valid : TKVFieldCheck::OutOfRange;
}

std::optional<long long> TKVIntegerValidator::ValueOf(const QString& Text) const {
  if (Check(Text) != TKVFieldCheck::Valid) return std::nullopt;
  return IntegerOf(Text);
}

TKVFieldCheck TKVGammaValidator::Check(const QString& Text) const {
  const auto Value = FloatOf(Text);
  if (!Value) return TKVFieldCheck::NotANumber;
  // "0" is OutOfRange and "10" is Valid.
  return *Value > 0 && *Value <= GammaHi ? TKVFieldCheck::Valid : TKVFieldCheck::OutOfRange;
}

QLineEdit* NewNumberEdit(QWidget* Parent, const char* Name, int Characters, TKVNumberValidator* Validator) {
  auto* Edit = new QLineEdit(Parent);
  Edit->setObjectName(QLatin1String(Name));
  // Parenting the validator to the edit ties its lifetime to the edit; callers create validators
  // without a parent.
  Validator->setParent(Edit);
  Edit->setValidator(Validator);
  // Room for the digits plus the frame and the text margins.
  Edit->setFixedWidth(Edit->fontMetrics().horizontalAdvance(QString(Characters, QLatin1Char('0'))) + 16);
  return Edit;
}

TKVFieldCheck CheckOf(const QLineEdit* Edit) { return RuleOf(Edit)->Check(Edit->text()); }

std::optional<long long> IntegerValueOf(const QLineEdit* Edit) {
  // The cast presumes the edit got a TKVIntegerValidator.
  return static_cast<const TKVIntegerValidator*>(RuleOf(Edit))->ValueOf(Edit->text());
}

}  // namespace kv
