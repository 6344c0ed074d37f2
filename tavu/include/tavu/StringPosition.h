#pragma once
#include <cstdint>

namespace tavu {

// A place in one string's text: the characters (code points) before it and its byte offset
// in the string's data. An index of -1 stands for the end of the string, whatever the offset;
// {-1, -1} is also what the searches answer when they find nothing.
struct StringPosition {
    std::int32_t index = 0;
    std::int32_t offset = 0;

    bool isEnd() const { return index == -1; }
    bool operator==(const StringPosition&) const = default;

    static constexpr StringPosition start() { return {0, 0}; }
    static constexpr StringPosition end() { return {-1, -1}; }
    static constexpr StringPosition notFound() { return {-1, -1}; }
};

} // namespace tavu
