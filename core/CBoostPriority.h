#pragma once
// Raises the process priority class and the calling thread's priority for the life of the
// scope. The class is shared by the process: the first of overlapping scopes saves and
// raises it, the last one to end restores it, whatever order they end in. Each scope puts
// its own thread's priority back.
#include <cstdint>

namespace orbx {

class CBoostPriority {
public:
    // The writers use the high class (0x80) and the highest thread priority (2).
    CBoostPriority(std::uint32_t priorityClass, std::int32_t threadPriority);
    CBoostPriority(const CBoostPriority&) = delete;
    CBoostPriority& operator=(const CBoostPriority&) = delete;
    virtual ~CBoostPriority();

private:
    std::int32_t savedThreadPriority_;
};

} // namespace orbx
