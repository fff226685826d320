/*
 * Lets a number field hold an out-of-range value while it is being typed. validate grades such
 * text as Intermediate, and when Qt then asks fixup to repair it, valueOf supplies the clamped
 * number, the same one readValue reports without touching the field.
 */
#include "ui/lenient_spin_box.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <algorithm>

namespace hexlines {
namespace {

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

class RepeatTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_SpinBox_ClickAutoRepeatThreshold) return kRepeatDelayMs;
        if (hint == SH_SpinBox_ClickAutoRepeatRate) return kRepeatIntervalMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

LenientSpinBox::LenientSpinBox(int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent) {
    auto* style = new RepeatTimingStyle;
    // setStyle takes no ownership, so the parent link is what deletes the style along with the
    // field.
    style->setParent(this);
    setStyle(style);
    setRange(minimum, maximum);
    setValue(value);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int LenientSpinBox::valueOf(const QString& text) const {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::clamp(value, minimum(), maximum()) : minimum();
}

int LenientSpinBox::readValue() const {
    return valueOf(text());
}

QValidator::State LenientSpinBox::validate(QString& text, int&) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == "-" || trimmed == "+") return QValidator::Intermediate;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok) return QValidator::Invalid;
    // With bounds 1 and 1024, "5000" may stand while typed and fixup turns it into "1024"; Invalid
    // would block the keystroke.
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void LenientSpinBox::fixup(QString& text) const {
    text = QString::number(valueOf(text));
}

}  // namespace hexlines
