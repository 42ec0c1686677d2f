// The file layer, which alone may call the file system: allowed.
#include <sys/stat.h>

#include <cstdio>

int replace(const char* from, const char* to) {
    struct stat st;
    if (lstat(from, &st) != 0) return -1;
    return rename(from, to);
}
