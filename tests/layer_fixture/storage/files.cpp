// The file layer, which alone may call the file system: allowed.
int replace(const char* from, const char* to) {
    return rename(from, to);
}
