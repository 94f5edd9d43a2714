#include "chart_view.h"

#include "axis_view.h"

#include <QChart>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// A drag shorter than this in either direction is a click, not a zoom rectangle.
constexpr int minimumZoomDrag = 3;
// One wheel notch (120 units) shows 80 % of the range, or 125 % backwards.
constexpr double zoomPerNotch = 0.8;

} // namespace

ChartView::ChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent), zoomBand_(new QRubberBand(QRubberBand::Rectangle, viewport())) {
    setRubberBand(QChartView::NoRubberBand);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

ChartView::~ChartView() = default;

void ChartView::setTool(Tool tool) {
    tool_ = tool;
    dragging_ = false;
    zoomBand_->hide();
    viewport()->setCursor(tool == Tool::Pan    ? Qt::OpenHandCursor
                          : tool == Tool::Zoom ? Qt::CrossCursor
                                               : Qt::ArrowCursor);
}

QValueAxis* ChartView::axis(Qt::Orientation orientation) const {
    return qobject_cast<QValueAxis*>(chart()->axes(orientation).value(0));
}

QPointF ChartView::valueAt(const QPointF& position) const {
    const QValueAxis* x = axis(Qt::Horizontal);
    const QValueAxis* y = axis(Qt::Vertical);
    const QRectF plot = chart()->plotArea();
    if (x == nullptr || y == nullptr || plot.isEmpty()) {
        return {};
    }
    return {x->min() + (position.x() - plot.left()) / plot.width() * (x->max() - x->min()),
            y->max() - (position.y() - plot.top()) / plot.height() * (y->max() - y->min())};
}

void ChartView::showArea(const QRectF& area) {
    QValueAxis* x = axis(Qt::Horizontal);
    QValueAxis* y = axis(Qt::Vertical);
    if (x == nullptr || y == nullptr) {
        return;
    }
    const QPointF low = valueAt(area.bottomLeft());
    const QPointF high = valueAt(area.topRight());
    if (canShowRange(low.x(), high.x()) && canShowRange(low.y(), high.y())) {
        showRange(*x, low.x(), high.x());
        showRange(*y, low.y(), high.y());
    }
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    const bool inPlot = chart()->plotArea().contains(event->position());
    if (event->button() == Qt::LeftButton && tool_ != Tool::None && inPlot) {
        dragging_ = true;
        dragOrigin_ = event->position().toPoint();
        lastPanPosition_ = event->position();
        if (tool_ == Tool::Zoom) {
            zoomBand_->setGeometry(QRect(dragOrigin_, QSize()));
            zoomBand_->show();
        } else {
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    reportPointer(event->position());
    if (dragging_ && tool_ == Tool::Zoom) {
        zoomBand_->setGeometry(zoomRectangle(event->position()));
        event->accept();
        return;
    }
    if (dragging_ && tool_ == Tool::Pan) {
        // The content follows the pointer: the visible area moves the other way.
        const QPointF delta = event->position() - lastPanPosition_;
        lastPanPosition_ = event->position();
        showArea(chart()->plotArea().translated(-delta));
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        if (tool_ == Tool::Zoom) {
            const QRect shown = zoomRectangle(event->position());
            zoomBand_->hide();
            if (shown.width() >= minimumZoomDrag && shown.height() >= minimumZoomDrag) {
                showArea(QRectF(shown));
            }
        } else {
            viewport()->setCursor(Qt::OpenHandCursor);
        }
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void ChartView::wheelEvent(QWheelEvent* event) {
    const QRectF plot = chart()->plotArea();
    const QPointF at = event->position();
    const int turn = event->angleDelta().y();
    if (!plot.contains(at) || turn == 0) {
        event->ignore();
        return;
    }
    const double factor = std::pow(zoomPerNotch, turn / 120.0);
    // Keep the value under the pointer where it is.
    showArea(QRectF(at.x() - (at.x() - plot.left()) * factor,
                    at.y() - (at.y() - plot.top()) * factor, plot.width() * factor,
                    plot.height() * factor));
    reportPointer(at);
    event->accept();
}

void ChartView::leaveEvent(QEvent* event) {
    emit pointerLeft();
    QChartView::leaveEvent(event);
}

void ChartView::reportPointer(const QPointF& position) {
    if (chart()->plotArea().contains(position)) {
        emit pointerMoved(valueAt(position));
    } else {
        emit pointerLeft();
    }
}

QRect ChartView::zoomRectangle(const QPointF& end) const {
    const QRect plot = chart()->plotArea().toAlignedRect();
    const QPoint to = end.toPoint();
    const QPoint clamped(std::clamp(to.x(), plot.left(), plot.right()),
                         std::clamp(to.y(), plot.top(), plot.bottom()));
    return QRect(dragOrigin_, clamped).normalized();
}

} // namespace corvane
