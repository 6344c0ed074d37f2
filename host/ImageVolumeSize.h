#pragma once
// What an ISO image file says of its own length, read from the file before any drive is used:
// the largest volume space that its primary and Joliet volume descriptors claim or, in an
// image of UDF alone, where its partitions end. The library's ISO reader takes a file as the
// blocks it holds, so an image cut short, or one whose descriptors claim more than the file
// holds, would be written and verified as it is, and then read short.
#include <cstdint>
#include <string>

namespace host {

struct ImageVolumeSize {
    std::uint64_t blocks = 0;  // 0: the file says nothing of its length
    std::string claimedBy;     // "its primary volume descriptor", "its UDF partition"
};

ImageVolumeSize imageVolumeSize(const std::wstring& path);

} // namespace host
