#pragma once
// Optional host replacements; not reference-counted: the host keeps the object alive while
// the manager uses it.
#include "orbx/Win32MacroGuard.h"

#include <cstdint>

namespace orbx {

class IManagerCallbacks {
public:
    virtual const char* GetLogFilePath() = 0;                                // slot 0
    // Length written, 0 on failure.
    virtual std::uint32_t GetTempPath(std::uint32_t capacity, wchar_t* buffer) = 0;  // slot 1
    virtual std::uint32_t GetTempFileName(const wchar_t* folder, const wchar_t* prefix,
                                          std::uint32_t unique, wchar_t* buffer) = 0;  // slot 2

protected:
    ~IManagerCallbacks() = default;
};

} // namespace orbx
