#pragma once

namespace tavu {

// How a string object treats the caller's buffer.
enum class StorageMode {
    // A new buffer (with terminator) is allocated and the text copied into it.
    copy = 0,
    // The caller's buffer (from new[]) becomes the object's and is released with it.
    adopt = 1,
    // The caller's buffer is used in place; the caller keeps it alive.
    reference = 2,
};

} // namespace tavu
