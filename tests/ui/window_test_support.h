#pragma once

// What the window tests share: the window's parts found by name, and
// answers to the boxes and dialogs it opens, given from their own event
// loops as a user would.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>
#include <functional>

namespace hexlines {

// The widget or action named `name` (the design's object names) in `window`.
template <typename T>
T* namedChild(const QObject* window, const char* name) {
    T* child = window->findChild<T*>(name);
    if (child == nullptr) qFatal("no widget %s", name);
    return child;
}

struct BoxSeen {
    int count = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
    bool applicationModal = false;
    bool textSelectable = false;
    bool busyCursor = false;
    QString copied;  // what the copy shortcut put on the clipboard
};

// Runs `answer` on every widget of type T as it is shown, from the event
// loop that shows it (a modal box's or menu's own loop).
template <typename T>
class AnswerOnShow : public QObject {
public:
    explicit AnswerOnShow(std::function<void(T*)> answer) : answer_(std::move(answer)) {
        qApp->installEventFilter(this);
    }
    ~AnswerOnShow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* widget = qobject_cast<T*>(watched)) {
                QMetaObject::invokeMethod(
                    widget, [this, widget] { answer_(widget); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    std::function<void(T*)> answer_;
};

// Answers every message box that opens while `action` runs, noting the last.
inline BoxSeen answerBoxesDuring(const std::function<void()>& action) {
    BoxSeen seen;
    const AnswerOnShow<QMessageBox> answer([&seen](QMessageBox* box) {
        ++seen.count;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->buttons().size();
        seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
        seen.textSelectable = box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
        seen.busyCursor = QApplication::overrideCursor() != nullptr;
        QApplication::clipboard()->clear();
        QApplication::setActiveWindow(box);  // as the user has it, with the focus on its button
        QWidget* focus = box->focusWidget() != nullptr ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
        seen.copied = QApplication::clipboard()->text();
        box->accept();
    });
    action();
    return seen;
}

// The entries of the context menu an area opens at a click near its top
// left corner, separators left out.
inline QStringList contextMenuOf(QAbstractScrollArea* area) {
    QStringList seen;
    const AnswerOnShow<QMenu> answer([&seen](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) seen << action->text();
        }
        menu->close();
    });
    const QPoint point(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, area->viewport()->mapToGlobal(point));
    QApplication::sendEvent(area->viewport(), &event);
    return seen;
}

// Items of `menu` and of its submenus, each menu on its own, that share
// their mnemonic with an earlier item of that menu: "Alt+T: Cu&t | Scroll &Together".
inline QStringList mnemonicClashesIn(const QMenu* menu) {
    QStringList clashes;
    QMap<QKeySequence, QString> seen;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        if (!mnemonic.isEmpty() && seen.contains(mnemonic)) {
            clashes << mnemonic.toString() + ": " + seen.value(mnemonic) + " | " + action->text();
        }
        seen.insert(mnemonic, action->text());
        if (action->menu() != nullptr) clashes << mnemonicClashesIn(action->menu());
    }
    return clashes;
}

// The same for the context menu an area opens.
inline QStringList mnemonicClashesInContextMenuOf(QAbstractScrollArea* area) {
    QStringList clashes;
    bool opened = false;
    const AnswerOnShow<QMenu> answer([&](QMenu* menu) {
        if (menu->parent() != area) return;  // a submenu: walked with its menu
        opened = true;
        clashes << mnemonicClashesIn(menu);
        menu->close();
    });
    const QPoint point(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, area->viewport()->mapToGlobal(point));
    QApplication::sendEvent(area->viewport(), &event);
    if (!opened) clashes << "no context menu";
    return clashes;
}

struct FileDialogSeen {
    int count = 0;
    QString folder;
};

// Answers every file dialog (Save or Open) that opens while `action` runs
// with `path`; a Save dialog overwrites without asking.
inline FileDialogSeen answerFileDialogsDuring(const QString& path, const std::function<void()>& action) {
    // A native dialog (Windows', the portal's) is no widget and can never be
    // answered: the test would wait for it until the watchdog ends it.
    if (!QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs))
        qFatal("file dialogs answered without Qt::AA_DontUseNativeDialogs set before the application");
    FileDialogSeen seen;
    const AnswerOnShow<QFileDialog> answer([&](QFileDialog* dialog) {
        ++seen.count;
        seen.folder = dialog->directory().path();
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    action();
    return seen;
}

}  // namespace hexlines
