// Raw sectors completed on their way through a block stream: which blocks get codes, and of
// which address, when the reader skips and rewinds between reads, and when a byte reader hands
// its own buffer down to the source.
#include "ImageFileSupport.h"

#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "device/SectorCodes.h"
#include "format/CRawSectorEncodingStream.h"
#include "driver/SessionLayout.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "tests/stream/FakeBlockStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace orbx;
using namespace imagefiletest;

namespace {

constexpr std::size_t kRaw = 2352;
constexpr std::size_t kBlocks = 12;

Bytes block(const Bytes& all, std::size_t k) { return Bytes(all.begin() + k * kRaw, all.begin() + (k + 1) * kRaw); }

// Mode-1 user data with blank headers and codes, as raw sectors made of user data carry them.
Bytes blankSectors()
{
    Bytes b = pattern(kBlocks * kRaw, 3);
    for (std::size_t k = 0; k < kBlocks; ++k) {
        std::memset(&b[k * kRaw], 0, 16);
        std::memset(&b[k * kRaw + 2064], 0, 288);
    }
    return b;
}

TEST(RawSectorEncodingStream, BlocksFromTheFirstGetTheCodesOfTheirAddressAcrossSkipsAndRewinds)
{
    // One mode-1 track of the last ten blocks; the two in front of it pass as they are.
    const Bytes source = blankSectors();
    SessionLayoutPtr layout = MakeDefaultLayout(1);
    layout->blockSize = 2352;
    layout->track(0) = SessionTrackEntry{1, 0, 0, 10, 8, 4, 1};
    Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(
        ProjectManager()->CreateBufferBlockReadStream(source.data(), kBlocks, kBlocks, kRaw, nullptr));
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(new CRawSectorEncodingStream(blocks.get(), *layout, 0, 2));

    auto expected = [&](std::size_t k) {
        Bytes b = block(source, k);
        if (k >= 2) {
            WriteSectorHeader(b.data(), std::int32_t(k - 2), 1);
            EncodeMode1Sector(b.data());
        }
        return b;
    };
    // Each read names the source blocks it must deliver.
    struct Step {
        const char* what;
        std::function<bool()> move;
        std::size_t first, count;
    } steps[] = {
        {"across the first", [] { return true; }, 0, 4},
        {"after a skip", [&] { return stream->Skip(3); }, 7, 2},
        {"after a rewind", [&] { return stream->Rewind(); }, 0, kBlocks},
        {"a skip over the first", [&] { return stream->Rewind() && stream->Skip(5); }, 5, 3},
    };
    Bytes buffer(kBlocks * kRaw);
    for (const Step& s : steps) {
        ASSERT_TRUE(s.move()) << s.what;
        ASSERT_EQ(stream->Read(buffer.data(), s.count), s.count * kRaw) << s.what;
        for (std::size_t i = 0; i < s.count; ++i)
            ASSERT_EQ(block(buffer, i), expected(s.first + i)) << s.what << ", block " << s.first + i;
    }
    EXPECT_EQ(block(source, 2), block(blankSectors(), 2)) << "the source's own bytes stay as they were";
}

TEST(RawSectorEncodingStream, ABytesReaderReadsStraightIntoItsBufferOnlyWhereTheSourceTakesAnyBuffer)
{
    const Bytes source = blankSectors();
    SessionLayoutPtr layout = MakeDefaultLayout(1);
    layout->blockSize = 2352;
    layout->track(0) = SessionTrackEntry{1, 0, 0, std::int32_t(kBlocks), 8, 4, 1};
    for (bool takesAnyBuffer : {false, true}) {
        auto* fake = new streamtest::FakeBlockStream(source, kRaw);
        fake->takesAnyBuffer = takesAnyBuffer;
        Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(fake);
        Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(new CRawSectorEncodingStream(blocks.get(), *layout, 0, 0));
        EXPECT_EQ(bool(queryAs<IBlockReadStream>(stream.get(), kBlockSourceTakesAnyBuffer)), takesAnyBuffer);

        // A one-block buffer: whole blocks go straight to the reader's buffer, at an odd address,
        // and the pieces of blocks cut by the reads through the stream's own block.
        Ref<IReadStream> bytes = Ref<IReadStream>::adopt(ProjectManager()->CreateBlock2NormalReadStream(stream.get(), 1, nullptr));
        ASSERT_TRUE(bytes);
        Bytes buffer(kBlocks * kRaw + 1);
        std::uint8_t* out = buffer.data() + 1;
        std::uint32_t done = 0;
        for (std::uint32_t piece : {std::uint32_t(5 * kRaw), std::uint32_t(3 * kRaw + 100), std::uint32_t(2 * kRaw - 100)}) {
            ASSERT_EQ(bytes->Read(out + done, piece), piece);
            if (done == 0)
                EXPECT_EQ(fake->lastBuffer == out, takesAnyBuffer) << "whole blocks go to the reader's buffer";
            done += piece;
        }
        ASSERT_EQ(bytes->Read(out + done, std::uint32_t(kBlocks * kRaw - done)), kBlocks * kRaw - done);
        const Bytes got(out, out + kBlocks * kRaw);
        for (std::size_t k = 0; k < kBlocks; ++k) {
            Bytes want = block(source, k);
            WriteSectorHeader(want.data(), std::int32_t(k), 1);
            EncodeMode1Sector(want.data());
            ASSERT_EQ(block(got, k), want) << "takes any buffer " << takesAnyBuffer << ", block " << k;
        }
    }
}

} // namespace
