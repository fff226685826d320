#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <string>
#include <string_view>

#include "commands/line_break_style.h"
#include "text_buffer/text_buffer.h"

class QSaveFile;
class QWidget;

namespace hexlines {

class AreaTextPieces;
class JobControl;
class JobRunner;
class LineRows;

// A file read for the input area: its lines as the area's text, and the
// style its breaks were in.
struct OpenedFile {
    IndexedBytes text;
    LineBreakStyle lineBreaks = LineBreakStyle::kLf;
};

// Files for the window's areas: a file read into the input area's text and
// the output's bytes written to one, each as a job, with the dialogs that
// choose them and the folders those open in (remembered for this run).
class AreaFiles : public QObject {
    Q_OBJECT
public:
    // The dialogs open over `window`; the jobs run on `jobs`.
    AreaFiles(QWidget* window, JobRunner* jobs);

    // A file chosen in the Open File or Save dialog; empty when cancelled.
    QString askToOpen();
    QString askToSave();
    // The file's lines, indexed into rows, with its style; nothing when the
    // read was cancelled or failed (then `failed` has said why).
    std::optional<OpenedFile> read(const std::string& systemPath);
    // Writes the output area's `text` to `path` with each break between its
    // lines (`lineRows`) in `style` and its other bytes as they are, a piece
    // at a time. An existing file is replaced only once it is all written,
    // by a new one with its owner, mode and attributes, or written in place
    // where a new one would not be the same file (platform::WayToSave); a
    // device or FIFO is written into.
    void save(const QString& path, const TextBuffer& text, const LineRows& lineRows, LineBreakStyle style);

    // How the window names a style ("LF", "CR LF").
    static QString lineBreakName(LineBreakStyle style);

    // A path as the platform layer takes it, and as the window shows it.
    static std::string systemPathOf(const QString& path);
    static std::string systemPathOf(const QUrl& file);
    static QString shownPathOf(const std::string& systemPath);

signals:
    // A file could not be read or written: the reason, to be shown.
    void failed(const QString& message);

private:
    // Writes an open QSaveFile whole and commits it; false with its error.
    static bool writeWhole(QSaveFile& file, AreaTextPieces& pieces, JobControl& control);
    // Writes the file itself (WriteInPlace); the reason of a failure, or a
    // null text.
    static QString writeInPlace(const std::string& systemPath, AreaTextPieces& pieces, JobControl& control);

    QWidget* window_;
    JobRunner* jobs_;
    QString openFolder_;
    QString saveFolder_;
};

}  // namespace hexlines
