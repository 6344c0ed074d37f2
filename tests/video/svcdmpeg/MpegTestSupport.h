#pragma once
// Runs the packet reader over bytes made by the test writer, the way the full analysis pass
// does, and judges them.
#include "MpegStreamWriter.h"

#include "video/svcdmpeg/CComplianceVerdict.h"
#include "fs/svcdmpeg/CPacketInfo.h"
#include "fs/svcdmpeg/CStreamTable.h"

#include <deque>
#include <memory>
#include <vector>

namespace mpegtest {

struct ReadPass {
    std::unique_ptr<svcdmpeg::CStreamTable> table = std::make_unique<svcdmpeg::CStreamTable>();
    // Stable addresses for the table; the last one is the record of the failed read.
    std::deque<svcdmpeg::CPacketInfo> records;
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> lengths;
    std::size_t count() const { return lengths.size(); }
};

// Every packet the reader delivers from bytes, with a stream table.
ReadPass ReadAll(const Bytes& bytes, bool withTable = true);

struct Verdict {
    std::uint64_t problems[4];
    int severity[4];
};
// The packet loop and verdict over a pass; random access and navigation as the records say.
Verdict Judge(ReadPass& pass);

} // namespace mpegtest
