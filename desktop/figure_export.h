// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving what a plot shows as a PNG, SVG or PDF file, at the size it has on screen.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QGraphicsView;

namespace corvane {

enum class FigureFormat { Png, Svg, Pdf };

// The file-dialog filters of the formats, PNG first: "PNG image (*.png)", ...
QStringList figureFilters();

// The format named by the path's suffix (any letter case); none for another suffix.
std::optional<FigureFormat> figureFormat(const QString& path);

// A path with no suffix gets the one of `selectedFilter` (PNG when the filter names none);
// any other path is returned as it is.
QString withFigureSuffix(const QString& path, const QString& selectedFilter);

// Draws what `view` shows, at the size of its viewport, in `format`: a PNG of that many
// pixels, an SVG whose user units are those pixels and whose size is stated at 96 pixels per
// inch, a one-page PDF of one point per pixel. Fails with File, naming `path`, for a view of
// no size or a figure that cannot be drawn.
QByteArray renderFigure(QGraphicsView& view, FigureFormat format, const QString& path);

// Saves the figure of `view` to `path` in the format of its suffix, through saveBytes: the
// file is replaced only when the whole figure was written. Fails with File for an unknown
// suffix and as renderFigure and saveBytes do.
void exportFigure(QGraphicsView& view, const QString& path);

} // namespace corvane
