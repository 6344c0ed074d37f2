// Block streams converted between sector formats and read modes through the manager's
// factories: bytes added and cut at the right places, the same stream where nothing
// changes, zero blocks where nothing can be converted, and every stream handed in left
// with the references it had.
#include "DiscTestSupport.h"

#include "disc/SectorConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace orbx;
using namespace disctest;

namespace {

bool allZero(const unsigned char* p, std::size_t n)
{
    return std::all_of(p, p + n, [](unsigned char c) { return c == 0; });
}

// Every block of out is head zero bytes (or the input's block with -head bytes cut off its
// front), the input's block and tail zero bytes (or cut likewise).
void expectConverted(const Bytes& in, std::size_t inSize, const Bytes& out, int head, int tail)
{
    const std::size_t outSize = inSize + head + tail;
    ASSERT_EQ(in.size() / inSize, out.size() / outSize);
    ASSERT_EQ(out.size() % outSize, 0u);
    for (std::size_t b = 0; b < in.size() / inSize; ++b) {
        const unsigned char* src = in.data() + b * inSize;
        const unsigned char* dst = out.data() + b * outSize;
        const std::size_t cutFront = head < 0 ? std::size_t(-head) : 0;
        const std::size_t cutBack = tail < 0 ? std::size_t(-tail) : 0;
        const std::size_t padFront = head > 0 ? std::size_t(head) : 0;
        const std::size_t padBack = tail > 0 ? std::size_t(tail) : 0;
        const std::size_t body = inSize - cutFront - cutBack;
        ASSERT_TRUE(allZero(dst, padFront)) << b;
        ASSERT_EQ(std::memcmp(dst + padFront, src + cutFront, body), 0) << b;
        ASSERT_TRUE(allZero(dst + padFront + body, padBack)) << b;
    }
}

TEST(SectorConverter, UserDataAndEqualLayoutsGiveTheSameStream)
{
    const Bytes data = patternBlocks(5, 2048);
    auto source = blocksOver(data, 2048);
    for (SectorFormat format : {8, 10}) {
        auto same = Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(source.get(), format, 4, false, nullptr));
        EXPECT_EQ(same.get(), source.get()) << format;
    }
    auto raw = blocksOver(patternBlocks(5, 2352), 2352);
    auto same = Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(raw.get(), 0, 2, true, nullptr));
    EXPECT_EQ(same.get(), raw.get());
    same.reset();
    EXPECT_EQ(countOf(source.get()), 1);
    EXPECT_EQ(countOf(raw.get()), 1);
}

TEST(SectorConverter, AddsAndCutsAtHeadAndTail)
{
    const struct {
        SectorFormat format;
        ReadMode mode;
        bool fromReadMode;
        std::size_t inSize;
        int head, tail;
    } cases[] = {
        {8, 0, false, 2048, 16, 288},   // user data into raw sectors
        {8, 0, true, 2352, -16, -288},  // a mode-1 track read raw, back to its user data
        {8, 1, false, 2048, 16, 384},
        {12, 0, true, 2352, -24, 0},
        {11, 4, false, 2056, -8, 0},
        {-3, 3, false, 2352, 0, 96},
        {2, 0, false, 2448, 0, -96},
        {9, 4, true, 2048, 8, 280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << "/" << c.mode << "/" << c.fromReadMode);
        const Bytes in = patternBlocks(30, c.inSize);
        auto source = blocksOver(in, c.inSize);
        auto converted = Ref<IBlockReadStream>::adopt(
            CreateSectorFormatConverter(source.get(), c.format, c.mode, c.fromReadMode, nullptr));
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->GetBlockSize(), c.inSize + c.head + c.tail);
        EXPECT_EQ(converted->GetBlockCount(), 30u);
        expectConverted(in, c.inSize, readAll(converted.get()), c.head, c.tail);
        converted.reset();
        EXPECT_EQ(countOf(source.get()), 1);
    }
}

TEST(SectorConverter, PairWithoutConversionGivesZeroBlocksOfTheResultsSide)
{
    const Bytes in = patternBlocks(9, 2352);
    auto source = blocksOver(in, 2352);
    // Audio into user data: zero blocks of the read mode, as many as the source has.
    auto toMode = Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(source.get(), -3, 4, false, nullptr));
    ASSERT_TRUE(toMode);
    EXPECT_EQ(toMode->GetBlockSize(), 2048u);
    EXPECT_EQ(toMode->GetBlockCount(), 9u);
    Bytes zeros = readAll(toMode.get());
    EXPECT_EQ(zeros.size(), 9u * 2048);
    EXPECT_TRUE(allZero(zeros.data(), zeros.size()));

    // User data into audio: the result is in the format, so its zero blocks have the
    // format's size.
    const Bytes user = patternBlocks(4, 2048);
    auto userSource = blocksOver(user, 2048);
    auto toFormat =
        Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(userSource.get(), -3, 4, true, nullptr));
    ASSERT_TRUE(toFormat);
    EXPECT_EQ(toFormat->GetBlockSize(), 2352u);
    EXPECT_EQ(toFormat->GetBlockCount(), 4u);
    zeros = readAll(toFormat.get());
    EXPECT_EQ(zeros.size(), 4u * 2352);
    EXPECT_TRUE(allZero(zeros.data(), zeros.size()));

    // A format without a size keeps the read mode's.
    auto noSize = Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(userSource.get(), 5, 4, true, nullptr));
    ASSERT_TRUE(noSize);
    EXPECT_EQ(noSize->GetBlockSize(), 2048u);
}

TEST(TrackStreamReadMode, EqualModesKeepTheStreamAndSubChannelComesAndGoes)
{
    const Bytes raw = patternBlocks(27, 2352);
    auto source = blocksOver(raw, 2352);
    auto same = Ref<IBlockReadStream>::adopt(ConvertTrackStreamReadMode(source.get(), 0, 0, nullptr));
    EXPECT_EQ(same.get(), source.get());

    auto withSub = Ref<IBlockReadStream>::adopt(ConvertTrackStreamReadMode(source.get(), 0, 1, nullptr));
    ASSERT_TRUE(withSub);
    EXPECT_EQ(withSub->GetBlockSize(), 2448u);
    const Bytes sub = readAll(withSub.get());
    expectConverted(raw, 2352, sub, 0, 96);

    auto subSource = blocksOver(sub, 2448);
    auto back = Ref<IBlockReadStream>::adopt(ConvertTrackStreamReadMode(subSource.get(), 1, 0, nullptr));
    ASSERT_TRUE(back);
    EXPECT_TRUE(readAll(back.get(), 26) == raw);

    // Raw with sub-channel read either way is the same layout.
    auto sameLayout = Ref<IBlockReadStream>::adopt(ConvertTrackStreamReadMode(subSource.get(), 1, 3, nullptr));
    EXPECT_EQ(sameLayout.get(), subSource.get());

    auto user = Ref<IBlockReadStream>::adopt(ConvertTrackStreamReadMode(source.get(), 2, 4, nullptr));
    ASSERT_TRUE(user);
    ASSERT_TRUE(user->Rewind());  // the source was read to its end above
    expectConverted(raw, 2352, readAll(user.get()), -16, -288);

    same.reset();
    withSub.reset();
    user.reset();
    EXPECT_EQ(countOf(source.get()), 1);
}

TEST(TrackStreamInFormat, ByteStreamsAreCutConvertedAndReadOutAgain)
{
    const Bytes data = patternBlocks(40, 2048);
    auto bytes = bytesOver(data);
    auto raw = Ref<IReadStream>::adopt(CreateTrackStreamInFormat(bytes.get(), 8, 0, false, nullptr));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetSize(), 40u * 2352);
    const Bytes sectors = readAll(raw.get());
    expectConverted(data, 2048, sectors, 16, 288);

    auto rawBytes = bytesOver(sectors);
    auto back = Ref<IReadStream>::adopt(CreateTrackStreamInFormat(rawBytes.get(), 8, 0, true, nullptr));
    ASSERT_TRUE(back);
    EXPECT_TRUE(readAll(back.get()) == data);

    // A format without a block size cannot be cut.
    EXPECT_EQ(CreateTrackStreamInFormat(bytes.get(), 5, 0, false, nullptr), nullptr);
    raw.reset();
    back.reset();
    EXPECT_EQ(countOf(bytes.get()), 1);
    EXPECT_EQ(countOf(rawBytes.get()), 1);
}

TEST(Form2Payload, TheUserDataOfEveryBlock)
{
    const struct {
        SectorFormat format;
        std::size_t size;
        std::size_t head;
    } cases[] = {{0, 2352, 24}, {12, 2328, 0}, {9, 2336, 8}, {13, 2336, 8}, {14, 2336, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const Bytes in = patternBlocks(30, c.size);
        auto bytes = bytesOver(in);
        auto payload = Ref<IReadStream>::adopt(CreateForm2PayloadStream(bytes.get(), c.format, nullptr));
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->GetSize(), 30u * 2324);
        const Bytes out = readAll(payload.get());
        expectConverted(in, c.size, out, -int(c.head), int(2324 + c.head) - int(c.size));
        payload.reset();
        EXPECT_EQ(countOf(bytes.get()), 1);
    }
    const Bytes user = patternBlocks(2, 2048);
    auto bytes = bytesOver(user);
    for (SectorFormat format : {8, 10, 11, -3, 1, 2})
        EXPECT_EQ(CreateForm2PayloadStream(bytes.get(), format, nullptr), nullptr) << format;
}

TEST(SessionAreaStream, PiecesInTheTargetFormatOrZeros)
{
    const struct {
        ReadMode mode;
        TrackType type;
        SectorFormat target;
        std::size_t inSize;
        bool converted;  // false: zero blocks
        int head, tail;
    } cases[] = {
        {0, 1, 8, 2352, true, -16, -288},   {4, 1, 0, 2048, true, 16, 288},    {1, 1, 8, 2448, true, -16, -384},
        {0, 1, 10, 2352, true, -16, -288},  {0, 3, -3, 2352, true, 0, 0},      {1, 3, -3, 2448, true, 0, -96},
        {0, 3, 2, 2352, true, 0, 96},       {4, 1, 3, 2048, true, 16, 384},    {3, 4, 2, 2448, true, 0, 0},
        {0, 4, 1, 2352, true, 0, 16},       {1, 4, 1, 2448, true, 0, -80},     {4, 1, 1, 2048, true, 16, 304},
        {0, 4, 0, 2352, true, 0, 0},        {7, 1, 8, 2048, true, 0, 0},
        // Mode-2 data cut out of the blocks as read; form-1 user data lie behind the sub-header.
        {0, 2, 10, 2352, true, -24, -280},  {1, 2, 10, 2448, true, -24, -376},  {4, 2, 10, 2048, true, 0, 0},
        {0, 2, 12, 2352, true, -24, 0},     {0, 2, 9, 2352, true, -16, 0},     {1, 2, 11, 2448, true, -16, -376},
        {4, 2, 11, 2048, true, 8, 0},
        // Formats 13 and 14 hold a mode-2 sector behind its header, as format 9 does; only 13
        // has a place for user data read alone.
        {0, 2, 13, 2352, true, -16, 0},     {1, 2, 13, 2448, true, -16, -96},  {4, 2, 13, 2048, true, 8, 280},
        {0, 2, 14, 2352, true, -16, 0},     {1, 2, 14, 2448, true, -16, -96},
        // Nothing the target can hold.
        {0, 3, 8, 2352, false, 0, 0},       {0, 2, 8, 2352, false, 0, 0},      {0, 1, -3, 2352, false, 0, 0},
        {0, 3, 10, 2352, false, 0, 0},      {0, 1, 12, 2352, false, 0, 0},     {4, 2, 12, 2048, false, 0, 0},
        {0, 1, -1, 2352, false, 0, 0},      {0, 1, 6, 2352, false, 0, 0},      {0, 1, 99, 2352, false, 0, 0},
        {4, 2, 14, 2048, false, 0, 0},      {0, 1, 13, 2352, false, 0, 0},     {0, 1, 14, 2352, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.type << "/" << c.target);
        const Bytes in = patternBlocks(12, c.inSize);
        auto piece = blocksOver(in, c.inSize);
        auto out = Ref<IBlockReadStream>::adopt(
            ConvertSessionAreaStream(piece.get(), c.mode, c.type, c.target, true, nullptr));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetBlockCount(), 12u);
        if (c.converted) {
            EXPECT_EQ(out->GetBlockSize(), std::uint64_t(GetSectorFormatBlockSize(c.target)));
            expectConverted(in, c.inSize, readAll(out.get()), c.head, c.tail);
        } else {
            EXPECT_EQ(out->GetBlockSize(), std::uint64_t(GetSectorFormatBlockSize(c.target)));
            const Bytes zeros = readAll(out.get());
            EXPECT_TRUE(allZero(zeros.data(), zeros.size()));
            EXPECT_EQ(ConvertSessionAreaStream(piece.get(), c.mode, c.type, c.target, false, nullptr), nullptr);
        }
        out.reset();
        EXPECT_EQ(countOf(piece.get()), 1);
    }
}

} // namespace
