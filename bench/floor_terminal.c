/* The floor the benchmarks hold varlo against: the least a full-screen terminal program does.
   Raw mode, one frame, and for each read of keys 35 bytes in one write(); q ends it. */
#include <termios.h>
#include <unistd.h>

static const char kFrame[] = "\033[?1049h\033[2J\033[HFloor: each key moves the bar; q ends";
/* The bar drawn on row 12 or 13 in turn: 35 bytes. */
static char kMove[] = "\033[12;30H\033[7m  the bar is here   \033[m";
_Static_assert(sizeof kMove - 1 == 35, "a key's update is 35 bytes");

int main(void) {
    struct termios saved, raw;
    if (tcgetattr(0, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    if (tcsetattr(0, TCSAFLUSH, &raw) != 0) return 1;
    if (write(1, kFrame, sizeof kFrame - 1) < 0) return 1;
    char keys[64];
    ssize_t n;
    while ((n = read(0, keys, sizeof keys)) > 0 && keys[0] != 'q') {
        kMove[4] = kMove[4] == '2' ? '3' : '2';
        if (write(1, kMove, sizeof kMove - 1) < 0) break;
    }
    tcsetattr(0, TCSAFLUSH, &saved);
    return write(1, "\033[?1049l", 8) < 0;
}
