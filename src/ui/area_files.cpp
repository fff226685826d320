#include "ui/area_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "commands/area_file.h"
#include "commands/area_text_pieces.h"
#include "commands/job_control.h"
#include "platform/files.h"
#include "ui/amount_text.h"
#include "ui/announcer.h"
#include "ui/file_dialogs.h"
#include "ui/job_runner.h"

namespace hexlines {

AreaFiles::AreaFiles(QWidget* window, JobRunner* jobs) : QObject(window), window_(window), jobs_(jobs) {}

QString AreaFiles::askToOpen() {
    const QString path = askFileToOpen(window_, tr("Open File"), openFolder_);
    if (!path.isEmpty()) openFolder_ = QFileInfo(path).absolutePath();
    return path;
}

QString AreaFiles::askToSave() {
    const QString path = askFileToSave(window_, tr("Save Output As"), saveFolder_);
    if (!path.isEmpty()) saveFolder_ = QFileInfo(path).absolutePath();
    return path;
}

std::optional<OpenedFile> AreaFiles::read(const std::string& systemPath) {
    const QString shownPath = shownPathOf(systemPath);
    AreaFile file;
    std::uint64_t size = 0;
    OpenedFile opened;
    try {
        const bool finished = jobs_->run(tr("Opening \"%1\"…").arg(shownPath), JobRunner::Unit::kBytes,
                                         [&](JobControl& control) {
                                             file = ReadAreaFile(systemPath, control);
                                             size = std::max(control.Total(), file.bytesRead);
                                             if (file.outcome == AreaFile::Outcome::kRead) {
                                                 opened.text = IndexRows(std::move(file.text));
                                                 opened.lineBreaks = file.lineBreaks;
                                             }
                                         });
        if (!finished) return std::nullopt;
    } catch (const std::bad_alloc&) {
        file.outcome = AreaFile::Outcome::kNotEnoughMemory;
    }
    switch (file.outcome) {
        case AreaFile::Outcome::kRead:
            Announcer::say(window_, tr("Opened \"%1\".").arg(shownPath));
            return opened;
        case AreaFile::Outcome::kCancelled:
            break;
        case AreaFile::Outcome::kNotEnoughMemory:
            emit failed(tr("Not enough memory to open \"%1\" (%2).").arg(shownPath, sizeText(size)));
            break;
        case AreaFile::Outcome::kCannotOpen:
        case AreaFile::Outcome::kCannotRead:
            emit failed(tr("Cannot open \"%1\": %2").arg(shownPath, qt_error_string(file.error)));
            break;
    }
    return std::nullopt;
}

void AreaFiles::save(const QString& path, const TextBuffer& text, const LineRows& lineRows,
                     LineBreakStyle style) {
    const std::string systemPath = systemPathOf(path);
    // Made here, where the text may be made contiguous; the job only reads it.
    AreaTextPieces pieces(text, lineRows, style);
    QString reason;
    bool finished = true;
    try {
        finished = jobs_->run(
            tr("Saving \"%1\"…").arg(QDir::toNativeSeparators(path)), JobRunner::Unit::kBytes,
            [&](JobControl& control) {
                const platform::FileKind kind = platform::KindOf(systemPath);
                if (kind == platform::FileKind::kFifo || kind == platform::FileKind::kOther) {
                    // A device or FIFO is written into: a new file renamed over
                    // it would take its place.
                    if (const int error = WriteIntoSpecialFile(systemPath, pieces, control); error != 0)
                        reason = qt_error_string(error);
                    return;
                }
                // Written beside the target (a link's target) and renamed over it
                // only when complete, so a failure or Cancel leaves an existing
                // file as it was; the temporary and its blocks are gone before
                // the box opens. Where the new file cannot be the same file to
                // everyone, or cannot be given the old one's owner, mode and
                // attributes, the file is written in place instead.
                if (platform::WayToSave(systemPath) == platform::SaveWay::kReplace) {
                    QSaveFile file(path);
                    // Unbuffered, and on after a short write: the write that then
                    // fails carries the system's reason ("No space left on
                    // device"), where a short write alone has none.
                    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                        reason = file.errorString();
                        return;
                    }
                    if (kind == platform::FileKind::kMissing ||
                        platform::GiveIdentityOf(systemPath, static_cast<int>(file.handle()))) {
                        if (!writeWhole(file, pieces, control)) reason = file.errorString();
                        return;
                    }
                    file.cancelWriting();
                }
                reason = writeInPlace(systemPath, pieces, control);
            });
    } catch (const std::bad_alloc&) {
        // The piece's buffer: the temporary is gone with its QSaveFile.
        reason = qt_error_string(ENOMEM);
    }
    if (finished && !reason.isNull())
        emit failed(tr("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
    else if (finished)
        Announcer::say(window_, tr("Saved \"%1\" with %2 line breaks.")
                                    .arg(QDir::toNativeSeparators(path), lineBreakName(style)));
}

bool AreaFiles::writeWhole(QSaveFile& file, AreaTextPieces& pieces, JobControl& control) {
    control.SetTotal(pieces.Size());
    // Written a piece at a time, so that Cancel is looked at while it writes.
    std::uint64_t done = 0;
    for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
        while (!piece.empty()) {
            if (control.Cancelled()) {
                file.cancelWriting();
                throw JobCancelled{};
            }
            const qint64 wrote = file.write(piece.data(), static_cast<qint64>(piece.size()));
            if (wrote <= 0) return false;
            piece.remove_prefix(static_cast<std::size_t>(wrote));
            done += static_cast<std::uint64_t>(wrote);
            control.SetDone(done);
        }
    }
    return file.commit();
}

QString AreaFiles::writeInPlace(const std::string& systemPath, AreaTextPieces& pieces, JobControl& control) {
    // The old bytes are kept aside beside the file, or else in the user's
    // cache (a folder that cannot be written is why many files are written
    // in place).
    std::vector<std::string> copyFolders{platform::FolderOf(systemPath)};
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache)) copyFolders.push_back(systemPathOf(cache));
    const InPlaceWrite written = WriteInPlace(systemPath, copyFolders, pieces, control);
    switch (written.outcome) {
        case InPlaceWrite::Outcome::kWritten:
            break;
        case InPlaceWrite::Outcome::kFailed:
            return qt_error_string(written.error);
        case InPlaceWrite::Outcome::kNoRoomForCopy:
            return tr("it is written in place, and no folder has room for a copy of its old content (%1) "
                      "to keep meanwhile")
                .arg(sizeText(written.oldSize));
        case InPlaceWrite::Outcome::kMayBeIncomplete:
            if (written.keptCopy.empty())
                return tr("%1. The file may be incomplete.").arg(qt_error_string(written.error));
            return tr("%1. The file may be incomplete; its old content is kept in \"%2\".")
                .arg(qt_error_string(written.error), shownPathOf(written.keptCopy));
    }
    return QString();
}

QString AreaFiles::lineBreakName(LineBreakStyle style) {
    const std::string_view name = LineBreakName(style);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

std::string AreaFiles::systemPathOf(const QString& path) {
#ifdef Q_OS_WIN
    return path.toStdString();  // the platform layer takes UTF-8 there
#else
    return QFile::encodeName(path).toStdString();
#endif
}

std::string AreaFiles::systemPathOf(const QUrl& file) {
#ifdef Q_OS_WIN
    return systemPathOf(file.toLocalFile());
#else
    // The name's bytes as the URL carries them: a name that is not UTF-8
    // (made under a legacy locale) would lose them on the way to a QString.
    return QByteArray::fromPercentEncoding(file.path(QUrl::FullyEncoded).toLatin1()).toStdString();
#endif
}

QString AreaFiles::shownPathOf(const std::string& systemPath) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(QString::fromStdString(systemPath));
#else
    return QFile::decodeName(QByteArray::fromStdString(systemPath));
#endif
}

}  // namespace hexlines
