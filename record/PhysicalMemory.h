#pragma once
// The machine's total physical memory as a 32-bit count of bytes, read through one seam
// that tests can replace. The writer's default transfer buffer is derived from it.
#include <cstdint>

namespace orbx {

using PhysicalMemorySource = std::uint32_t (*)();

// GlobalMemoryStatus's total, saturated at 0xFFFFFFFF by the system on larger machines.
std::uint32_t totalPhysicalMemory();
// Replaces the source (null restores the system's) and answers the previous one.
PhysicalMemorySource setPhysicalMemorySource(PhysicalMemorySource source);

// 15 % of the total, truncated, then kept within 16 MiB..128 MiB.
std::int32_t defaultTransferBufferBytes(std::uint32_t totalPhysicalBytes);

} // namespace orbx
