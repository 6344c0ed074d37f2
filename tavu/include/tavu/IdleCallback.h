#pragma once
#include "tavu/ThreadRoutine.h"

namespace tavu {

// One node of the system object's idle-callback list. A caller makes nodes with new and links
// them in on the thread of the system's windows; the system runs them in list order and
// deletes every node (releasing an owned target) when it is destroyed.
struct IdleCallback {
    ThreadRoutine routine;
    IdleCallback* next = nullptr;
};

} // namespace tavu
