// A file system that does not honour locks, for the end-to-end tests: preloaded into the
// program, every lock it asks for is granted at once, whoever else holds one, as some network
// file systems and a second host do.
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>

namespace {

using Fcntl = int (*)(int, int, ...);

bool is_lock(int command) {
    return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK ||
           command == F_OFD_SETLKW;
}

int forward(const char* symbol, int fd, int command, void* argument) {
    static Fcntl real_fcntl = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
    static Fcntl real_fcntl64 = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl64"));
    Fcntl real = symbol[5] == '6' && real_fcntl64 ? real_fcntl64 : real_fcntl;
    return real(fd, command, argument);
}

}  // namespace

extern "C" int fcntl(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    void* argument = va_arg(args, void*);
    va_end(args);
    return is_lock(command) ? 0 : forward("fcntl", fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
    va_list args;
    va_start(args, command);
    void* argument = va_arg(args, void*);
    va_end(args);
    return is_lock(command) ? 0 : forward("fcntl64", fd, command, argument);
}
