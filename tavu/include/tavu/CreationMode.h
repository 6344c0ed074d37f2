#pragma once
#include <cstdint>

namespace tavu {

// How an output or in/out stream treats an existing or missing file.
enum class CreationMode : std::int32_t {
    OpenExisting = 1,
    CreateOrTruncate = 2,
    OpenOrCreate = 3,
};

} // namespace tavu
