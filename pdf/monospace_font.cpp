// The monospace family through cairo and fontconfig, and the measure of its advances.
#include "pdf/monospace_font.h"

#include <cairo-ft.h>

#include <cmath>
#include <cstring>

namespace {

// Characters of every width a proportional font has: a digit, narrow ones and wide ones.
constexpr const char* kProbes[] = {"0", "i", "W", "M", ".", "|"};
constexpr double kProbeSize = 1000;  // points: whole units of any font's design grid

// The family name of the face cairo chose for cr's font; "" when it is not a FreeType face.
void face_family(cairo_t* cr, char* family, size_t size) {
    family[0] = '\0';
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT) return;
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (face && face->family_name) snprintf(family, size, "%s", face->family_name);
    cairo_ft_scaled_font_unlock_face(scaled);
}

}  // namespace

void select_monospace(cairo_t* cr, bool bold) {
    cairo_select_font_face(cr, kMonospaceFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

MonospaceFont find_monospace() {
    MonospaceFont font{{}, 0, false};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // Unhinted metrics, as a PDF sets them: an image surface would round each advance.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    select_monospace(cr, false);
    cairo_set_font_size(cr, kProbeSize);
    face_family(cr, font.family, sizeof font.family);
    font.monospaced = true;
    for (const char* probe : kProbes) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, probe, &extents);
        if (probe == kProbes[0])
            font.advance_per_em = extents.x_advance / kProbeSize;
        else if (std::fabs(extents.x_advance / kProbeSize - font.advance_per_em) > 1e-3)
            font.monospaced = false;
    }
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || !(font.advance_per_em > 0)) {
        font.monospaced = false;
        font.advance_per_em = 0.6;  // a typical monospaced advance, so a page still comes out
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return font;
}

bool report_monospace(const MonospaceFont& font, FILE* err) {
    if (font.monospaced) return true;
    // No family: no font file at all, and cairo draws with its own built-in lines.
    if (font.family[0])
        fprintf(err, "varlo-pdf: the monospace font (%s) is not monospaced", font.family);
    else
        fputs("varlo-pdf: no monospace font found", err);
    fputs(": columns will not line up (install fonts-dejavu-core)\n", err);
    return false;
}
