#pragma once

#include <QFrame>

namespace hexlines {

// A panel of the window: a frame that holds controls. Screen readers see it
// as a pane. Qt shows a plain QFrame with the role of a frame, a top-level
// window's, and Orca then takes the panel for an inactive window and says
// nothing of the controls inside it.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
};

}  // namespace hexlines
