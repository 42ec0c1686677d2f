// The chart job's input and answer, written and read.
#include "helper/chart_job.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// True when the text is UTF-8 (shortest forms, no surrogates) without a control character.
bool plain_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length. Continuation bytes and 0xC0 and 0xC1, which could only
        // start overlong forms, get 0 and are refused, as is a sequence cut off by the end of the
        // text.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || c > 0xF4 || i + length > text.size()) return false;
        // Keeps the payload bits of the lead byte: for E2 82 AC the mask is 0x0F, so code goes
        // 0x2, 0x82, 0x20AC.
        uint32_t code = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            unsigned char more = static_cast<unsigned char>(text[i + k]);
            if ((more & 0xC0) != 0x80) return false;
            code = code << 6 | (more & 0x3F);
        }
        // Two bytes need no test, since a lead of 0xC2 or more already gives at least 0x80. E0 80
        // 80 gives 0 and fails here.
        bool shortest = length == 2 || (length == 3 && code >= 0x800) || code >= 0x10000;
        if (!shortest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// Writes the shortest decimal that reads back as the same double, whatever the locale. to_chars
// adds no ending zero, so result.ptr marks the end.
void add_number(std::string& text, double v) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    text.append(buf, result.ptr);
}

// Reads a number at the start of text up to a blank, moving text past it and the blank.
bool take_number(std::string_view& text, double& v) {
    size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    auto result = std::from_chars(text.data(), text.data() + blank, v);
    // The number must fill everything up to the blank, so "12x " fails. from_chars also accepts
    // "inf" and "nan", hence the finite test.
    if (result.ec != std::errc() || result.ptr != text.data() + blank || !std::isfinite(v))
        return false;
    text.remove_prefix(blank + 1);
    return true;
}

// Reads "<kind> <length>\n" and that many bytes from the start of answer into part.
bool take_part(std::string_view& answer, std::string_view kind, std::string& part) {
    // The first comparison must come first: it proves answer is at least as long as kind, without
    // which the second substr could throw.
    if (answer.substr(0, kind.size()) != kind || answer.substr(kind.size(), 1) != " ") return false;
    answer.remove_prefix(kind.size() + 1);
    size_t length = 0;
    auto result = std::from_chars(answer.data(), answer.data() + answer.size(), length);
    // The end of the answer is ruled out before result.ptr is read.
    if (result.ec != std::errc() || result.ptr == answer.data() ||
        result.ptr == answer.data() + answer.size() || *result.ptr != '\n')
        return false;
    answer.remove_prefix(result.ptr + 1 - answer.data());
    if (length > answer.size()) return false;
    part.assign(answer.data(), length);
    answer.remove_prefix(length);
    return true;
}

}  // namespace

std::string chart_job_text(const ChartJob& job) {
    std::string text = "player " + job.player + "\n";
    for (const ChartGame& g : job.games) {
        text += "game ";
        add_number(text, g.handicap);
        text += ' ';
        add_number(text, g.over);
        text += ' ';
        text += g.date;
        text += '\n';
    }
    return text;
}

bool split_chart_jobs(std::string_view text, std::vector<std::string_view>& jobs) {
    jobs.clear();
    // The prefix test also proves the text is not empty, which back() needs.
    if (text.substr(0, 7) != "player " || text.back() != '\n') return false;
    for (size_t start = 0; start < text.size();) {
        size_t next = text.find("\nplayer ", start);
        // The line break found still belongs to the job before it. In "player A\nplayer B\n" next
        // is 8 and end is 9, so the jobs are 9 bytes each.
        size_t end = next == std::string_view::npos ? text.size() : next + 1;
        jobs.push_back(text.substr(start, end - start));
        start = end;
    }
    return true;
}

bool read_chart_job(std::string_view text, ChartJob& job) {
    job = ChartJob{};
    bool named = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // Checked line by line, after the line break is cut off, because a line break is itself a
        // control character.
        if (!plain_utf8(line)) return false;
        if (!named) {
            if (line.substr(0, 7) != "player ") return false;
            job.player = line.substr(7);
            named = true;
            continue;
        }
        // A second player line ends up here too and makes the job unusable.
        if (line.substr(0, 5) != "game ") return false;
        line.remove_prefix(5);
        ChartGame game;
        // Each number takes its blank with it, so "13.5 -2 1 May" leaves "1 May" as the date. An
        // empty date still needs the blank before it.
        if (!take_number(line, game.handicap) || !take_number(line, game.over)) return false;
        game.date = line;
        job.games.push_back(std::move(game));
    }
    return !job.games.empty();
}

std::string chart_answer(ChartForms forms, std::string_view pdf, std::string_view svg,
                         std::string_view phone) {
    std::string answer;
    auto add = [&](const char* kind, std::string_view doc) {
        answer += std::string(kind) + " " + std::to_string(doc.size()) + "\n";
        answer += doc;
    };
    if (forms.pdf) add("pdf", pdf);
    add("svg", svg);
    if (forms.phone) add("phone", phone);
    return answer;
}

std::string chart_answer(std::string_view pdf, std::string_view svg) {
    return chart_answer(ChartForms{}, pdf, svg, "");
}

ChartPart take_chart_part(std::string_view& answer, ChartForms forms, std::string& pdf,
                          std::string& svg, std::string& phone) {
    pdf.clear();
    phone.clear();
    std::string_view marker = kChartNotDrawn;
    if (answer.substr(0, marker.size()) == marker) {
        answer.remove_prefix(marker.size());
        return ChartPart::kNotDrawn;
    }
    // Parts are read from a copy, so answer stays where it was when a later document turns out
    // malformed, though pdf may already be filled.
    std::string_view rest = answer;
    if ((forms.pdf && !take_part(rest, "pdf", pdf)) || !take_part(rest, "svg", svg) ||
        (forms.phone && !take_part(rest, "phone", phone)))
        return ChartPart::kMalformed;
    answer = rest;
    return ChartPart::kDrawn;
}

ChartPart take_chart_part(std::string_view& answer, std::string& pdf, std::string& svg) {
    std::string phone;
    return take_chart_part(answer, ChartForms{}, pdf, svg, phone);
}

// substr stops at the end of the text, so a document shorter than the prefix simply compares
// unequal.
bool is_chart_pdf(std::string_view pdf) {
    return pdf.substr(0, 5) == "%PDF-";
}

bool is_chart_svg(std::string_view svg) {
    return svg.substr(0, 4) == "<svg" || svg.substr(0, 5) == "<?xml";
}
