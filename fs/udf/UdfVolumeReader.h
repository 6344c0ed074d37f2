#pragma once
// The description of a UDF volume: what the volume open fills when it reads one, and the
// settings part of the writer object, which begins with it.
#include "fs/IBlockSource.h"

#include <cstdint>
#include <string>

namespace fs::udf {

struct UdfVolumeReader {
    std::wstring description = L"UNKNOWN FILESYSTEM";
    std::wstring partitionKind = L"UNKNOWN PARTITION";
    std::wstring label;
    std::wstring implementationIdentifier;
    std::wstring applicationIdentifier;
    std::wstring implementationUseText;
    std::uint64_t anchorAt256 = kNoBlock;
    std::uint64_t anchorAtEnd = kNoBlock;
    std::uint64_t mainSequenceLocation = kNoBlock;
    std::int32_t mainPartition = -1;
    std::uint16_t implementationValue1 = 0;
    std::uint16_t implementationValue2 = 0;
};

} // namespace fs::udf
