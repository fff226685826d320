#pragma once

#include <QComboBox>
#include <QString>

namespace hexlines {

// A drop-down whose field, narrower than some of its entries, shows an
// entry that does not fit cut with "…" (its list shows every entry whole),
// as GTK's do; Qt's own cuts the entry off at the field's edge, where it
// reads as another entry ("949 (Korean, Uni").
class ElidingComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    // What the field shows of the current entry.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room the style gives the field's text.
    int textRoom() const;
};

}  // namespace hexlines
