// The chart's SVG: one element for each shape and text of the layout, in its drawing order.
#include "pdf/chart_svg.h"

#include <charconv>
#include <string_view>

#include "text/shown_text.h"

namespace {

// A coordinate or length to two places, which is finer than the eye can see at 1/72 inch.
void add_number(std::string& out, double v) {
    char buf[32];
    // to_chars takes no notice of the locale, so the decimal mark is a point, as SVG requires.
    auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    std::string_view s(buf, static_cast<size_t>(result.ptr - buf));
    // "12.50" as "12.5", "3.00" as "3", "-0.00" as "0".
    while (s.back() == '0') s.remove_suffix(1);
    // With two places printed there is a point to stop the loop above, so "100.00" becomes "100."
    // and then "100", never "1".
    if (s.back() == '.') s.remove_suffix(1);
    if (s == "-0") s = "0";
    out += s;
}

void attribute(std::string& out, const char* name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    add_number(out, v);
    out += '"';
}

// The value goes in as it stands, with no escaping, so it must hold no quote, ampersand or angle
// bracket; the callers here pass roles, colors and number lists. Free text goes through
// markup_text as element content instead.
void attribute(std::string& out, const char* name, std::string_view v) {
    out += ' ';
    out += name;
    out += "=\"";
    out += v;
    out += '"';
}

std::string hex(ChartColor c) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s = "#";
    // High four bits first, then the low four: 26 gives "1a", and the color 255, 128, 0 gives
    // "#ff8000".
    for (uint8_t v : {c.r, c.g, c.b}) s += kDigits[v >> 4], s += kDigits[v & 15];
    return s;
}

const char* anchor_name(ChartAnchor a) {
    switch (a) {
        case ChartAnchor::kStart: return "start";
        case ChartAnchor::kMiddle: return "middle";
        case ChartAnchor::kEnd: return "end";
    }
    // Reached only by a value outside the enumeration; start is also SVG's own default.
    return "start";
}

void add_text(std::string& out, const ChartText& t) {
    // SVG paints in document order, so the box written just before its text covers the shapes and
    // any earlier texts under it, but not the text itself.
    if (t.backdrop) {
        ChartBox box = chart_text_box(t);
        out += "<rect class=\"backdrop\"";
        attribute(out, "x", box.x);
        attribute(out, "y", box.y);
        attribute(out, "width", box.width);
        attribute(out, "height", box.height);
        out += " fill=\"#ffffff\"/>\n";
    }
    out += "<text";
    attribute(out, "class", t.role);
    // A turned text is placed by its transform, which the plainest viewers read too.
    attribute(out, "x", t.upwards ? 0 : t.x);
    attribute(out, "y", t.upwards ? 0 : t.y);
    attribute(out, "font-size", t.size);
    // Left out for start, which is the default.
    if (t.anchor != ChartAnchor::kStart) attribute(out, "text-anchor", anchor_name(t.anchor));
    if (t.bold) attribute(out, "font-weight", "bold");
    attribute(out, "fill", hex(t.color));
    if (t.upwards) {
        // The rightmost step applies first: the text, anchored at 0,0, turns about its anchor and
        // is then moved into place. An anchor at 20, 300 gives "translate(20 300) rotate(-90)".
        std::string turn = "translate(";
        add_number(turn, t.x);
        turn += ' ';
        add_number(turn, t.y);
        turn += ") rotate(-90)";
        attribute(out, "transform", turn);
    }
    out += '>';
    out += markup_text(t.text);
    out += "</text>\n";
}

}  // namespace

std::string render_chart_svg(const ChartDrawing& d) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    // 72 points make an inch: 792 by 612 is written as 11in by 8.5in. The viewBox below keeps the
    // size in points, so the layout's coordinates are written unscaled.
    add_number(out, d.width / 72);
    out += "in\" height=\"";
    add_number(out, d.height / 72);
    out += "in\"";
    std::string box = "0 0 ";
    add_number(box, d.width);
    box += ' ';
    add_number(box, d.height);
    attribute(out, "viewBox", box);
    // Set on the root and inherited by each text. The font's name is in single quotes because the
    // attribute uses double ones.
    out += " font-family=\"'DejaVu Sans Mono', monospace\">\n<title>";
    out += markup_text(d.title);
    out += "</title>\n";
    // The white page, which the drawing's own rects do not include; it comes first so that
    // everything else is painted over it.
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    for (const ChartRect& r : d.rects) {
        out += "<rect";
        attribute(out, "class", r.role);
        attribute(out, "x", r.x);
        attribute(out, "y", r.y);
        attribute(out, "width", r.width);
        attribute(out, "height", r.height);
        attribute(out, "fill", hex(r.fill));
        out += "/>\n";
    }
    for (const ChartPath& p : d.paths) {
        out += "<polyline";
        attribute(out, "class", p.role);
        // Pairs in the form "x,y x,y"; a path with no points gives an empty list, which draws
        // nothing.
        std::string points;
        for (const ChartPoint& pt : p.points) {
            if (!points.empty()) points += ' ';
            add_number(points, pt.x);
            points += ',';
            add_number(points, pt.y);
        }
        attribute(out, "points", points);
        // A polyline is filled black by default, as if its ends were joined, so an open line needs
        // this to stay a line.
        attribute(out, "fill", "none");
        attribute(out, "stroke", hex(p.stroke));
        attribute(out, "stroke-width", p.width);
        out += " stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    }
    for (const ChartDot& c : d.dots) {
        out += "<circle";
        attribute(out, "class", c.role);
        attribute(out, "cx", c.x);
        attribute(out, "cy", c.y);
        attribute(out, "r", c.radius);
        if (c.filled) {
            attribute(out, "fill", hex(c.color));
        } else {
            // Without this the ring would be a black disc; the stroke straddles the radius, as in
            // the PDF.
            attribute(out, "fill", "none");
            attribute(out, "stroke", hex(c.color));
            attribute(out, "stroke-width", c.ring_width);
        }
        out += "/>\n";
    }
    // Last, so that texts and their backdrops lie over every shape.
    for (const ChartText& t : d.texts) add_text(out, t);
    out += "</svg>\n";
    return out;
}
