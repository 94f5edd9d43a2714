#include "figure_export.h"

#include "failure.h"

#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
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

[[noreturn]] void fail(const QString& message) {
    throw Failure(FailureKind::File, message.toStdString());
}

QString quoted(const QString& path) {
    return QStringLiteral("\"%1\"").arg(path);
}

// Paints the view's visible content over the whole of the painter's device.
void paintView(QGraphicsView& view, QPaintDevice& device, const QString& path) {
    QPainter painter;
    if (!painter.begin(&device)) {
        fail(QStringLiteral("Cannot draw the figure for %1").arg(quoted(path)));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    view.render(&painter, QRectF(0, 0, device.width(), device.height()), view.viewport()->rect(),
                Qt::IgnoreAspectRatio);
    painter.end();
}

void writePng(QGraphicsView& view, const QSize& size, QSaveFile& file) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    paintView(view, image, file.fileName());
    if (!image.save(&file, "PNG")) {
        fail(QStringLiteral("Cannot write the PNG image %1: %2")
                 .arg(quoted(file.fileName()), file.errorString()));
    }
}

void writeSvg(QGraphicsView& view, const QSize& size, QSaveFile& file) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // The generator gives the size in millimetres; at the CSS reference of 96 pixels per
    // inch a browser or viewer shows the figure with the window's pixel size.
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("Corvane Graphic"));
    paintView(view, svg, file.fileName());
}

void writePdf(QGraphicsView& view, const QSize& size, QSaveFile& file) {
    QPdfWriter pdf(&file);
    pdf.setCreator(QStringLiteral("Corvane"));
    pdf.setTitle(QStringLiteral("Corvane Graphic"));
    pdf.setResolution(72); // one point per pixel
    pdf.setPageLayout(
        QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    paintView(view, pdf, file.fileName());
}

} // namespace

QString figureFilters() {
    QStringList filters;
    for (const FormatInfo& info : formats) {
        filters << QString::fromLatin1(info.filter);
    }
    return filters.join(QStringLiteral(";;"));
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

void exportFigure(QGraphicsView& view, const QString& path) {
    const std::optional<FigureFormat> format = figureFormat(path);
    if (!format) {
        fail(QStringLiteral("Cannot save the figure as %1: the name must end in .png, .svg or .pdf")
                 .arg(quoted(path)));
    }
    const QSize size = view.viewport()->size();
    if (size.isEmpty()) {
        fail(
            QStringLiteral("Cannot save the figure as %1: the plot has no size").arg(quoted(path)));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("Cannot write the figure to %1: %2")
                 .arg(quoted(path), file.errorString()));
    }
    switch (*format) {
    case FigureFormat::Png:
        writePng(view, size, file);
        break;
    case FigureFormat::Svg:
        writeSvg(view, size, file);
        break;
    case FigureFormat::Pdf:
        writePdf(view, size, file);
        break;
    }
    if (!file.commit()) {
        fail(QStringLiteral("Cannot write the figure to %1: %2")
                 .arg(quoted(path), file.errorString()));
    }
}

} // namespace corvane
