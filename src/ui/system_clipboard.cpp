#include "system_clipboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include "transfer_text.h"

#ifdef HEXLINES_WAYLAND_CLIPBOARD
#include <qpa/qplatformnativeinterface.h>
#endif

namespace hexlines {
namespace {

#ifdef HEXLINES_WAYLAND_CLIPBOARD
bool onWayland() {
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

void* waylandResource(const char* name) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native == nullptr ? nullptr : native->nativeResourceForIntegration(name);
}

// The serial of the last key or button the window had: a compositor takes
// a new clipboard only with one.
std::uint32_t lastInputSerial() {
    return static_cast<std::uint32_t>(reinterpret_cast<quintptr>(waylandResource("serial")));
}
#else
std::uint32_t lastInputSerial() {
    return 0;
}
#endif

}  // namespace

bool SystemClipboard::ownWaylandClipboard() {
#ifdef HEXLINES_WAYLAND_CLIPBOARD
    static const bool owned = [] {
        if (!onWayland()) return false;
        if (!platform::StartWaylandClipboard(waylandResource("wl_display"), waylandResource("wl_seat")))
            return false;
        // Before the toolkit closes its connection, which its destructor
        // does after running these.
        qAddPostRoutine([] { platform::EndWaylandClipboard(); });
        return true;
    }();
    return owned;
#else
    return false;
#endif
}

void SystemClipboard::prepare() {
    ownWaylandClipboard();
}

void SystemClipboard::offer(QClipboard::Mode mode, const QString& text) {
    const bool primary = mode == QClipboard::Selection;
    if (ownWaylandClipboard() && platform::OfferSelectionText(platform::DisplaySystem::kWayland, primary,
                                                              text.toStdString(), lastInputSerial()))
        return;
    QGuiApplication::clipboard()->setMimeData(mimeDataOf(text).release(), mode);
}

void SystemClipboard::clearSelection() {
    if (ownWaylandClipboard() &&
        platform::ClearPrimarySelection(platform::DisplaySystem::kWayland, lastInputSerial()))
        return;
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
}

bool SystemClipboard::holdsOurs(QClipboard::Mode mode) {
    // Ours over Wayland comes back through the compositor as another's
    // would, from the clipboard's thread.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
}

bool SystemClipboard::mayPaste() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Qt asks another program what it offers and waits on the window's
    // thread for the answer, seconds when none comes (QPlainTextEdit's menu
    // waits so). On X11 the display server says whether anyone holds the
    // clipboard; Paste, chosen, reads it as a job with Cancel.
    if (!clipboard->ownsClipboard() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        switch (platform::FindSelectionOwner(false)) {
            case platform::SelectionOwner::kSomeProgram:
                return true;
            case platform::SelectionOwner::kNone:
                return false;
            case platform::SelectionOwner::kUnknown:
                break;
        }
    }
    const QMimeData* data = clipboard->mimeData();
    return data != nullptr && data->hasText();
}

std::optional<platform::DisplaySystem> SystemClipboard::jobReadable() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) return platform::DisplaySystem::kX11;
    if (platform == QLatin1String("wayland") && ownWaylandClipboard())
        return platform::DisplaySystem::kWayland;
    return std::nullopt;
}

platform::SelectionText SystemClipboard::read(
    platform::DisplaySystem system, QClipboard::Mode mode,
    const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress) {
    return platform::ReadSelectionText(system, mode == QClipboard::Selection, progress);
}

}  // namespace hexlines
