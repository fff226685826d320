#pragma once

#include <QString>
#include <QWidget>

namespace hexlines {

// Says a short text to screen readers without moving the focus: a
// notification that shows with the text as its name. Orca speaks a
// notification as it shows (Qt 6.4 has no announcement of its own, and
// sends a changed name or description without its text); on Windows it is
// an alert, which NVDA reads as it shows.
class Announcer : public QWidget {
    Q_OBJECT
public:
    // Says `text` from the window of ours that is active, `widget`'s or one
    // it owns (a reader may pass over what an inactive window shows), else
    // from `widget`'s window. Each window has one announcer, made at its
    // first use.
    static void say(QWidget* widget, const QString& text);

private:
    explicit Announcer(QWidget* window);
};

}  // namespace hexlines
