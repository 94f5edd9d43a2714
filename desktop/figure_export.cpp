// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/figure_export.h"

#include "desktop/checked_save.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace corvane {

namespace {

struct FormatInfo {
    FigureFormat format;
    const char* suffix;
    const char* filter;
};

constexpr FormatInfo formats[] = {
    {FigureFormat::Png, "png", "PNG image (*.png)"},
    {FigureFormat::Svg, "svg", "SVG image (*.svg)"},
    {FigureFormat::Pdf, "pdf", "PDF document (*.pdf)"},
};

// Paints the view's visible content over the whole of the painter's device.
void paintView(QGraphicsView& view, QPaintDevice& device, const QString& path) {
    QPainter painter;
    if (!painter.begin(&device)) {
        failToSave(path, QStringLiteral("the figure could not be drawn"));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    view.render(&painter, QRectF(0, 0, device.width(), device.height()), view.viewport()->rect(),
                Qt::IgnoreAspectRatio);
    painter.end();
}

void renderPng(QGraphicsView& view, const QSize& size, QBuffer& buffer, const QString& path) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    paintView(view, image, path);
    if (!image.save(&buffer, "PNG")) {
        failToSave(path, QStringLiteral("the PNG image could not be encoded"));
    }
}

void renderSvg(QGraphicsView& view, const QSize& size, QBuffer& buffer, const QString& path) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // The generator gives the size in millimetres; at the CSS reference of 96 pixels per
    // inch a browser or viewer shows the figure with the window's pixel size.
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("Corvane Graphic"));
    paintView(view, svg, path);
}

void renderPdf(QGraphicsView& view, const QSize& size, QBuffer& buffer, const QString& path) {
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Corvane"));
    pdf.setTitle(QStringLiteral("Corvane Graphic"));
    pdf.setResolution(72); // one point per pixel
    pdf.setPageLayout(
        QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    paintView(view, pdf, path);
}

} // namespace

QStringList figureFilters() {
    QStringList filters;
    for (const FormatInfo& info : formats) {
        filters << QString::fromLatin1(info.filter);
    }
    return filters;
}

std::optional<FigureFormat> figureFormat(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    for (const FormatInfo& info : formats) {
        if (suffix.compare(QLatin1String(info.suffix), Qt::CaseInsensitive) == 0) {
            return info.format;
        }
    }
    return std::nullopt;
}

QString withFigureSuffix(const QString& path, const QString& selectedFilter) {
    if (!QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    const char* suffix = formats[0].suffix;
    for (const FormatInfo& info : formats) {
        if (selectedFilter == QLatin1String(info.filter)) {
            suffix = info.suffix;
        }
    }
    return path + QLatin1Char('.') + QLatin1String(suffix);
}

QByteArray renderFigure(QGraphicsView& view, FigureFormat format, const QString& path) {
    const QSize size = view.viewport()->size();
    if (size.isEmpty()) {
        failToSave(path, QStringLiteral("the plot has no size"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case FigureFormat::Png:
        renderPng(view, size, buffer, path);
        break;
    case FigureFormat::Svg:
        renderSvg(view, size, buffer, path);
        break;
    case FigureFormat::Pdf:
        renderPdf(view, size, buffer, path);
        break;
    }
    return bytes;
}

void exportFigure(QGraphicsView& view, const QString& path) {
    const std::optional<FigureFormat> format = figureFormat(path);
    if (!format) {
        failToSave(path, QStringLiteral("the name must end in .png, .svg or .pdf"));
    }
    saveBytes(path, renderFigure(view, *format, path));
}

} // namespace corvane
