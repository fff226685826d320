/*
 * Both public functions run one modal dialog through ask(), differing only in the accept mode. The
 * dialog gets an icon provider that looks a name's extension up in the MIME database for icon and
 * type text. The chosen path is returned once the dialog closes.
 */
#include "ui/file_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QMimeType>

namespace hexlines {
namespace {

// Icons and type names from a file's name, never from its bytes.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    // Roots are tested first because a root is a directory too and would otherwise get the folder
    // icon.
    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        if (info.isDir()) return icon(Folder);
        const QMimeType type = typeOf(info);
        // The type's own icon is tried before its generic one: text-plain, then text-x-generic for
        // a .txt name. With neither in the theme the result is null, and the plain file icon is
        // used.
        const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        return themed.isNull() ? icon(File) : themed;
    }
    QString type(const QFileInfo& info) const override {
        if (info.isRoot() || info.isDir()) return QFileIconProvider::type(info);  // reads nothing
        const QMimeType type = typeOf(info);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeType typeOf(const QFileInfo& info) const {
        return types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }

    QMimeDatabase types_;
};

QString ask(QWidget* parent, const QString& title, const QString& folder, QFileDialog::AcceptMode mode) {
    NameOnlyIconProvider iconProvider;  // outlives the dialog, which points to it
    QFileDialog dialog(parent, title, folder);
    dialog.setAcceptMode(mode);
    // Opening takes only a file that exists; saving must also take a name not there yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setIconProvider(&iconProvider);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace

QString askFileToOpen(QWidget* parent, const QString& title, const QString& folder) {
    return ask(parent, title, folder, QFileDialog::AcceptOpen);
}

QString askFileToSave(QWidget* parent, const QString& title, const QString& folder) {
    return ask(parent, title, folder, QFileDialog::AcceptSave);
}

}  // namespace hexlines
