// A FILE* that collects what is written to it in memory, for code that reports on a stream.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

// The text a memory stream collected, once closed.
struct MemoryStream {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    std::string close() {
        fclose(f);
        std::string text(buf, len);
        free(buf);
        return text;
    }
};
