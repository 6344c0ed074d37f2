/*
 * Reads the system's memory total through a replaceable function pointer that is never left null,
 * and derives a clamped buffer size from a byte count.
 */
#include "record/PhysicalMemory.h"

#include "core/Win32.h"

#include <algorithm>

namespace orbx {

namespace {

constexpr std::uint64_t kBufferPercent = 15;
constexpr std::uint64_t kSmallestDefaultBuffer = 16u << 20;
constexpr std::uint64_t kLargestDefaultBuffer = 128u << 20;

std::uint32_t systemTotal()
{
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    return static_cast<std::uint32_t>(status.dwTotalPhys);
}

PhysicalMemorySource gSource = systemTotal;

} // namespace

std::uint32_t totalPhysicalMemory()
{
    return gSource();
}

PhysicalMemorySource setPhysicalMemorySource(PhysicalMemorySource source)
{
    PhysicalMemorySource previous = gSource;
    gSource = source ? source : systemTotal;
    return previous;
}

std::int32_t defaultTransferBufferBytes(std::uint32_t totalPhysicalBytes)
{
    // The product is taken in 64 bits and cannot overflow: 512 MiB gives 80530636 bytes, which is
    // kept, while 64 MiB gives about 9.6 MiB and is raised to 16 MiB.
    const std::uint64_t share = std::uint64_t(totalPhysicalBytes) * kBufferPercent / 100;
    return static_cast<std::int32_t>(std::clamp(share, kSmallestDefaultBuffer, kLargestDefaultBuffer));
}

} // namespace orbx
