#pragma once

#include <QSpinBox>

namespace hexlines {

// A whole-number field whose out-of-range or unreadable text is brought into
// range when it loses the focus instead of being refused while typed, and
// whose arrows repeat after 400 ms, then every 100 ms.
class LenientSpinBox : public QSpinBox {
    Q_OBJECT
public:
    LenientSpinBox(int minimum, int maximum, int value, QWidget* parent = nullptr);

    // The field's text read as a number held within the bounds; a text that
    // is no number counts as the minimum.
    int readValue() const;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    int valueOf(const QString& text) const;
};

}  // namespace hexlines
