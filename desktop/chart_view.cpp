// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/chart_view.h"

#include "desktop/axis_view.h"

#include <QChart>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

// A drag shorter than this in either direction is a click, not a zoom rectangle.
constexpr int minimumZoomDrag = 3;
// One wheel notch (120 units) shows 80 % of the range, or 125 % backwards.
constexpr double zoomPerNotch = 0.8;

// The value of `axis` at a position of the view, the plot area spanning its range.
double valueOn(const QValueAxis& axis, Qt::Orientation orientation, const QRectF& plot,
               const QPointF& position) {
    const double span = axis.max() - axis.min();
    if (orientation == Qt::Horizontal) {
        return axis.min() + (position.x() - plot.left()) / plot.width() * span;
    }
    return axis.max() - (position.y() - plot.top()) / plot.height() * span;
}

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

QValueAxis* ChartView::primaryAxis(Qt::Orientation orientation) const {
    const Qt::Alignment primarySide = orientation == Qt::Vertical ? Qt::AlignLeft : Qt::AlignBottom;
    QValueAxis* first = nullptr;
    for (QAbstractAxis* axis : chart()->axes(orientation)) {
        auto* value = qobject_cast<QValueAxis*>(axis);
        if (value == nullptr) {
            continue;
        }
        if (value->alignment() == primarySide) {
            return value;
        }
        if (first == nullptr) {
            first = value;
        }
    }
    return first;
}

QPointF ChartView::valueAt(const QPointF& position) const {
    const QValueAxis* x = primaryAxis(Qt::Horizontal);
    const QValueAxis* y = primaryAxis(Qt::Vertical);
    const QRectF plot = chart()->plotArea();
    if (x == nullptr || y == nullptr || plot.isEmpty()) {
        return {};
    }
    return {valueOn(*x, Qt::Horizontal, plot, position), valueOn(*y, Qt::Vertical, plot, position)};
}

void ChartView::showArea(const QRectF& area) {
    const QRectF plot = chart()->plotArea();
    if (plot.isEmpty()) {
        return;
    }
    struct Change {
        QValueAxis* axis;
        double min;
        double max;
    };
    std::vector<Change> changes;
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        for (QAbstractAxis* abstract : chart()->axes(orientation)) {
            auto* axis = qobject_cast<QValueAxis*>(abstract);
            if (axis == nullptr) {
                continue;
            }
            const double low = valueOn(*axis, orientation, plot, area.bottomLeft());
            const double high = valueOn(*axis, orientation, plot, area.topRight());
            if (!canShowRange(low, high)) {
                return; // one axis refusing leaves all of them as they are
            }
            changes.push_back({axis, low, high});
        }
    }
    for (const Change& change : changes) {
        showRange(*change.axis, change.min, change.max);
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
