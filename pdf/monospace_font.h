// The one font of the helper's documents: fontconfig's monospace family, which cairo's toy
// font face resolves (DejaVu Sans Mono where fonts-dejavu-core is installed, else whatever
// fontconfig gives as monospace), and the check that it really is monospaced.
#pragma once
#include <cairo.h>

#include <cstdio>

inline constexpr char kMonospaceFamily[] = "monospace";

// Sets cr's font to the monospace family, regular or bold.
void select_monospace(cairo_t* cr, bool bold);

struct MonospaceFont {
    char family[64];        // the family fontconfig gave, "" when it could not be told
    double advance_per_em;  // a digit's advance, in ems
    bool monospaced;        // every character tried advances the same
};
// Asks fontconfig (through cairo) for the monospace family and measures its advances.
MonospaceFont find_monospace();
// Says on err when the monospace font found is not monospaced, or no font was found, since
// the printout's columns and the chart's label boxes assume one advance for every character:
// "varlo-pdf: the monospace font (FAMILY) is not monospaced: columns will not line up
// (install fonts-dejavu-core)". False when it is not.
bool report_monospace(const MonospaceFont& font, FILE* err);
