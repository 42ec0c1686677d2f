// The handicap chart as an SVG document, written as XML text by hand so that every text is a
// <text> element (selectable, searchable), never glyph outlines.
#pragma once
#include <string>

#include "pdf/chart_layout.h"

// The drawing as a standalone SVG 1.1 document in UTF-8, 11 x 8.5 inches with one user unit
// a point; the texts in DejaVu Sans Mono (monospace where it is missing).
std::string render_chart_svg(const ChartDrawing& d);
