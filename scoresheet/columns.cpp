// The lookups over the sheet's column table.
#include "scoresheet/columns.h"

namespace {

constexpr int kColumnCount = sizeof kSheetColumns / sizeof kSheetColumns[0];

// Each row stands at the index of its column, so a column's row is found by its number.
constexpr bool rows_in_column_order() {
    for (int i = 0; i < kColumnCount; ++i)
        if (static_cast<int>(kSheetColumns[i].column) != i) return false;
    return true;
}
static_assert(rows_in_column_order());
static_assert(static_cast<int>(kSheetPages[1].page) == 1);

bool visited(const SheetColumnSpec& c) {
    return c.page == SheetPage::kEntered && c.field_type != kNotTyped;
}

// The visited column step places on from column, wrapping (step +1 or -1).
SheetColumn step(SheetColumn column, int by) {
    int i = static_cast<int>(column);
    do {
        i = (i + by + kColumnCount) % kColumnCount;
    } while (!visited(kSheetColumns[i]));
    return kSheetColumns[i].column;
}

}  // namespace

const SheetColumnSpec& column_spec(SheetColumn column) {
    return kSheetColumns[static_cast<int>(column)];
}

const SheetPageSpec& page_spec(SheetPage page) {
    return kSheetPages[static_cast<int>(page)];
}

SheetColumn next_column(SheetColumn column) {
    return step(column, 1);
}

SheetColumn previous_column(SheetColumn column) {
    return step(column, -1);
}
