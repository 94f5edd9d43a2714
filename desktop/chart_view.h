// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The view that shows a plot and carries its pointer tools: zoom to a dragged rectangle,
// pan by dragging, zoom with the wheel around the pointer, and the pointer's position in
// plot values for a readout.
//
// A chart may have several value axes in one orientation (a second y axis on the right):
// zoom, pan and wheel move every value axis of the chart, each over its own range, and do
// nothing at all when any of them would be refused a range (see axis_view.h). Axes of other
// kinds are left alone.
//
// It handles every mouse and wheel event itself and never runs QChartView's own handlers:
// Qt Charts 6.4.2 calls acceptedMouseButtons() on the item under a press without checking
// that there is one, so a press on a spot with no scene item (the last pixel row or column,
// fractional positions rounded past the edge) dereferences a null pointer. Scene delivery
// still happens, through QGraphicsView's handlers.

#include <QChartView>
#include <QPoint>
#include <QPointF>
#include <QRectF>

class QRubberBand;
class QValueAxis;

namespace corvane {

class ChartView : public QChartView {
    Q_OBJECT

public:
    enum class Tool { None, Zoom, Pan };

    explicit ChartView(QChart* chart, QWidget* parent = nullptr);
    ~ChartView() override;

    Tool tool() const { return tool_; }
    void setTool(Tool tool);

    // The values of the primary axes at a position of the view; (0, 0) when the chart has
    // no value axis in either orientation or no plot area yet.
    QPointF valueAt(const QPointF& position) const;

    // The primary value axis of an orientation: the one on the left (vertical) or at the
    // bottom (horizontal), else the first one the chart has; null when there is none.
    QValueAxis* primaryAxis(Qt::Orientation orientation) const;

signals:
    // The pointer is over the plot area, at these axis values.
    void pointerMoved(QPointF value);
    // The pointer left the plot area or the view.
    void pointerLeft();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Shows the values under `area` (view coordinates) on every value axis, or nothing if
    // any axis refuses its range.
    void showArea(const QRectF& area);
    void reportPointer(const QPointF& position);
    // The rectangle from the press to `end`, kept inside the plot area.
    QRect zoomRectangle(const QPointF& end) const;

    Tool tool_ = Tool::None;
    bool dragging_ = false;
    QPoint dragOrigin_;
    QPointF lastPanPosition_;
    QRubberBand* zoomBand_; // child of the viewport
};

} // namespace corvane
