/*
 * Has screen readers speak a text by showing an invisible child widget whose accessible name is
 * that text. Each window gets one such widget on first use, and its constructor registers the
 * factory that gives it an alert or notification role.
 */
#include "ui/announcer.h"

#include <QAccessibleWidget>
#include <QApplication>

namespace hexlines {
namespace {

QAccessibleInterface* createAnnouncerAccessible(const QString& className, QObject* object) {
    // Null leaves objects of other classes to Qt's other factories.
    if (className != QLatin1String(Announcer::staticMetaObject.className())) return nullptr;
#ifdef Q_OS_WIN
    constexpr QAccessible::Role kRole = QAccessible::AlertMessage;
#else
    constexpr QAccessible::Role kRole = QAccessible::Notification;
#endif
    return new QAccessibleWidget(static_cast<QWidget*>(object), kRole);
}

// Whether `window` is `owner` or a window it owns (a dialog of it).
bool ownedBy(const QWidget* window, const QWidget* owner) {
    for (; window != nullptr; window = window->parentWidget())
        if (window == owner) return true;
    return false;
}

}  // namespace

void Announcer::say(QWidget* widget, const QString& text) {
    QWidget* window = widget->window();
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && ownedBy(active, window))
        window = active;
    // Direct children only, or the announcer of a dialog owned by this window could be found
    // instead.
    auto* announcer = window->findChild<Announcer*>(QString(), Qt::FindDirectChildrenOnly);
    if (announcer == nullptr) announcer = new Announcer(window);
    // Hidden first, since show() on a visible widget does nothing.
    announcer->hide();
    announcer->setAccessibleName(text);
    // Showing is what readers speak, so the same words again are heard again.
    announcer->show();
}

Announcer::Announcer(QWidget* window) : QWidget(window) {
    // A static local, so the factory is installed once however many windows get an announcer.
    static const bool installed = [] {
        QAccessible::installFactory(createAnnouncerAccessible);
        return true;
    }();
    (void)installed;
    setObjectName("announcer");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(0, 0);
    hide();
}

}  // namespace hexlines
