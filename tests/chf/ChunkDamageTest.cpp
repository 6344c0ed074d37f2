// Chunk files are outside input: a damaged file must end its walk with an error, never loop
// on one header or walk outside its container.
#include "ChunkTestSupport.h"

#include "chf/CChunkError.h"
#include "chf/CStreamError.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

using namespace chftest;
using chf::ChunkErrorReason;
using chf::StreamErrorCode;

namespace {

constexpr std::uint32_t idA = fourCC("AAAA");
constexpr std::uint32_t idB = fourCC("BBBB");

struct DamageCase {
    const char* name;
    std::function<Bytes()> build;
    int depth;  // how many levels the walk opens
    std::optional<ChunkErrorReason> chunkError;  // else a raw-stream read failure
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

Bytes negativeChunkSize()
{
    // -12 makes the next header position equal this one: without the check, a walk that
    // never ends.
    Bytes b;
    appendFileHeader(b, "vordisc\0", 12 + 12);
    appendChunkHeader(b, idA, 0);
    appendChunkHeader(b, idB, -12);
    return b;
}

Bytes chunkPastTheBody()
{
    Bytes b;
    appendFileHeader(b, "vordisc\0", 12 + 4);
    appendChunkHeader(b, idA, 1000);
    appendLE32(b, 0);
    return b;
}

Bytes hugeChunkSize()
{
    Bytes b;
    appendFileHeader(b, "vordisc\0", 12);
    appendChunkHeader(b, idA, LLONG_MAX);
    return b;
}

Bytes childPastItsParent()
{
    // The body is large enough, but the inner chunk runs past the end of the outer one.
    Bytes b;
    appendFileHeader(b, "vordisc\0", 12 + 12 + 8 + 40);
    appendChunkHeader(b, idA, 12 + 8);
    appendChunkHeader(b, idB, 40);
    b.resize(b.size() + 8 + 40, 0);
    return b;
}

Bytes truncatedChunkHeader()
{
    // The body size promises a header that the stream does not hold.
    Bytes b;
    appendFileHeader(b, "vordisc\0", 40);
    for (int c : {0x41, 0x41, 0x41, 0x41, 0x05}) b.push_back(static_cast<unsigned char>(c));
    return b;
}

Bytes truncatedPayload()
{
    Bytes b;
    appendFileHeader(b, "vordisc\0", 12 + 100);
    appendChunkHeader(b, idA, 100);
    appendLE32(b, 0);
    return b;
}

Bytes truncatedFileHeader()
{
    return textBytes("vordisc\0\x05\0");
}

Bytes negativeBodySize()
{
    Bytes b;
    appendFileHeader(b, "vordisc\0", -1);
    return b;
}

const DamageCase damageCases[] = {
    {"NegativeChunkSize", negativeChunkSize, 1, ChunkErrorReason::NegativeSize},
    {"ChunkPastTheBody", chunkPastTheBody, 1, ChunkErrorReason::SizePastEnd},
    {"HugeChunkSize", hugeChunkSize, 1, ChunkErrorReason::SizePastEnd},
    {"ChildPastItsParent", childPastItsParent, 2, ChunkErrorReason::SizePastEnd},
    {"TruncatedChunkHeader", truncatedChunkHeader, 1, std::nullopt},
    {"TruncatedFileHeader", truncatedFileHeader, 1, std::nullopt},
    {"NegativeBodySize", negativeBodySize, 1, ChunkErrorReason::NegativeSize},
};

class ChunkDamage : public ::testing::TestWithParam<std::tuple<StreamKind, DamageCase>> {};

TEST_P(ChunkDamage, WalkingADamagedFileFailsWithAnError)
{
    const auto& [kind, damage] = GetParam();
    TempFolder folder;
    Ref<chf::CBaseStream> raw(makeStream(kind, folder, L"damaged.bin"));
    Bytes bytes = damage.build();
    raw->write(bytes.data(), static_cast<std::int32_t>(bytes.size()));

    if (damage.chunkError) {
        try {
            walkAll(raw.get(), damage.depth);
            ADD_FAILURE() << "the walk ended without an error";
        } catch (const chf::CChunkError& e) {
            EXPECT_EQ(e.reason(), *damage.chunkError) << e.what();
        }
    } else {
        try {
            walkAll(raw.get(), damage.depth);
            ADD_FAILURE() << "the walk ended without an error";
        } catch (const chf::CStreamError& e) {
            EXPECT_EQ(e.code(), StreamErrorCode::Read) << e.what();
        }
    }
}

TEST(ChunkDamage, ANegativeSizeKeepsFailingInsteadOfLooping)
{
    Ref<chf::CMemStream> raw(new chf::CMemStream);
    Bytes bytes = negativeChunkSize();
    raw->write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    raw->seek(0);
    Ref<chf::CChunkFile> file(chf::CChunkFile::open(raw.get()));
    ASSERT_TRUE(file->next());
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_THROW(file->next(), chf::CChunkError);
        EXPECT_EQ(file->getId(), 0u);
    }
    file->rewind();
    EXPECT_TRUE(file->next()) << "the sound chunk in front stays readable";
    EXPECT_EQ(file->getId(), idA);
}

TEST(ChunkDamage, ATruncatedPayloadFailsWhenRead)
{
    Ref<chf::CMemStream> raw(new chf::CMemStream);
    Bytes bytes = truncatedPayload();
    raw->write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    raw->seek(0);
    Ref<chf::CChunkFile> file(chf::CChunkFile::open(raw.get()));
    ASSERT_TRUE(file->next());
    Ref<chf::CChunkIterator> chunk(file->openChunk());
    EXPECT_THROW(payloadOf(chunk.get()), chf::CStreamError);
}

INSTANTIATE_TEST_SUITE_P(
    AllStreams, ChunkDamage,
    ::testing::Combine(::testing::Values(StreamKind::Memory, StreamKind::File),
                       ::testing::ValuesIn(damageCases)),
    [](const auto& info) {
        return kindName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

} // namespace
