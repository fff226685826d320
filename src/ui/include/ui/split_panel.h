#pragma once

#include <QWidget>

#include "ui/panel.h"

namespace hexlines {

// A panel that docks three children inside its 1-pixel edge, top to bottom:
// `top` at its own height, the splitter bar, and `bottom` taking the rest.
class SplitPanel : public Panel {
    Q_OBJECT
public:
    explicit SplitPanel(QWidget* parent = nullptr);
    void setChildren(QWidget* top, QWidget* splitter, QWidget* bottom);
    void setTopHeight(int height);
    int topHeight() const;
    // The largest height the top child may be dragged to.
    int maxTopHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void dock();

    QWidget* top_ = nullptr;
    QWidget* splitter_ = nullptr;
    QWidget* bottom_ = nullptr;
};

// The bar between the two text areas. Dragging it with the left button shows a
// checkered bar where it will go and resizes the panel's top child on
// release; Esc during the drag cancels it.
class SplitterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 3;
    static constexpr int kMinSize = 30;

    explicit SplitterBar(SplitPanel* panel);

    // The top height a drag that moved the pointer by `dy` gives.
    static int draggedHeight(int startHeight, int dy, int maxHeight);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int heightAt(const QPointF& globalPos) const;
    void endDrag();

    SplitPanel* panel_;
    QWidget* dragBar_;
    bool dragging_ = false;
    double pressY_ = 0;
    int pressHeight_ = 0;
};

}  // namespace hexlines
