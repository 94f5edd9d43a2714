#pragma once
// Saving what a plot shows as a PNG, SVG or PDF file, at the size it has on screen.

#include <QString>
#include <optional>

class QGraphicsView;

namespace corvane {

enum class FigureFormat { Png, Svg, Pdf };

// The file-dialog filters of the formats, PNG first: "PNG image (*.png);;...".
QString figureFilters();

// The format named by the path's suffix (any letter case); none for another suffix.
std::optional<FigureFormat> figureFormat(const QString& path);

// A path with no suffix gets the one of `selectedFilter` (PNG when the filter names none);
// any other path is returned as it is.
QString withFigureSuffix(const QString& path, const QString& selectedFilter);

// Draws what `view` shows, at the size of its viewport, into `path` in the format of its
// suffix: a PNG of that many pixels, an SVG whose user units are those pixels and whose
// size is stated at 96 pixels per inch, a one-page PDF of one point per pixel. The file is replaced
// only when the whole figure was written. Fails with File for an unknown suffix, a view of no size,
// or a file that cannot be written.
void exportFigure(QGraphicsView& view, const QString& path);

} // namespace corvane
