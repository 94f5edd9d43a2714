#pragma once
// The view that shows a plot and carries its pointer tools: zoom to a dragged rectangle,
// pan by dragging, zoom with the wheel around the pointer, and the pointer's position in
// plot values for a readout. It expects one horizontal and one vertical value axis.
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

    // The axis values at a position of the view (x = pH, y = fraction).
    QPointF valueAt(const QPointF& position) const;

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
    QValueAxis* axis(Qt::Orientation orientation) const;
    // Shows the values under `area` (view coordinates) on both axes, or nothing if either
    // axis refuses the range.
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
