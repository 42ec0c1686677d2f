// A screen kit that uses the console below it: allowed.
#include "conio/conio.h"
