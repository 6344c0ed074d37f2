#pragma once
#include <cstdint>

namespace tavu {

// What other openers of the same file may do while a stream is open.
enum class ShareMode : std::int32_t {
    None = 0,
    Read = 1,
    ReadWrite = 2,
};

} // namespace tavu
