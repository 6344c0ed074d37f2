#include "fs/udf/ParkedEntries.h"

#include <algorithm>
#include <cstring>

namespace fs::udf {

void ParkedEntries::Keep(std::uint64_t block, std::int32_t partition, const std::uint8_t* entry, std::uint32_t used)
{
    used = std::uint32_t(std::min<std::uint64_t>(used, blockSize_));
    Entry& e = entries_[block];
    e.bytes.reset(new std::uint8_t[used]);
    std::memcpy(e.bytes.get(), entry, used);
    e.used = std::uint16_t(used);
    e.partition = std::int8_t(partition);
}

bool ParkedEntries::Take(std::uint64_t block, std::uint8_t* out)
{
    auto it = entries_.find(block);
    if (it == entries_.end())
        return false;
    std::memcpy(out, it->second.bytes.get(), it->second.used);
    std::memset(out + it->second.used, 0, std::size_t(blockSize_ - it->second.used));
    entries_.erase(it);
    return true;
}

void ParkedEntries::ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::uint64_t k = 0; k < count; ++k, out += blockSize_) {
        auto it = entries_.find(first + k);
        std::size_t used = 0;
        if (it != entries_.end()) {
            used = it->second.used;
            std::memcpy(out, it->second.bytes.get(), used);
        }
        std::memset(out + used, 0, std::size_t(blockSize_) - used);
    }
}

} // namespace fs::udf
