#pragma once
// CPacketReader: the packs of a program stream one by one, each parsed in place in a buffer
// of two blocks. The current packet pointer stays valid until the next ReadPacket.
#include "fs/svcdmpeg/CPacketInfo.h"

#include "orbx/Ref.h"
#include "orbx/IReadStream.h"

#include <cstdint>
#include <vector>

namespace svcdmpeg {

class CStreamTable;

class CPacketReader {
public:
    CPacketReader() = default;
    ~CPacketReader() { Close(); }
    CPacketReader(const CPacketReader&) = delete;
    CPacketReader& operator=(const CPacketReader&) = delete;

    // Takes a reference to source; the table (may be null) must outlive the reader.
    void Open(orbx::IReadStream* source, std::int32_t blockSize, std::uint32_t userValue,
              CStreamTable* table);
    // The next pack or unparsed block into out; false with out zeroed at the end of the
    // data, when only unusable bytes remain, or when the source fails.
    bool ReadPacket(CPacketInfo* out);
    // Empties the buffer and rewinds the source (its result).
    bool Rewind();
    void Close();
    // Reads at most one block behind the bytes held; false when the source fails or nothing
    // is held afterwards.
    bool Fill();
    // The last ReadPacket answered false because the source failed, not at the end of its
    // data.
    bool sourceFailed() const { return sourceFailed_; }

    const std::uint8_t* currentPacket() const { return currentPacket_; }
    std::int32_t currentPacketLength() const { return currentPacketLength_; }
    std::uint64_t currentPacketOffset() const { return currentPacketOffset_; }
    std::uint64_t bufferOffset() const { return bufferOffset_; }
    std::int32_t bytesHeld() const { return bytesHeld_; }
    std::uint32_t userValue() const { return userValue_; }

private:
    void Drop(std::int32_t count);
    // Reads up to one block more; -1 on a source failure, else the bytes that came.
    std::int32_t ReadMore();

    CStreamTable* table_ = nullptr;
    orbx::Ref<orbx::IReadStream> source_;
    std::int32_t blockSize_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t bytesHeld_ = 0;
    std::int32_t currentPacketLength_ = 0;
    const std::uint8_t* currentPacket_ = nullptr;
    std::uint64_t currentPacketOffset_ = 0;
    std::uint64_t bufferOffset_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint32_t userValue_ = 0;
    bool sourceFailed_ = false;
};

} // namespace svcdmpeg
