// A screen that changes the open book itself instead of asking records/: the include the
// layer check must refuse.
#include "records/book_state.h"
