#pragma once
// A process-wide flag raised when a host adapter's identifier begins with "epst": the
// recorder write path then limits one transfer to the whole blocks that fit in 32767 bytes.
#include <cstdint>

void SetEpstAdapterQuirk(std::uint8_t flag);
std::uint8_t GetEpstAdapterQuirk();
