#pragma once
#include <cstdint>

namespace tavu {

// Byte counts of the machine's memory.
struct MemoryStatus {
    std::uint64_t totalVirtual = 0;
    std::uint64_t availableVirtual = 0;
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
};

} // namespace tavu
