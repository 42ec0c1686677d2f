// The print job as paper: the control-byte interpreter and the PDF drawing with cairo.
#include "pdf/printer_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pdf/monospace_font.h"
#include "text/cp437.h"
#include "storage/files.h"
#include "helper/pdf_name.h"

namespace {

constexpr char kEsc = 0x1B, kSi = 0x0F, kDc2 = 0x12, kFf = 0x0C;
constexpr double kNormalPitch = 1.0 / 10.0, kCondensedPitch = 1.0 / 17.14;

struct Carriage {
    std::vector<PrintPage> pages{1};
    double x = 0;
    bool condensed = false;

    PrintPage& page() { return pages.back(); }
    PrintLine& current() {
        if (page().lines.empty()) page().lines.emplace_back();
        return page().lines.back();
    }
    void form_feed() {
        pages.emplace_back();
        x = 0;
    }
    void line_feed() {
        current();
        if (static_cast<int>(page().lines.size()) == kPrintLinesPerPage)
            pages.emplace_back();
        else
            page().lines.emplace_back();
        x = 0;
    }
    void print(char c) {
        double pitch = condensed ? kCondensedPitch : kNormalPitch;
        if (x + pitch > kCarriageInches + 1e-9) line_feed();
        PrintLine& l = current();
        bool joins = !l.runs.empty() && l.runs.back().condensed == condensed &&
                     l.runs.back().column_in + l.runs.back().text.size() * pitch >= x - 1e-9;
        if (!joins) l.runs.push_back({x, condensed, {}});
        l.runs.back().text += c;
        x += pitch;
    }
};

}  // namespace

std::vector<PrintPage> interpret_printer(const char* bytes, size_t n, bool condensed) {
    Carriage c;
    c.condensed = condensed;
    for (size_t i = 0; i < n; ++i) {
        char b = bytes[i];
        switch (b) {
            case kEsc:
                // ESC SI selects condensed print; any other escape sequence of two bytes is
                // skipped.
                if (i + 1 < n && bytes[i + 1] == kSi) c.condensed = true;
                ++i;
                break;
            case kSi: c.condensed = true; break;
            case kDc2: c.condensed = false; break;
            case kFf: c.form_feed(); break;
            case '\n': c.line_feed(); break;
            case '\r': c.x = 0; break;
            default:
                if (static_cast<unsigned char>(b) >= 32) c.print(b);
                break;
        }
    }
    // A job ends with a form feed: the empty page after it is never printed.
    if (c.pages.size() > 1 && c.pages.back().lines.empty()) c.pages.pop_back();
    return c.pages;
}

namespace {

constexpr double kPageWidth = 612, kPageHeight = 792;  // US letter, in points
constexpr double kLeftMargin = 18, kLineHeight = 12;   // 6 lines per inch

std::string utf8(const std::string& cp437) {
    std::string out;
    char buf[3];
    for (unsigned char c : cp437) out.append(buf, cp437_utf8(c, buf));
    return out;
}

// cairo's own file output does not tell a full disk: every write is checked here instead.
cairo_status_t write_to_fd(void* closure, const unsigned char* data, unsigned int length) {
    return file_write_all(*static_cast<int*>(closure), data, length) ? CAIRO_STATUS_SUCCESS
                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool render_pdf(const std::vector<PrintPage>& pages, int fd) {
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(write_to_fd, &fd, kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    // The size that makes one character the print pitch wide in the font found (DejaVu Sans
    // Mono advances 1233/2048 of an em).
    const double advance_per_em = find_monospace().advance_per_em;
    select_monospace(cr, false);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const PrintPage& page : pages) {
        for (size_t i = 0; i < page.lines.size(); ++i) {
            double baseline = (i + 1) * kLineHeight - 3;
            for (const PrintRun& run : page.lines[i].runs) {
                double pitch = run.condensed ? kCondensedPitch : kNormalPitch;
                cairo_set_font_size(cr, pitch * 72 / advance_per_em);
                cairo_move_to(cr, kLeftMargin + run.column_in * 72, baseline);
                cairo_show_text(cr, utf8(run.text).c_str());
            }
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

bool save_job_pdf(const char* job, const char* bytes, size_t n, bool condensed, long long now_ms,
                  char* written, size_t size) {
    char stem[96];
    pdf_job_stem(job, now_ms, stem, sizeof stem);
    pdf_job_name(stem, 1, written, size);

    // Through the file layer's one writer; the PDF goes only under a name where nothing is,
    // so a PDF already there is never overwritten.
    WholeFile file;
    if (whole_file_begin(file, kDataFolder, written, NewFileMode::kFolder) != 0) return false;
    bool drawn = render_pdf(interpret_printer(bytes, n, condensed), file.fd);
    int error = whole_file_seal(file);
    for (int copy = 1; drawn && error == 0 && copy <= kMaxPdfCopies; ++copy) {
        pdf_job_name(stem, copy, written, size);
        error = whole_file_place(file, Placement::kOnlyNew, written);
        if (error == 0) {
            folder_sync(kDataFolder);
            return true;
        }
        if (error == EEXIST) error = 0;
    }
    whole_file_discard(file);
    pdf_job_name(stem, 1, written, size);
    return false;
}
