#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <memory>
#include <string>

class QMimeData;

namespace hexlines {

// A text from the clipboard, a drag or an input method as UTF-8, its line
// breaks made CR LF. `size` is the text's own UTF-8 size, without the CRs
// added.
std::string utf8WithCrLfBreaksOf(QStringView text, std::size_t& size);
std::string utf8WithCrLfBreaksOf(QStringView text);

// Text for the clipboard or a drag, in the form the platform hands to
// other programs.
std::unique_ptr<QMimeData> mimeDataOf(const QString& text);

}  // namespace hexlines
