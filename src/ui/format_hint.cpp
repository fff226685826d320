/*
 * Offers another input format when lines that failed to convert can be read in it. count() works
 * out the best such reading without touching the widgets, showReading() shows or hides the offer,
 * and a click emits useFormat with the format last shown.
 */
#include "ui/format_hint.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/amount_text.h"

namespace hexlines {

FormatHint::FormatHint(std::function<QString(HexFormat)> title, QWidget* parent)
    : QWidget(parent), title_(std::move(title)) {
    setObjectName("formatHint");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QLabel(this);
    text_->setObjectName("formatHintText");
    text_->setWordWrap(true);
    use_ = new QPushButton(this);
    use_->setObjectName("formatHintButton");
    use_->setAutoDefault(false);
    layout->addWidget(text_);
    layout->addWidget(use_);
    layout->addStretch();
    setFocusProxy(use_);  // in the window's tab order
    connect(use_, &QPushButton::clicked, this, [this] { emit useFormat(format_); });
    // Hidden until showReading() has a format to offer, so no click can come before format_ is
    // set.
    hide();
}

std::optional<FormatReading> FormatHint::count(const Request& request, const InputLineList& input,
                                               const AreaConversion& result, JobControl& control) {
    // No reading is the same answer as no better format: showReading() then hides the hint.
    if (!request.plainToText) return std::nullopt;
    return ReadErrorLinesOtherwise(input, request.start, result, ConversionThreads(), control).Best();
}

void FormatHint::showReading(std::optional<FormatReading> reading) {
    if (!reading) {
        hide();
        return;
    }
    format_ = reading->format;
    const QString format = title_(reading->format);
    text_->setText(reading->read == 1 ? tr("1 line reads as %1").arg(format)
                                      : tr("%1 lines read as %2").arg(countText(reading->read), format));
    use_->setText(tr("&Use %1").arg(format));
    // The button's own text names just the format; the description adds how many lines speak for
    // it.
    use_->setAccessibleDescription(text_->text());
    // setBusy() leaves a hidden hint as it is, so the state it stored is applied here, before the
    // hint appears.
    setEnabled(!busy_);
    show();
}

void FormatHint::setBusy(bool busy) {
    // A hidden hint is left alone: screen readers hear of no state that
    // nobody sees.
    busy_ = busy;
    if (isVisible()) setEnabled(!busy);
}

QString FormatHint::text() const {
    return text_->text();
}

}  // namespace hexlines
