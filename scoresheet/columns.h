// The score sheet's columns as one table: where each value of a game line stands on which of
// the two pages, how it is drawn, and, for the columns the editing cursor visits, how it is
// typed and which typed numbers are kept. The cursor's walk, the editing, the colours and both
// pages are drawn from these rows; no other file names a column by its screen position.
#pragma once
#include <cstddef>

#include "records/field_rules.h"
#include "records/game.h"
#include "ui/keys.h"
#include "ui/screen_kit.h"

// The sheet's two pages: the figures typed in (screen 1) and the figures worked out from them
// (screen 2).
enum class SheetPage { kEntered, kDerived };

// Every column of both pages, in the order a row draws them.
enum class SheetColumn {
    // The entered page; the first seven are the columns the editing cursor visits.
    kDate,
    kWeather,
    kPlace,
    kPar,
    kRating,
    kPlayed,
    kStrokes,
    kHandicap,
    // The derived page.
    kDerivedPlace,
    kDerivedPar,
    kOverPar,
    kDerivedPlayed,
    kDerivedStrokes,
    kOverParPerHole,
    kHandicapPercent,
    kAgainstHandicap,
    kDerivedHandicap,
    kScoreTypes,
};

// A field editor's type for a column the cursor never stands on.
inline constexpr int kNotTyped = -1;

// A text field of a game line, read in a line of the open book or written in a copy of one.
struct LineText {
    const char* (*read)(const GameLine&);
    char* (*write)(GameLine&);
};
template <auto Field>
inline constexpr LineText kLineText = {[](const GameLine& g) -> const char* { return g.*Field; },
                                       [](GameLine& g) -> char* { return g.*Field; }};

struct SheetColumnSpec {
    SheetColumn column;
    SheetPage page;
    int x;                    // screen column of the value's first cell
    int width;                // cells of the value: a text's length, a number's least width
    const char* format;       // the value as a row draws it, with the blank behind it
    int divider;              // screen column of the divider after it; 0 when none follows
    const LineText* text;     // the text field it shows, or null
    float GameLine::*number;  // the number it shows, or null
    // Editing, for the columns the cursor visits.
    int field_type;             // the field editor's type, kNotTyped for the others
    const char* cursor_format;  // the cell under the editing cursor, drawn once more highlighted
    const NumberField* kept;    // the typed numbers the column keeps (records/field_rules)
    float offered_above;        // the number carried forward is offered when above this
};

// clang-format off
inline constexpr SheetColumnSpec kSheetColumns[] = {
    // column                      page                 x  width format      divider text                            number                            type          cursor    kept                offered above
    {SheetColumn::kDate,           SheetPage::kEntered,  3, 12, "%-12.12s ", 16, &kLineText<&GameLine::date>,    nullptr,                       kFieldText,   "%.12s",  nullptr,            0},
    {SheetColumn::kWeather,        SheetPage::kEntered, 18, 15, "%-15.15s ", 34, &kLineText<&GameLine::weather>, nullptr,                       kFieldText,   "%.15s",  nullptr,            0},
    {SheetColumn::kPlace,          SheetPage::kEntered, 36, 14, "%-14.14s ",  0, &kLineText<&GameLine::place>,   nullptr,                       kFieldText,   "%.14s",  nullptr,            0},
    {SheetColumn::kPar,            SheetPage::kEntered, 51,  2, "%2.0f ",    54, nullptr, &GameLine::par,                                       kFieldDigits, "%2.0f",  &kSheetPar,         50},
    {SheetColumn::kRating,         SheetPage::kEntered, 56,  4, "%4.1f ",    61, nullptr, &GameLine::rating,                                    kFieldNumber, "%4.1f ", &kSheetRating,      50},
    {SheetColumn::kPlayed,         SheetPage::kEntered, 63,  2, "%2.0f ",    66, nullptr, &GameLine::holes_played,                              kFieldDigits, "%2.0f ", &kSheetHolesPlayed, 0},
    {SheetColumn::kStrokes,        SheetPage::kEntered, 68,  3, "%3.0f ",    72, nullptr, &GameLine::strokes,                                   kFieldDigits, "%3.0f ", &kSheetStrokes,     0},
    {SheetColumn::kHandicap,       SheetPage::kEntered, 74,  2, "%2.0f ",    77, nullptr, &GameLine::running_handicap,                          kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kDerivedPlace,   SheetPage::kDerived,  3, 14, "%-14.14s ",  0, &kLineText<&GameLine::place>,   nullptr,                       kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kDerivedPar,     SheetPage::kDerived, 18,  2, "%2.0f ",    21, nullptr, &GameLine::par,                                       kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kOverPar,        SheetPage::kDerived, 23,  4, "%4.0f ",    28, nullptr, &GameLine::over_par,                                  kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kDerivedPlayed,  SheetPage::kDerived, 30,  2, "%2.0f ",    33, nullptr, &GameLine::holes_played,                              kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kDerivedStrokes, SheetPage::kDerived, 35,  3, "%3.0f ",    39, nullptr, &GameLine::strokes,                                   kNotTyped,    nullptr,  nullptr,            0},
    // The next two start on the cell after the divider, where the others leave a blank.
    {SheetColumn::kOverParPerHole, SheetPage::kDerived, 40,  6, "%6.3f ",    47, nullptr, &GameLine::over_par_per_hole,                         kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kHandicapPercent,SheetPage::kDerived, 48,  7, "%7.3f ",    56, nullptr, &GameLine::handicap_percent,                          kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kAgainstHandicap,SheetPage::kDerived, 58,  4, "%4.0f ",    63, nullptr, &GameLine::against_handicap,                          kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kDerivedHandicap,SheetPage::kDerived, 65,  2, "%2.0f ",    68, nullptr, &GameLine::running_handicap,                          kNotTyped,    nullptr,  nullptr,            0},
    {SheetColumn::kScoreTypes,     SheetPage::kDerived, 70,  9, "%9.4f ",     0, nullptr, &GameLine::score_types,                               kNotTyped,    nullptr,  nullptr,            0},
};
// clang-format on

// What a page draws around the columns: its heading, frames, borders and colours.
struct SheetPageSpec {
    SheetPage page;
    const char* heading;         // row 2, the whole row
    int frame_colour;            // frames, borders and the dividers of a plain line
    int line_colour;             // the values of a plain line
    int current_colour;          // the values of the current line
    int current_divider_colour;  // the dividers of the current line
    bool shows_current_line;     // the page draws the current line apart; else every line alike
    int border_x;                // the left border's column
    const char* border;          // the left border
    bool border_joins_frames;    // the frames carry a tee over the left border (a single line)
    int marker_x;                // the "*" on the first of the ten lines of the latest handicap
    int marker_colour;
    int corner_x;  // the frames' corners, over the page's outer double border
    char top_corner;
    char bottom_corner;
    int end_x;        // after the last value: drawn with every redraw of a line (or null)
    const char* end;  // in frame_colour
    int trailer_x;    // after the last divider: drawn with the page only (or null)
    const char* trailer;
};

inline constexpr SheetPageSpec kSheetPages[] = {
    {.page = SheetPage::kEntered,
     .heading = "      Date           Weather       Place         Par   Rate Play  Shot   NHC    ",
     .frame_colour = kSheet1Frame,
     .line_colour = kSheetLine,
     .current_colour = kSheetCurrentLine,
     .current_divider_colour = kSheet1CurrentFrame,
     .shows_current_line = true,
     .border_x = 1,
     .border = "\xBA",
     .border_joins_frames = false,
     .marker_x = 2,
     .marker_colour = kSheet1HandicapMark,
     .corner_x = 1,
     .top_corner = '\xC9',
     .bottom_corner = '\xC8',
     .end_x = 0,
     .end = nullptr,
     .trailer_x = kLastColumn - 1,
     .trailer = "  "},
    {.page = SheetPage::kDerived,
     .heading = "  Place         Par   Over  Play Shot   O.P.H   H.C.%     +-   NHC   DEBP.bdto  ",
     .frame_colour = kSheet2Frame,
     .line_colour = kSheet2Line,
     .current_colour = kSheet2CurrentLine,
     .current_divider_colour = kSheet2CurrentFrame,
     .shows_current_line = false,
     .border_x = 1,
     .border = "\xB3",
     .border_joins_frames = true,
     .marker_x = 2,
     .marker_colour = kSheet2HandicapMark,
     .corner_x = kLastColumn,
     .top_corner = '\xBB',
     .bottom_corner = '\xBC',
     .end_x = kLastColumn,
     .end = "\xBA",
     .trailer_x = 0,
     .trailer = nullptr},
};

const SheetColumnSpec& column_spec(SheetColumn column);
const SheetPageSpec& page_spec(SheetPage page);
// The cursor's columns in their order on the entered page, wrapping at either end.
SheetColumn next_column(SheetColumn column);
SheetColumn previous_column(SheetColumn column);
