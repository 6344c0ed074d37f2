#pragma once
// One thread's last error: the code, its parameters (one reference) and a real handle of
// the thread, by which an ended thread is recognised.
#include "core/Win32.h"

#include <cstdint>

namespace orbx {

class IProperties;

struct LastErrorEntry {
    LastErrorEntry() = default;
    LastErrorEntry(const LastErrorEntry&) = delete;
    LastErrorEntry& operator=(const LastErrorEntry&) = delete;
    ~LastErrorEntry();

    // Forgets the code and the parameters.
    void clear();
    // Stores code and properties, adding a reference to them.
    void assign(std::int32_t newCode, IProperties* newProperties);
    // True while the owning thread runs; false for an invalid or ended thread.
    bool threadAlive() const;
    void closeHandle();

    std::int32_t code = 0;
    IProperties* properties = nullptr;
    HANDLE thread = INVALID_HANDLE_VALUE;
};

} // namespace orbx
