// The packet reader over whole streams: one record per pack, zero blocks, bytes that hold
// no pack, a last pack cut by the end of the file, and a source that fails.
#include "MpegTestSupport.h"

#include "fs/svcdmpeg/CPacketReader.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

#include "orbx/Ref.h"
#include "stream/CBufferReadStream.h"
#include "stream/TReadStreamImpl.h"
#include "core/CThreadSafeInterface_Impl.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace svcdmpeg;
using namespace mpegtest;

namespace {

TEST(PacketReader, DeliversEveryPackOfATrackInPlace)
{
    const Bytes track = VcdTrack{.packs = 40}.Build();
    ASSERT_EQ(track.size(), 40u * 2324);
    auto stream = orbx::Ref<orbx::IReadStream>::adopt(
        new orbx::CBufferReadStream(nullptr, track.data(), std::uint32_t(track.size()), nullptr));
    CStreamTable table;
    CPacketReader reader;
    reader.Open(stream.get(), 2324, 7, &table);
    EXPECT_EQ(reader.userValue(), 7u);
    std::vector<CPacketInfo> records(41);
    int n = 0;
    while (n < 41 && reader.ReadPacket(&records[std::size_t(n)])) {
        SCOPED_TRACE(n);
        EXPECT_EQ(reader.currentPacketOffset(), std::uint64_t(n) * 2324);
        EXPECT_EQ(reader.currentPacketLength(), 2324);
        // The packet is the file's own bytes, where they lie in the buffer.
        EXPECT_EQ(std::memcmp(reader.currentPacket(), track.data() + n * 2324, 2324), 0);
        EXPECT_LE(reader.bytesHeld(), 2 * 2324);
        ++n;
    }
    EXPECT_EQ(n, 40);
    EXPECT_EQ(records[40].flags, 0u);
    EXPECT_EQ(records[0].kind, KindVideo);
    EXPECT_EQ(records[1].kind, KindAudio);
    EXPECT_EQ(table.current[CStreamTable::Index(KindVideo, 0)].packetCount, 1 + 31);
    EXPECT_EQ(table.current[CStreamTable::Index(KindAudio, 0)].packetCount, 1 + 7);
    EXPECT_EQ(records[39].ordinal, 31);

    EXPECT_TRUE(reader.Rewind());
    CPacketInfo again;
    EXPECT_TRUE(reader.ReadPacket(&again));
    EXPECT_EQ(reader.currentPacketOffset(), 0u);
}

TEST(PacketReader, ZeroBlocksForeignBlocksAndACutLastPack)
{
    const Bytes video = VcdVideoSector(0, SequenceHeader(352, 288, 8, 3, 2875));
    const Bytes audio = VcdAudioSector(0, MpegAudioFrames(11, 3));
    const Bytes cutFill(audio.begin(), audio.begin() + 2314);
    // zeros | video | foreign bytes | video | an audio pack without the end of its fill
    const Bytes stream = Concat({Zeros(2324), video, Bytes(2324, 0x55), video, cutFill});
    ReadPass pass = ReadAll(stream);
    ASSERT_EQ(pass.count(), 4u);
    EXPECT_EQ(pass.records[0].kind, KindZeroBlock);
    EXPECT_EQ(pass.records[0].flags, flags::Initial);
    EXPECT_EQ(pass.offsets[1], 2324u);
    EXPECT_EQ(pass.records[1].kind, KindVideo);
    EXPECT_EQ(pass.offsets[2], 3u * 2324);
    EXPECT_EQ(pass.records[2].kind, KindVideo);
    EXPECT_EQ(pass.records[2].flags & flags::VcdStructure, flags::VcdStructure);
    // The cut pack is delivered as it stands, its structure bits gone.
    EXPECT_EQ(pass.offsets[3], 4u * 2324);
    EXPECT_EQ(pass.lengths[3], 2314u);
    EXPECT_EQ(pass.records[3].kind, KindAudio);
    EXPECT_EQ(pass.records[3].flags & flags::VcdAndSvcd, 0u);

    // A pack cut inside its packet is no pack: the read ends before it.
    const Bytes cutPacket(video.begin(), video.begin() + 1500);
    EXPECT_EQ(ReadAll(Concat({video, cutPacket})).count(), 1u);
}

// Bytes the two blocks of the buffer cannot hold as one pack (a pack longer than that, or
// damage that ends in a zero run) are stepped over like bytes that hold no pack: what lies
// behind them is read, instead of the read ending there as if the file did.
TEST(PacketReader, WhatTheBufferCannotHoldIsSteppedOver)
{
    const Bytes sector = VcdVideoSector(0, SequenceHeader(352, 288, 8, 3, 2875));
    const Bytes longPack = Concat({Pack1(0), Packet1(0xE0, Pes1{}, Bytes(6000, 0x55))});
    Bytes damage(2 * 2324, 0xFF);
    damage[2323] = damage[2 * 2324 - 1] = 0; // each block of it ends in a zero
    struct Case {
        const char* name;
        Bytes between;
    } cases[] = {{"a pack longer than the buffer", longPack}, {"damage ending in zeros", damage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = Concat({sector, sector, c.between, sector, sector});
        ReadPass pass = ReadAll(stream);
        EXPECT_EQ(pass.count(), 4u);
        if (pass.count() != 4)
            continue;
        const std::uint64_t behind = 2 * 2324 + c.between.size();
        EXPECT_EQ(pass.offsets[2], behind);
        EXPECT_EQ(pass.offsets[3], behind + 2324);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(pass.lengths[i], 2324u);
            EXPECT_EQ(pass.records[i].kind, KindVideo);
        }
    }
}

TEST(PacketReader, EndsAtBytesThatHoldNoPack)
{
    ReadPass pass = ReadAll(Concat({Bytes(5000, 0x55), Bytes(1, 0x42)}));
    EXPECT_EQ(pass.count(), 0u);
    EXPECT_EQ(pass.records.back().flags, 0u);
}

TEST(PacketReader, SmallerPacksAreReadOneByOne)
{
    // DVD-sized packs: 2048 bytes each, in ISO 13818 pack headers.
    Bytes stream;
    for (int i = 0; i < 10; ++i)
        Append(stream, Concat({Pack2(std::uint64_t(i) * 300), Packet2(0xE0, Zeros(2048 - 14 - 14))}));
    ReadPass pass = ReadAll(stream);
    ASSERT_EQ(pass.count(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(pass.offsets[i], i * 2048);
        EXPECT_EQ(pass.lengths[i], 2048u);
        EXPECT_EQ(pass.records[i].flags & flags::Iso13818Pack, flags::Iso13818Pack);
    }
}

// A source that fails after a given number of bytes.
class FailingStream final : public orbx::TReadStreamImpl<
                                orbx::CThreadSafeInterface_Impl<orbx::IReadStream, orbx::iid::ReadStream>> {
public:
    FailingStream(Bytes data, std::size_t failAt) : data_(std::move(data)), failAt_(failAt) {}
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        if (failed_)
            return 0;
        std::size_t n = std::min<std::size_t>(length, data_.size() - pos_);
        if (pos_ + n > failAt_) {
            n = failAt_ - pos_;
            failed_ = true;
        }
        std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return std::uint32_t(n);
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    bool IsEOF() override { return pos_ == data_.size(); }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return pos_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override { return Read(buffer, length) == length; }
    bool Skip(std::uint32_t) override { return false; }
    std::uint64_t GetSize() override { return data_.size(); }
    bool Rewind() override { pos_ = 0; failed_ = false; return true; }
    bool IsReadable() override { return true; }

private:
    Bytes data_;
    std::size_t failAt_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

TEST(PacketReader, SourceFailureEndsTheRead)
{
    const Bytes track = VcdTrack{.packs = 10}.Build();
    auto stream = orbx::Ref<orbx::IReadStream>::adopt(new FailingStream(track, 3 * 2324 + 100));
    CPacketReader reader;
    reader.Open(stream.get(), 2324, 0, nullptr);
    CPacketInfo rec;
    int n = 0;
    while (reader.ReadPacket(&rec))
        ++n;
    EXPECT_EQ(n, 3); // the fourth block fails
    EXPECT_EQ(rec.flags, 0u);
    EXPECT_EQ(rec.kind, 0);
}

} // namespace
