/*
 * Formats counts and byte sizes for the user's locale, and measures the UTF-8 length of a text
 * without encoding it.
 */
#include "ui/amount_text.h"

#include <QLocale>

namespace hexlines {

QString countText(std::size_t count) {
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);  // grouped even in the C locale
    return locale.toString(static_cast<qulonglong>(count));
}

QString sizeText(std::size_t bytes) {
    return QLocale().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeSIFormat);
}

std::size_t utf8Size(QStringView text) {
    std::size_t size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Both halves together take four bytes, so the low one is skipped.
            size += 4;
            ++i;
        } else {
            // A lone surrogate lands here too, at the three bytes of U+FFFD.
            size += 3;
        }
    }
    return size;
}

}  // namespace hexlines
