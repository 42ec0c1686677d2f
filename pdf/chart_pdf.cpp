// The chart's PDF: each shape and text of the layout drawn with cairo, in its drawing order.
#include "pdf/chart_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <numbers>

#include "pdf/monospace_font.h"

namespace {

// Cairo's stream write function: the PDF arrives in chunks, in order, and closure is the string
// handed to cairo_pdf_surface_create_for_stream. That string must outlive the surface, as chunks
// can come until the surface is finished.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void set_color(cairo_t* cr, ChartColor c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void draw_text(cairo_t* cr, const ChartText& t) {
    select_monospace(cr, t.bold);
    cairo_set_font_size(cr, t.size);
    // The anchor from the font's own advance, as an SVG viewer places it.
    cairo_text_extents_t extents;
    cairo_text_extents(cr, t.text.c_str(), &extents);
    // How far the baseline's start lies before the anchor, measured along the text: with an
    // advance of 40, a middle anchor gives 20 and an end anchor 40.
    double shift = t.anchor == ChartAnchor::kStart    ? 0
                   : t.anchor == ChartAnchor::kMiddle ? extents.x_advance / 2
                                                      : extents.x_advance;
    // The box is in page coordinates, so it is filled before the translation and turn below.
    if (t.backdrop) {
        ChartBox box = chart_text_box(t);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        cairo_fill(cr);
    }
    // The move and turn belong to this text alone; without the restore they would add up from one
    // text to the next.
    cairo_save(cr);
    cairo_translate(cr, t.x, t.y);
    if (t.upwards) cairo_rotate(cr, -std::numbers::pi / 2);
    set_color(cr, t.color);
    // The anchor is now the origin, so the shift runs along the baseline of an upwards text too.
    cairo_move_to(cr, -shift, 0);
    cairo_show_text(cr, t.text.c_str());
    cairo_restore(cr);
}

}  // namespace

bool render_chart_pdf(const ChartDrawing& d, std::string& pdf) {
    // append only adds, so bytes left from an earlier use would precede the document.
    pdf.clear();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, d.width, d.height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, d.title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "varlo-pdf");
    cairo_t* cr = cairo_create(surface);
    for (const ChartRect& r : d.rects) {
        set_color(cr, r.fill);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const ChartPath& p : d.paths) {
        for (size_t i = 0; i < p.points.size(); ++i) {
            if (i == 0)
                cairo_move_to(cr, p.points[i].x, p.points[i].y);
            else
                cairo_line_to(cr, p.points[i].x, p.points[i].y);
        }
        set_color(cr, p.stroke);
        cairo_set_line_width(cr, p.width);
        cairo_stroke(cr);
    }
    for (const ChartDot& c : d.dots) {
        // Drops the current point, from which cairo_arc would otherwise draw a line to the
        // circle's start.
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.x, c.y, c.radius, 0, 2 * std::numbers::pi);
        set_color(cr, c.color);
        if (c.filled) {
            cairo_fill(cr);
        } else {
            // The stroke is centered on the circle, so a ring reaches half its width beyond
            // radius.
            cairo_set_line_width(cr, c.ring_width);
            cairo_stroke(cr);
        }
    }
    for (const ChartText& t : d.texts) draw_text(cr, t);
    cairo_show_page(cr);
    // A cairo context keeps its first error, so one look after all the drawing covers every call,
    // but it must come before the context is destroyed.
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Writes the rest of the document through append; the surface's status is read after this so
    // that a failure here counts too.
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
