/*
 * Stacks a top widget, a splitter bar and a bottom widget inside a raised frame and lets the bar
 * be dragged to share out the height. The top widget's own height holds the split: setTopHeight
 * changes it, and dock then places the splitter and the bottom widget from it. A drag moves just a
 * checkered bar; the children are resized once, on release, and Escape ends the drag with the
 * heights as they were.
 */
#include "ui/split_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace hexlines {
namespace {

constexpr int kEdge = 1;
// Height a drag must leave below the top part's height: in a panel 400 high the top part can be
// dragged to 367 at most.
constexpr int kBottomReserve = 33;

// The checkered bar that marks where a dragged splitter will go.
class DragBar : public QWidget {
public:
    explicit DragBar(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
    }
};

}  // namespace

SplitPanel::SplitPanel(QWidget* parent) : Panel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(kEdge);
}

void SplitPanel::setChildren(QWidget* top, QWidget* splitter, QWidget* bottom) {
    top_ = top;
    splitter_ = splitter;
    bottom_ = bottom;
    dock();
}

void SplitPanel::setTopHeight(int height) {
    top_->resize(top_->width(), height);
    dock();
}

int SplitPanel::topHeight() const {
    return top_->height();
}

int SplitPanel::maxTopHeight() const {
    return height() - kBottomReserve;
}

void SplitPanel::resizeEvent(QResizeEvent* event) {
    Panel::resizeEvent(event);
    dock();
}

void SplitPanel::dock() {
    // A resize before setChildren has nothing to place yet.
    if (top_ == nullptr) return;
    const int width = std::max(0, this->width() - 2 * kEdge);
    const int topHeight = top_->height();
    top_->setGeometry(kEdge, kEdge, width, topHeight);
    top_->setVisible(topHeight > 0);
    // A top height of 100 puts the splitter at y 101, behind the one-pixel frame edge.
    splitter_->setGeometry(kEdge, kEdge + topHeight, width, SplitterBar::kThickness);
    const int bottomTop = kEdge + topHeight + SplitterBar::kThickness;
    bottom_->setGeometry(kEdge, bottomTop, width, std::max(0, height() - kEdge - bottomTop));
}

SplitterBar::SplitterBar(SplitPanel* panel) : QWidget(panel), panel_(panel), dragBar_(new DragBar(panel)) {
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::NoFocus);
}

int SplitterBar::draggedHeight(int startHeight, int dy, int maxHeight) {
    const int height = std::min(startHeight + dy, maxHeight);
    // A result of kMinSize or less folds to 0, at which dock hides the top part.
    return height <= kMinSize ? 0 : height;
}

int SplitterBar::heightAt(const QPointF& globalPos) const {
    // Taken from the press each time, not from the last move, so rounding does not add up over a
    // drag.
    const int dy = static_cast<int>(std::lround(globalPos.y() - pressY_));
    return draggedHeight(pressHeight_, dy, panel_->maxTopHeight());
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    pressY_ = event->globalPosition().y();
    pressHeight_ = panel_->topHeight();
    dragBar_->setGeometry(geometry());
    dragBar_->raise();
    dragBar_->show();
    // The splitter takes no focus, so Escape goes to another widget; a filter on the application
    // sees it first.
    qApp->installEventFilter(this);
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    // The same y that dock gives the splitter for this height.
    dragBar_->move(x(), kEdge + heightAt(event->globalPosition()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    const int height = heightAt(event->globalPosition());
    endDrag();
    panel_->setTopHeight(height);
}

bool SplitterBar::eventFilter(QObject* watched, QEvent* event) {
    if (dragging_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // With dragging_ cleared, the moves and the release that still follow are ignored.
        endDrag();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SplitterBar::endDrag() {
    dragging_ = false;
    dragBar_->hide();
    qApp->removeEventFilter(this);
}

}  // namespace hexlines
