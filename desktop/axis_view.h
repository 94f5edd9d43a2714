// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Changing what a value axis shows while keeping its ticks round and few.
//
// Qt Charts lays out every tick synchronously when the range or the tick interval changes,
// with whatever the other one is at that moment: a reset from a deep zoom would first lay
// out the zoomed interval over the whole range (a hundred million ticks hang the window).
// So the interval is changed before the range when zooming out and after it when zooming
// in, and no single step ever holds many more ticks than the old or the new view.

class QValueAxis;

namespace corvane {

// Spans a view may have; a request outside them (or not finite, or reversed) is ignored.
// The smallest is relative to the larger magnitude of the ends, so that data that are tiny
// themselves (a titration of a 1e-12 M sample ends at 7.5e-10 mL) can still be shown whole,
// while a zoom keeps nine significant digits between its ends; below smallestMagnitude no
// span is shown at all.
inline constexpr double smallestSpan = 1e-9;
inline constexpr double smallestMagnitude = 1e-200;
inline constexpr double largestSpan = 1e6;

// Whether [min, max] is a view an axis may show: finite ends, and a span from smallestSpan
// times the larger of |min| and |max| (and at least smallestMagnitude) to largestSpan.
bool canShowRange(double min, double max);

// Shows [min, max] on `axis` with round dynamic ticks, labelled with the decimals the tick
// interval needs (three significant digits in exponent form below 1e-6); false (and nothing
// changed) when canShowRange refuses it.
bool showRange(QValueAxis& axis, double min, double max);

// Sets dynamic round ticks for the current range, and retunes them after range changes
// made elsewhere (these must stay small steps, as Qt's own zoom and scroll are) and after
// the chart's plot area is resized: an axis holds no more ticks than its labels have room
// for (Qt Charts draws a label that does not fit as "…"). Call it once the axis has been
// added to its chart.
void keepTicksRound(QValueAxis& axis);

} // namespace corvane
