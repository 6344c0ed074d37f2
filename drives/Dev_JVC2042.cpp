#include "drives/Dev_JVC2042.h"


bool Dev_JVC2042::canErase() { return true; }
bool Dev_JVC2042::canEraseQuick() { return false; }

bool Dev_JVC2042::eraseDisc() { return blankPolled(0, true); }
