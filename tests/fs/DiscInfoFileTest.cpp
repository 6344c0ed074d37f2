// The disc-information file and the maker tag that names its sector: written and read back,
// the version rule, foreign and damaged files, and the tag's text both ways.
#include "FsTestSupport.h"

#include "chf/CChunkFile.h"
#include "chf/CMemStream.h"
#include "fs/DiscInfoFile.h"
#include "fs/MakerTag.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "stream/CReadStream2ChfStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orbx;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Rewinds first, so the caller need not care about the position, and leaves the stream at its end.
// An empty stream skips the read, as the vector then has no storage to offer.
Bytes readAll(IReadStream* s)
{
    Bytes out(std::size_t(s->GetSize()));
    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(out.empty() || s->ReadExact(out.data(), std::uint32_t(out.size())));
    return out;
}

// A chunk file of type with chunks (id, payload) at its top level, built by hand.
Bytes chunkFile(const char* type, const std::vector<std::pair<std::string, Bytes>>& chunks)
{
    // The chunk file is released before the bytes are taken and the memory stream after, because
    // the copy reads the memory stream's own storage.
    chf::CMemStream* raw = new chf::CMemStream;
    chf::CChunkFile* file = chf::CChunkFile::create(raw, type);
    for (const auto& [id, payload] : chunks) {
        // Copying the four characters keeps them in text order in memory, whatever the byte order
        // of the machine. An id therefore needs at least four characters.
        std::uint32_t n = 0;
        std::memcpy(&n, id.data(), 4);
        chf::CChunkIterator* c = file->appendChunk(n, 0);
        // An empty payload still leaves a chunk with its id, which is how the cases below get a
        // SESS without sessions.
        if (!payload.empty())
            c->write(payload.data(), std::int32_t(payload.size()));
        c->release();
    }
    file->release();
    Bytes out(raw->getData(), raw->getData() + raw->size());
    raw->release();
    return out;
}

// Two 32-bit numbers in the machine's byte order, 8 bytes in all. In the cases below the second
// one decides: 1, 2 is refused while 2, 1 is read.
Bytes versions(std::uint32_t a, std::uint32_t b)
{
    Bytes v(8);
    std::memcpy(&v[0], &a, 4);
    std::memcpy(&v[4], &b, 4);
    return v;
}

// Works on its own copy of the bytes; an n above the size would append zeros instead of cutting.
Bytes cut(Bytes b, std::size_t n)
{
    b.resize(n);
    return b;
}

} // namespace

TEST(DiscInfoFile, SessionsReadBackInTheirOrderAndAfterThoseAlreadyListed)
{
    const std::vector<DiscInfoSession> written = {{0x1234, 0, 0x99}, {0, 0, 0}, {-5, 0x7FFFFFFFFFLL, 1}};
    Ref<IReadStream> file = Ref<IReadStream>::adopt(WriteDiscInfoFile(fstest::manager(), written));
    ASSERT_TRUE(file);
    const Bytes bytes = readAll(file.get());
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "VOR--DIF");

    // The entry already in the list shows that reading appends and does not clear. The stream
    // stands at its end after readAll, so the reader has to find the start by itself.
    std::vector<DiscInfoSession> read = {{7, 7, 7}};
    ASSERT_TRUE(ReadDiscInfoFile(read, file.get()));
    // Values of 0 or less are not stored, so they come back as 0.
    const std::vector<DiscInfoSession> expected = {{7, 7, 7}, {0x1234, 0, 0x99}, {0, 0, 0}, {0, 0x7FFFFFFFFFLL, 1}};
    EXPECT_EQ(read, expected);
}

TEST(DiscInfoFile, OnlyItsOwnFormatIsRead)
{
    struct Case {
        const char* what;
        Bytes file;
        bool readable;
    } cases[] = {
        {"version 1, 2", chunkFile("VOR--DIF", {{"VERS", versions(1, 2)}, {"SESS", {}}}), false},
        {"version 2, 1", chunkFile("VOR--DIF", {{"VERS", versions(2, 1)}, {"SESS", {}}}), true},
        {"nothing after VERS", chunkFile("VOR--DIF", {{"VERS", versions(1, 1)}}), true},
        {"another type", chunkFile("VOR--DIX", {{"VERS", versions(1, 1)}}), false},
        // A file of the right type that starts with anything but VERS is refused, not thrown.
        {"SESS before VERS", chunkFile("VOR--DIF", {{"SESS", {}}, {"VERS", versions(1, 1)}}), false},
        {"cut short", cut(chunkFile("VOR--DIF", {{"VERS", versions(1, 1)}}), 20), false},
        {"no chunk file", Bytes(5, 'x'), false},
    };
    for (const Case& c : cases) {
        Ref<IReadStream> s = fstest::memoryStream(c.file);
        // One entry is put in beforehand, so a size of 1 proves both that a refused file adds
        // nothing and that an accepted file without sessions leaves the list alone.
        std::vector<DiscInfoSession> sessions = {{1, 2, 3}};
        EXPECT_EQ(ReadDiscInfoFile(sessions, s.get()), c.readable) << c.what;
        EXPECT_EQ(sessions.size(), 1u) << c.what << ": none of these lists a session";
    }
}

TEST(DiscInfoFile, UnknownChunksAreSkippedAndARepeatedValueKeepsTheLater)
{
    auto value = [](std::int64_t v) {
        Bytes b(8);
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    // A SESN holding ISOL 5, XXXX, ISOL 9 and DIFL 3, built with nested chunk files' bytes.
    chf::CMemStream* raw = new chf::CMemStream;
    chf::CChunkFile* file = chf::CChunkFile::create(raw, "VOR--DIF");
    auto id = [](const char* s) { std::uint32_t n; std::memcpy(&n, s, 4); return n; };
    chf::CChunkIterator* vers = file->appendChunk(id("VERS"), 0);
    vers->write(versions(1, 1).data(), 8);
    vers->release();
    chf::CChunkIterator* sess = file->appendChunk(id("SESS"), 0);
    // An unknown chunk beside the session, while XXXX below is one inside it, so skipping is
    // tested at both levels. Inner chunks are released before the chunk that holds them.
    chf::CChunkIterator* other = sess->appendChunk(id("OTHR"), 0);
    other->release();
    chf::CChunkIterator* sesn = sess->appendChunk(id("SESN"), 0);
    for (auto [name, v] : {std::pair{"ISOL", 5}, {"XXXX", 1}, {"ISOL", 9}, {"DIFL", 3}}) {
        chf::CChunkIterator* c = sesn->appendChunk(id(name), 0);
        // The temporary from value lives until the end of this statement, so its bytes stay valid
        // during the write.
        c->write(value(v).data(), 8);
        c->release();
    }
    sesn->release();
    sess->release();
    file->release();
    const Bytes bytes(raw->getData(), raw->getData() + raw->size());
    raw->release();

    Ref<IReadStream> s = fstest::memoryStream(bytes);
    std::vector<DiscInfoSession> sessions;
    ASSERT_TRUE(ReadDiscInfoFile(sessions, s.get()));
    ASSERT_EQ(sessions.size(), 1u);
    // ISOL came as 5 and then 9, so 9 stays. The middle field had no chunk and is 0.
    EXPECT_EQ(sessions[0], (DiscInfoSession{9, 0, 3}));
}

TEST(MakerTag, ParsesAndFormatsTheDiscInformationSector)
{
    char text[64];
    ASSERT_TRUE(FormatDifLocation(text, sizeof text, 0x1A2B));
    EXPECT_STREQ(text, "VOR-DIF1A2B-");
    // The text has 12 characters and needs 13 bytes with its terminator, so a buffer of 12 is
    // refused.
    EXPECT_FALSE(FormatDifLocation(text, 12, 0x1A2B)) << "no room for the terminator";
    ASSERT_TRUE(FormatDifLocation(text, sizeof text, 0xFFFFFFFFFFFFFFFFull));
    EXPECT_STREQ(text, "VOR-DIFFFFFFFFFFFFFFFFF-");

    // 63 characters and the terminator fill 64 bytes, with the DIF pair in the middle, so the
    // parser has to pass over other pairs on both sides.
    const std::string longTag = "VOR-ABCxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx-XYZyyyyyyy-DIF1A2B-QQQ1-";
    ASSERT_EQ(longTag.size(), 63u);
    struct Case {
        std::string text;
        // 0 stands for no sector found: the pair is missing, lacks its closing dash, has a wrong
        // prefix before it or holds something other than hex digits. Lower-case digits are
        // accepted, and of two DIF pairs the later counts, so DIF2 and DIF3 give 3.
        std::uint64_t sector;
    } cases[] = {{"VOR-DIF1A2B-", 0x1A2B}, {longTag, 0x1A2B}, {"VOR-DIF1a2b-", 0x1A2B},
                 {"VOR-", 0},          {"VOR-DIF12", 0}, {"VOX-DIF12-", 0},
                 {"VOR-DIFZZ-", 0},    {"", 0},          {"VOR-ABC1-DIF2-DIF3-", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseDifLocation(c.text.c_str()), c.sector) << c.text;
}

TEST(MakerTag, PairsReplaceTheirValueAndAnOpenPairIsDropped)
{
    MakerTag tag;
    EXPECT_STREQ(tag.GetText(), "VOR-");
    tag.Set("DIF", "12");
    tag.Set("ABC", "x");
    // Setting a key again changes its value in place, so DIF stays ahead of ABC.
    tag.Set("DIF", "345");
    EXPECT_STREQ(tag.GetText(), "VOR-DIF345-ABCx-");
    // Parsing replaces the earlier pairs. DIF12 has no closing dash and is dropped, while the pair
    // before it is kept.
    ASSERT_TRUE(tag.Parse("VOR-KEYvalue-DIF12", -1));
    EXPECT_STREQ(tag.Find("KEY"), "value");
    EXPECT_EQ(tag.Find("DIF"), nullptr);
    EXPECT_STREQ(tag.GetText(), "VOR-KEYvalue-");
    ASSERT_TRUE(tag.Parse("VOR-", -1));
    EXPECT_EQ(tag.Find("KEY"), nullptr);
    // The first 9 characters are exactly VOR-AAA1-, so the BBB pair lies outside the text.
    EXPECT_TRUE(tag.Parse("VOR-AAA1-BBB2-", 9)) << "the length given bounds the text";
    EXPECT_STREQ(tag.GetText(), "VOR-AAA1-");
    EXPECT_FALSE(tag.Parse("VO", -1));
}

TEST(RecognitionSequence, NamesTheNSRDescriptorOfTheRevision)
{
    struct Case {
        std::uint32_t flags;
        const char* nsr;
    } cases[] = {{0x80, "NSR02"}, {0x100, "NSR02"}, {0x200, "NSR03"}, {0x400, "NSR03"}, {0x1000, "NSR03"}, {0x01, "NSR02"}};
    for (const Case& c : cases) {
        Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), c.flags));
        Ref<IVolume> face = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
        void* p = nullptr;
        ASSERT_TRUE(face->QueryInterface(kCISOVolumeIdentity, &p));
        CISOVolume* v = static_cast<CISOVolume*>(p);
        // The reference from QueryInterface is given back at once; face keeps the volume alive
        // while v is used.
        v->Release();
        v->FillRecognitionSequence();
        // Each descriptor fills 2048 bytes, with a type byte, five identifier characters and a
        // version byte. The identifiers therefore start at 1, 2049 and 4097, the versions lie at
        // 6, 2054 and 4102, and the fourth block stays zero.
        const std::uint8_t* r = v->GetRecognitionSequence();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 1), 5), "BEA01");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 2049), 5), c.nsr) << std::hex << c.flags;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 4097), 5), "TEA01");
        EXPECT_EQ(r[6] + r[2054] + r[4102], 3);
        EXPECT_EQ(r[0] + r[2048] + r[4096], 0);
        for (std::size_t i = 6144; i < 8192; ++i)
            ASSERT_EQ(r[i], 0) << i;
    }
}

TEST(ReadStream2ChfStream, SeeksBackByRewindingAndRefusesWrites)
{
    Bytes data(100);
    // Each byte equals its offset, so a value read shows where the read took place.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i);
    Ref<IReadStream> s = fstest::memoryStream(data);
    CReadStream2ChfStream* chfStream = new CReadStream2ChfStream(s.get());
    std::uint8_t b[4];
    chfStream->seek(50);
    chfStream->read(b, 4);
    EXPECT_EQ(b[0], 50);
    // The position is 54 after the first read, so this target lies behind it. The read then covers
    // offsets 10 to 13.
    chfStream->seek(10);
    EXPECT_EQ(chfStream->tell(), 10);
    chfStream->read(b, 4);
    EXPECT_EQ(b[3], 13);
    EXPECT_EQ(chfStream->size(), 100);
    // Only two bytes are left from 98, so a read of four has to throw and not return a short
    // result.
    chfStream->seek(98);
    EXPECT_THROW(chfStream->read(b, 4), std::exception) << "past the end";
    EXPECT_THROW(chfStream->write(b, 1), std::exception);
    chfStream->release();
}
