// The handicap chart as a PDF document, drawn with cairo: its texts are real text in the
// monospace font (monospace_font.h), as the print jobs' PDFs set theirs, selectable and
// searchable.
#pragma once
#include <string>

#include "pdf/chart_layout.h"

// Draws the drawing on one US letter page turned landscape into pdf; its title goes into
// the document's information. False when cairo could not make the document.
bool render_chart_pdf(const ChartDrawing& d, std::string& pdf);
