// A model of an ECMA-48 terminal with autowrap off: enough to play back what the escape-sequence
// writer sends, and to check that the bytes draw the screen asked for and nothing else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/ansi_writer.h"
#include "terminal/screen.h"

struct ModelTerminal {
    struct ModelCell {
        uint32_t ch = ' ';  // the Unicode character shown
        Pen pen;
    };
    ModelCell cells[25][80];
    Pen pen;
    int x = 1, y = 1;  // the cursor, 1-based
    bool autowrap = true;
    bool cursor_visible = true;
    int shape = 0;                    // the last DECSCUSR shape
    std::vector<std::string> errors;  // everything the writer should never send

    void play(const std::string& bytes);

  private:
    size_t step(const std::string& b, size_t i);
    size_t print(const std::string& b, size_t i);
    size_t escape(const std::string& b, size_t i);
    void control(char final, const std::vector<int>& p, bool priv, bool space);
    void clear();
    void sgr(const std::vector<int>& p);
};

// The model shows every cell of the screen with its character and pen, as far as it is seen,
// and the cursor where the screen has it; it saw no byte it does not know.
void expect_shows(const ModelTerminal& model, const Screen& s, const TermCaps& caps);
