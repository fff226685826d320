#include "transfer_text.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVariant>
#include <array>

#include "commands/text_area.h"

namespace hexlines {

// Straight into a std::string, whose large buffers get huge pages (Qt's own
// byte arrays do not), its line breaks made CR LF on the way, in pieces
// through a small buffer, so that no page is touched twice and no second
// copy is made. `size` is the text's own UTF-8 size, without the CRs added.
std::string utf8WithCrLfBreaksOf(QStringView text, std::size_t& size) {
    std::string utf8;
    // Exact for ASCII with CR LF breaks; room for LF breaks of lines of 16
    // characters and more.
    utf8.reserve(static_cast<std::size_t>(text.size() + text.size() / 16 + 2));
    CrLfBreaksAppender appender(utf8);
    QStringEncoder encoder(QStringEncoder::Utf8);
    constexpr qsizetype kPiece = 16384;
    std::array<char, 3 * kPiece + 4> piece;
    size = 0;
    for (qsizetype at = 0; at < text.size(); at += kPiece) {
        const char* end = encoder.appendToBuffer(piece.data(), text.mid(at, kPiece));
        const auto pieceSize = static_cast<std::size_t>(end - piece.data());
        appender.Append(std::string_view(piece.data(), pieceSize));
        size += pieceSize;
    }
    appender.Finish();
    return utf8;
}

std::string utf8WithCrLfBreaksOf(QStringView text) {
    std::size_t size = 0;
    return utf8WithCrLfBreaksOf(text, size);
}

namespace {

// UTF-8 bytes held as text, read back in this program (a paste, a drop, Qt's
// own line edits) with a leading U+FEFF kept: QMimeData would read them with
// QString::fromUtf8, which takes it for a byte order mark and drops it.
class Utf8MimeData final : public QMimeData {
protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        QVariant data = QMimeData::retrieveData(mimeType, type);
        if (type != QMetaType::fromType<QString>() || data.metaType() != QMetaType::fromType<QByteArray>())
            return data;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return QString(decoder.decode(data.toByteArray()));
    }
};

}  // namespace

// Text for the clipboard or a drag, in the form the platform hands to other
// programs. X11 programs ask for UTF-8, which Qt's xcb plugin serves from
// bytes held as they are: held as a QString, Qt would make them only when
// another program asks, outside any handler of ours, where running out of
// memory ends the process. Elsewhere Qt serves the QString's own form
// (Windows' UTF-16) or converts it itself.
std::unique_ptr<QMimeData> mimeDataOf(const QString& text) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto data = std::make_unique<Utf8MimeData>();
        data->setData(QStringLiteral("text/plain"), text.toUtf8());
        return data;
    }
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

}  // namespace hexlines
