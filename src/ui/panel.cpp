#include "ui/panel.h"

#include <QAccessibleWidget>

namespace hexlines {
namespace {

// Asked with each class name from the most derived one up, so a panel
// class of the window's own reaches this before Qt's answer for QFrame.
QAccessibleInterface* createPanelAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(Panel::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    return nullptr;
}

}  // namespace

Panel::Panel(QWidget* parent) : QFrame(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(createPanelAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace hexlines
