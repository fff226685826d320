#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <string>
#include <string_view>

#include "text_buffer/text_buffer.h"

class QSaveFile;
class QWidget;

namespace hexlines {

class JobControl;
class JobRunner;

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
    // The bytes of the file, indexed into rows; nothing when the read was
    // cancelled or failed (then `failed` has said why).
    std::optional<IndexedBytes> read(const std::string& systemPath);
    // Writes `bytes` to `path` as they are. An existing file is replaced
    // only once they are all written; a device or FIFO is written into.
    void save(const QString& path, std::string_view bytes);

    // A path as the platform layer takes it, and as the window shows it.
    static std::string systemPathOf(const QString& path);
    static std::string systemPathOf(const QUrl& file);
    static QString shownPathOf(const std::string& systemPath);

signals:
    // A file could not be read or written: the reason, to be shown.
    void failed(const QString& message);

private:
    static bool writeWhole(QSaveFile& file, std::string_view bytes, JobControl& control);

    QWidget* window_;
    JobRunner* jobs_;
    QString openFolder_;
    QString saveFolder_;
};

}  // namespace hexlines
