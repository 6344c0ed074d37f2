/*
 * Builds the inputs of the writer tests and reads back what was written. blocksAt makes bytes that
 * tell their own address, blockStream serves them as a stream and descriptor lays out the tracks,
 * so a test can compare a copied payload with blocksAt for the same range. RecordingStatus keeps
 * its log and its poll count under one mutex and hands out copies. parseFile checks the 16-byte
 * header and walks the body with parseChunks, which calls itself for containers and reports damage
 * as a test failure.
 */
#include "DiscImageWriterSupport.h"

#include "chf/LittleEndian.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "core/ProjectManager.h"

#include <gtest/gtest.h>

namespace writertest {

using namespace orbx;

// blockSize must be at least 4, because the address fills the first four bytes of a block. A count
// of 0 gives an empty vector.
std::vector<unsigned char> blocksAt(std::int64_t first, std::int64_t count, std::uint32_t blockSize)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * blockSize);
    for (std::int64_t b = 0; b < count; ++b) {
        unsigned char* block = bytes.data() + static_cast<std::size_t>(b) * blockSize;
        const auto address = static_cast<std::uint32_t>(first + b);
        chf::storeLE32(block, address);
        // At address 3, byte 4 is 3 * 7 + 4 = 25. The cast keeps the low eight bits, so blocks 256
        // apart share this pattern and differ only in their stored address.
        for (std::uint32_t i = 4; i < blockSize; ++i)
            block[i] = static_cast<unsigned char>(address * 7 + i);
    }
    return bytes;
}

namespace {

// Keeps the bytes that a buffer stream of the manager reads.
class OwningBlocks final : public IBlockReadStream {
public:
    OwningBlocks(std::vector<unsigned char> bytes, std::uint32_t blockSize) : bytes_(std::move(bytes))
    {
        // The division drops a partial block at the end: 5000 bytes in blocks of 2048 count as 2.
        const std::uint64_t count = bytes_.size() / blockSize;
        inner_ = Ref<IBlockReadStream>::adopt(
            ProjectManager()->CreateBufferBlockReadStream(bytes_.data(), count, count, blockSize, nullptr));
    }
    std::int32_t AddRef() override { return ++refs_; }
    std::int32_t Release() override
    {
        // The new count goes into a local because refs_ is gone once the object has deleted
        // itself.
        const std::int32_t left = --refs_;
        if (!left)
            delete this;
        return left;
    }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return inner_->GetBlockSize(); }
    std::uint64_t GetBlockCount() override { return inner_->GetBlockCount(); }
    std::uint64_t GetSizeInBytes() override { return inner_->GetSizeInBytes(); }
    bool Rewind() override { return inner_->Rewind(); }
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override { return inner_->Read(buffer, blocks); }
    bool Skip(std::uint64_t blocks) override { return inner_->Skip(blocks); }
    bool IsEOF() override { return inner_->IsEOF(); }
    bool HasFailed() override { return inner_->HasFailed(); }
    bool IsReadable() override { return true; }
    std::uint64_t GetPosition() override { return inner_->GetPosition(); }
    std::uint64_t GetPositionInBytes() override { return inner_->GetPositionInBytes(); }
    std::uint64_t GetReadGranularity() override { return kNoReadGranularity; }

private:
    ~OwningBlocks() = default;
    std::atomic<std::int32_t> refs_{1};
    // Declared before inner_ and so destroyed after it: the inner stream goes away while its bytes
    // still exist. The vector must not change size once inner_ holds its pointer.
    std::vector<unsigned char> bytes_;
    Ref<IBlockReadStream> inner_;
};

} // namespace

Ref<IBlockReadStream> blockStream(std::vector<unsigned char> bytes, std::uint32_t blockSize)
{
    return Ref<IBlockReadStream>::adopt(new OwningBlocks(std::move(bytes), blockSize));
}

Ref<CSessionDesc_Impl> descriptor(std::int32_t blockSize, std::int32_t readMode, const std::vector<Track>& tracks)
{
    auto d = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
    d->SetBlockSize(blockSize);
    d->SetReadMode(readMode);
    d->SetTrackCount(static_cast<std::uint32_t>(tracks.size()));
    for (std::uint32_t i = 0; i < tracks.size(); ++i) {
        d->SetTrackNumber(i, tracks[i].number);
        d->SetPregap(i, tracks[i].pregap);
        d->SetTrackStart(i, tracks[i].start);
        d->SetTrackLength(i, tracks[i].length);
        d->SetTrackMode(i, tracks[i].mode);
        d->SetControl(i, tracks[i].control);
        d->SetSectorFormat(i, tracks[i].sectorFormat);
    }
    return d;
}

void RecordingStatus::Message(std::int32_t c1, std::int32_t c2, std::int32_t id, IProperties*)
{
    std::lock_guard<std::mutex> hold(lock_);
    messages_.push_back({c1, c2, id});
}

void RecordingStatus::SetProgress(std::int32_t phase, std::int32_t percent)
{
    std::lock_guard<std::mutex> hold(lock_);
    progress_.emplace_back(phase, percent);
}

bool RecordingStatus::IsAborted(std::int32_t kind)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Polls of another kind return before the count, so abortAtPoll counts matching polls only.
    // With abortAtPoll = 1 the first matching poll already aborts, and later ones go on doing so.
    if (kind != abortKind || abortAtPoll == 0)
        return false;
    return ++polls_ >= abortAtPoll;
}

IProperties* RecordingStatus::CreateProperties() { return ORBX_CreateProperties(); }

std::vector<std::int32_t> RecordingStatus::progress(std::int32_t phase) const
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::int32_t> values;
    for (const auto& [p, v] : progress_)
        if (p == phase)
            values.push_back(v);
    return values;
}

std::vector<SentMessage> RecordingStatus::messages() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return messages_;
}

std::string Chunk::name() const
{
    std::string s;
    // The lowest byte is the first character, so 0x53524556 reads as "VERS". Zero bytes are
    // skipped, which lets shorter ids such as "SD" come out without padding.
    for (int i = 0; i < 4; ++i)
        if (const char c = static_cast<char>(id >> (8 * i)))
            s += c;
    return s;
}

std::vector<std::string> Chunk::childNames() const
{
    std::vector<std::string> names;
    for (const Chunk& c : children)
        names.push_back(c.name());
    return names;
}

// Counts in words of four bytes, unlike i64, which takes a byte offset: word 2 is bytes 8 to 11. A
// word past the end fails the test and reads as 0, without touching memory outside the payload.
std::uint32_t Chunk::u32(std::size_t word) const
{
    EXPECT_LE(4 * word + 4, payload.size()) << name();
    return 4 * word + 4 <= payload.size() ? chf::loadLE32(payload.data() + 4 * word) : 0;
}

std::int64_t Chunk::i64(std::size_t at) const
{
    EXPECT_LE(at + 8, payload.size()) << name();
    return at + 8 <= payload.size() ? chf::loadLE64(payload.data() + at) : 0;
}

namespace {

std::vector<Chunk> parseChunks(const unsigned char* bytes, std::size_t size)
{
    std::vector<Chunk> chunks;
    std::size_t at = 0;
    while (at + 12 <= size) {
        Chunk c;
        c.id = chf::loadLE32(bytes + at);
        const auto length = static_cast<std::uint64_t>(chf::loadLE64(bytes + at + 4));
        // The loop condition keeps size - at - 12 from wrapping. A negative stored length becomes
        // a huge unsigned one and is refused here too; the chunks before it are still returned.
        if (length > size - at - 12) {
            ADD_FAILURE() << "chunk " << c.name() << " of " << length << " bytes passes its container";
            return chunks;
        }
        c.payload.assign(bytes + at + 12, bytes + at + 12 + length);
        // The low byte is the first character of the id, so "fTRK" is a container and "FLAG" is
        // not. A container keeps its raw payload beside the parsed children.
        if ((c.id & 0xFF) == 'f')
            c.children = parseChunks(c.payload.data(), c.payload.size());
        chunks.push_back(std::move(c));
        at += 12 + static_cast<std::size_t>(length);
    }
    // Between 1 and 11 leftover bytes cannot hold a chunk header, so they end the loop and show up
    // here.
    EXPECT_EQ(at, size) << "bytes after the last chunk";
    return chunks;
}

} // namespace

Chunk parseFile(const unsigned char* bytes, std::size_t size)
{
    Chunk root;
    if (size < 16) {
        ADD_FAILURE() << "no header";
        return root;
    }
    // A wrong size is reported but the walk goes on, over the bytes that are really there.
    EXPECT_EQ(static_cast<std::uint64_t>(chf::loadLE64(bytes + 8)), size - 16) << "body size";
    root.children = parseChunks(bytes + 16, size - 16);
    return root;
}

} // namespace writertest
