#pragma once
// What the tests of the disc-image writers share: blocks that carry their own address, a
// status device that records what it hears and aborts when told, and a walk over the chunks
// of a written file.
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "image/CSessionDesc_Impl.h"
#include "orbx/IBlockReadStream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace writertest {

// The bytes of the block at address a: its address in the first four bytes, then a pattern
// that differs from block to block.
std::vector<unsigned char> blocksAt(std::int64_t first, std::int64_t count, std::uint32_t blockSize);

// A block stream over bytes that it keeps.
orbx::Ref<orbx::IBlockReadStream> blockStream(std::vector<unsigned char> bytes, std::uint32_t blockSize);

// One track of a descriptor.
struct Track {
    std::int32_t number, pregap, start, length, mode = 1, control = 4, sectorFormat = 8;
};
orbx::Ref<orbx::CSessionDesc_Impl> descriptor(std::int32_t blockSize, std::int32_t readMode,
                                              const std::vector<Track>& tracks);

struct SentMessage {
    std::int32_t context1, context2, id;
};

// Thread-safe: the reordering writer reports from its worker.
class RecordingStatus final : public orbx::IStatusDevice {
public:
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t c1, std::int32_t c2, std::int32_t id, orbx::IProperties*) override;
    void SetProgress(std::int32_t phase, std::int32_t percent) override;
    void SetProgress2(std::int32_t, std::int32_t) override {}
    // True from the abortAtPoll-th poll of kind abortKind on.
    bool IsAborted(std::int32_t kind) override;
    orbx::IProperties* CreateProperties() override;
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    std::vector<std::int32_t> progress(std::int32_t phase) const;
    std::vector<SentMessage> messages() const;

    std::atomic<std::int32_t> refs{1};
    std::int32_t abortKind = -1;
    std::int32_t abortAtPoll = 0;  // 0: never

private:
    mutable std::mutex lock_;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress_;
    std::vector<SentMessage> messages_;
    std::int32_t polls_ = 0;
};

// A chunk of a written file; the payload of a container ("f..." ids) is parsed into children.
struct Chunk {
    std::uint32_t id = 0;
    std::vector<unsigned char> payload;
    std::vector<Chunk> children;

    std::string name() const;
    std::vector<std::string> childNames() const;
    const Chunk& child(std::size_t i) const { return children.at(i); }
    std::uint32_t u32(std::size_t word) const;
    std::int64_t i64(std::size_t at) const;
};

// The body of a chunk file's bytes (after the 16-byte header) as a root whose children are
// the top-level chunks; a malformed walk fails the calling test.
Chunk parseFile(const unsigned char* bytes, std::size_t size);

} // namespace writertest
