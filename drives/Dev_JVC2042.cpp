#include "drives/Dev_JVC2042.h"

#include "drives/DriveErase.h"

bool Dev_JVC2042::canErase() { return true; }
bool Dev_JVC2042::canEraseQuick() { return false; }

bool Dev_JVC2042::eraseDisc()
{
    const EraseOutcome o = EraseByBlank(*this, 0);
    if (o == EraseOutcome::ErasedNoSense)
        lastStatus_ = 0;
    return o != EraseOutcome::Failed;
}
