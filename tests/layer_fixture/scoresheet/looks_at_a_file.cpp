// A screen that looks at a file by itself instead of asking the file layer: the call the layer
// check must refuse.
#include <sys/stat.h>

bool book_there(const char* name) {
    struct stat st;
    return stat(name, &st) == 0;
}
