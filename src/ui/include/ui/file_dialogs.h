#pragma once

#include <QString>

class QWidget;

namespace hexlines {

// The Open File and Save dialogs, as QFileDialog's own static functions show
// them, but naming each file's type by its name only: Qt's would read a file
// to guess its type, and a file that never answers a read (/proc/kmsg as
// root, a device) would stop the window with it. Each returns the path
// chosen, or an empty one when the dialog was cancelled.
QString askFileToOpen(QWidget* parent, const QString& title, const QString& folder);
QString askFileToSave(QWidget* parent, const QString& title, const QString& folder);

}  // namespace hexlines
