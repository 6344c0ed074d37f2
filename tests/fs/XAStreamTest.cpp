// CD-ROM XA sector streams: the plain stream's sectors and regions, reads and skips in any
// split, failures, the MPEG stream's per-pack subheaders and the gap filler.
#include "FsTestStreams.h"
#include "FsTestSupport.h"

#include "fs/CISOFilesystem.h"
#include "fs/CISOVolume.h"
#include "fs/CXAMPEGReadStream.h"
#include "fs/CXAReadStream.h"
#include "fs/XAGapStream.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orbx;

namespace {

using Bytes = std::vector<std::uint8_t>;
// A sector here is the 8 subheader bytes and what follows them: 2048 data bytes and 280 for
// EDC/ECC in form 1, or 2324 data bytes and 4 more in form 2.
constexpr std::size_t kSector = 2336;

Ref<IReadStream> over(const Bytes& b) { return Ref<IReadStream>::adopt(new fstest::BytesReadStream(b)); }

Ref<IReadStream> xa(const Bytes& source, std::uint32_t flags, std::uint8_t file = 0)
{
    // The Ref returned by over is a temporary that ends with this statement, so the XA stream has
    // to hold a reference of its own to the source.
    return Ref<IReadStream>::adopt(new CXAReadStream(over(source).get(), flags, file));
}

// Everything the stream delivers, in reads of step bytes.
Bytes readAll(IReadStream* s, std::uint32_t step)
{
    // A return of 0 ends the loop, at the end of the stream and after a failure alike, so a caller
    // that cares must ask HasFailed. Short reads are kept at their real length.
    Bytes out;
    Bytes chunk(step);
    for (std::uint32_t n; (n = s->Read(chunk.data(), step)) > 0;)
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    return out;
}

Bytes counting(std::size_t n)
{
    Bytes b(n);
    // The pattern repeats only after 256 bytes and neighbours always differ, so data shifted by a
    // few bytes does not compare equal.
    for (std::size_t i = 0; i < n; ++i)
        b[i] = std::uint8_t(i * 7 + 1);
    return b;
}

// The third subheader byte is the submode. The subheader is stored twice, so the second copy of
// this byte lies at offset 6.
std::uint8_t submode(const Bytes& out, std::size_t sector) { return out[sector * kSector + 2]; }

// A stream that fails once its first good bytes are read; Rewind heals it.
class BreakingStream final : public CInterface_Impl<IReadStream, iid::ReadStream> {
public:
    BreakingStream(std::uint64_t size, std::uint64_t good) : size_(size), good_(good) {}
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        // The comparison comes before the subtraction because the values are unsigned: at or past
        // the good bytes the result is 0 and does not wrap round.
        const std::uint64_t n = std::min<std::uint64_t>(length, good_ > position_ ? good_ - position_ : 0);
        std::memset(buffer, 1, std::size_t(n));
        position_ += n;
        // A read cut short at the breaking point still delivers its good bytes, and the failure is
        // seen through HasFailed only.
        failed_ = n < length;
        return std::uint32_t(n);
    }
    std::uint32_t ReadSome(void* b, std::uint32_t l) override { return Read(b, l); }
    // The end is measured against the announced size. A stream that breaks at 3000 of 5000 bytes
    // is thus failed but not at its end, and its reader has to tell the two apart.
    bool IsEOF() override { return position_ >= size_; }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* b, std::uint32_t l) override { return Read(b, l) == l; }
    bool Skip(std::uint32_t l) override
    {
        // A skip is all or nothing: one that would pass the good bytes leaves the position alone,
        // sets the flag and returns false.
        if (position_ + l > good_)
            return failed_ = true, false;
        position_ += l;
        return true;
    }
    std::uint64_t GetSize() override { return size_; }
    bool Rewind() override
    {
        position_ = 0;
        failed_ = false;
        return true;
    }
    bool IsReadable() override { return true; }

private:
    std::uint64_t size_, good_, position_ = 0;
    bool failed_ = false;
};

} // namespace

TEST(XAStream, Form1SectorsOfAPlainSource)
{
    // One byte more than a form 1 sector holds, so a second sector is needed: 2 * 2336 = 4672.
    const Bytes source = counting(2049);
    Ref<IReadStream> s = xa(source, 0x100, 5);
    ASSERT_EQ(s->GetSize(), 4672u);
    const Bytes out = readAll(s.get(), 65536);
    ASSERT_EQ(out.size(), 4672u);
    // The four bytes are file number, channel, submode and coding, given twice. Submode 0x08 marks
    // data, and the last sector adds 0x80 for the end of the file.
    const Bytes head0 = {5, 0, 0x08, 0, 5, 0, 0x08, 0}, head1 = {5, 0, 0x88, 0, 5, 0, 0x88, 0};
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), head0);
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 8 + 2048), Bytes(source.begin(), source.begin() + 2048));
    EXPECT_EQ(Bytes(out.begin() + 2056, out.begin() + kSector), Bytes(280, 0)) << "the EDC/ECC area";
    EXPECT_EQ(Bytes(out.begin() + kSector, out.begin() + kSector + 8), head1);
    EXPECT_EQ(out[kSector + 8], source[2048]);
    // The second sector carries a single source byte; the other 2047 data bytes and the 280 behind
    // them are zeros.
    EXPECT_EQ(Bytes(out.begin() + kSector + 9, out.end()), Bytes(2047 + 280, 0));
    EXPECT_TRUE(s->IsEOF());
    EXPECT_FALSE(s->HasFailed());

    void* p = nullptr;
    ASSERT_TRUE(s->QueryInterface(iid::ReadStreamBase, &p));
    static_cast<IInterface*>(p)->Release();
}

TEST(XAStream, SubmodeOfTheLastSectorFollowsTheFlags)
{
    // In these rows 0x04 in the flags adds end of record (0x01) to the last submode and 0x08
    // suppresses end of file (0x80): 0x104 gives 0x08 + 0x01 + 0x80 = 0x89, while 0x10C gives
    // 0x09.
    struct Case {
        std::uint32_t flags;
        std::size_t bytes;
        std::uint8_t others, last;
    } cases[] = {
        {0x104, 5000, 0x08, 0x89},   // end of record and end of file
        {0x10C, 5000, 0x08, 0x09},   // no end of file
        {0x108, 2048, 0x08, 0x08},   // one sector: it is the last
        {0x1F2, 5000, 0x7E, 0xFE},   // form 2, video, audio, trigger, real time, data
    };
    for (const Case& c : cases) {
        const Bytes out = readAll(xa(counting(c.bytes), c.flags).get(), 65536);
        const std::size_t sectors = out.size() / kSector;
        // Needed before the code below: with no sector at all, sectors - 1 would wrap round and
        // index far outside the output.
        ASSERT_GT(sectors, 0u);
        for (std::size_t i = 0; i + 1 < sectors; ++i)
            EXPECT_EQ(submode(out, i), c.others) << std::hex << c.flags << " sector " << i;
        EXPECT_EQ(submode(out, sectors - 1), c.last) << std::hex << c.flags;
        EXPECT_EQ(out[(sectors - 1) * kSector + 6], c.last) << "both copies";
    }
    EXPECT_EQ(xa(counting(5000), 0x102)->GetSize(), 3 * kSector) << "2324 user bytes a sector";
}

TEST(XAStream, AnySplitOfReadsAndSkipsGivesTheSameBytes)
{
    for (std::uint32_t flags : {0x104u, 0x102u}) {
        // 7000 bytes fill three sectors and part of a fourth in either form, so full sectors, the
        // padded one and the boundaries between them are all crossed.
        const Bytes source = counting(7000);
        const Bytes whole = readAll(xa(source, flags).get(), 1 << 20);
        for (std::uint32_t step : {1u, 3u, 7u, 2336u, 4000u})
            EXPECT_EQ(readAll(xa(source, flags).get(), step), whole) << std::hex << flags << " step " << step;
        // Skips land where reads would have.
        for (std::uint32_t at : {3u, 8u, 2000u, 2340u, 2336u * 2 + 9}) {
            Ref<IReadStream> s = xa(source, flags);
            ASSERT_TRUE(s->Skip(at)) << at;
            EXPECT_EQ(s->GetPosition(), at);
            EXPECT_EQ(readAll(s.get(), 500), Bytes(whole.begin() + at, whole.end())) << std::hex << flags << " at " << at;
        }
    }
    // 100 source bytes still make one whole sector, so 2336 bytes can be read and one more cannot.
    Ref<IReadStream> s = xa(counting(100), 0x100);
    std::vector<std::uint8_t> buffer(kSector + 1);
    EXPECT_FALSE(s->ReadExact(buffer.data(), kSector + 1));
    EXPECT_FALSE(s->Skip(kSector + 1));
    EXPECT_EQ(s->GetPosition(), 0u) << "refused without moving";
    EXPECT_TRUE(s->ReadExact(buffer.data(), kSector));
    EXPECT_TRUE(s->IsEOF());

    // An empty source gives no sector at all, not one padded sector.
    Ref<IReadStream> empty = xa({}, 0x100);
    EXPECT_EQ(empty->GetSize(), 0u);
    EXPECT_EQ(empty->Read(buffer.data(), 10), 0u);
    EXPECT_TRUE(empty->IsEOF());
}

TEST(XAStream, AFailureSticksUntilRewind)
{
    // The first sector needs 2048 source bytes and succeeds; the second needs those up to 4096,
    // and the source breaks at 3000.
    Ref<IReadStream> source = Ref<IReadStream>::adopt(new BreakingStream(5000, 3000));
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new CXAReadStream(source.get(), 0x100, 0));
    std::vector<std::uint8_t> buffer(3 * kSector);
    const std::uint32_t got = s->Read(buffer.data(), std::uint32_t(buffer.size()));
    EXPECT_LT(got, buffer.size());
    EXPECT_TRUE(s->HasFailed());
    // A failed stream also reports its end, so a loop that only watches IsEOF stops. HasFailed
    // tells this from a complete read.
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->Read(buffer.data(), 10), 0u);
    // Rewind must reach the source too: its own flag and position have to be reset before the
    // first sector can be read again.
    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_EQ(s->Read(buffer.data(), 100), 100u);

    // A failing source skip makes Skip false and the stream failed.
    Ref<IReadStream> t = Ref<IReadStream>::adopt(new CXAReadStream(source.get(), 0x100, 0));
    // Two whole sectors take 4096 source bytes and the source has only 3000 good ones, so this
    // fails wherever the first stream left the position.
    EXPECT_FALSE(t->Skip(2 * kSector + 100));
    EXPECT_TRUE(t->HasFailed());
}

TEST(XAStream, GapFillerGivesZerosAndDataSectors)
{
    Ref<CISOFilesystem> fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), 0x21));
    Ref<IVolume> face = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
    void* p = nullptr;
    face->QueryInterface(kCISOVolumeIdentity, &p);
    CISOVolume* volume = static_cast<CISOVolume*>(p);
    // Gives back the reference the query added. The volume stays alive through face, which must
    // outlast the gap streams made below.
    volume->Release();

    // A gap that starts inside a sector gets zeros up to the next boundary: from 100 that is 2336
    // - 100 = 2236 bytes. The whole sectors after it become XA sectors when there are two or more
    // of them; a single one is filled with plain zeros.
    struct Case {
        std::uint64_t start, length;
        std::size_t zerosBefore, xaSectors, zerosAfter;
    } cases[] = {
        {0, 3 * kSector, 0, 3, 0},
        {0, kSector, 0, 0, kSector},
        {4 * kSector, 2 * kSector, 0, 2, 0},
        {100, kSector - 100 + 3 * kSector, kSector - 100, 3, 0},
        {100, kSector - 100 + kSector, kSector - 100, 0, kSector},
    };
    for (const Case& c : cases) {
        Ref<IReadStream> gap = Ref<IReadStream>::adopt(CreateXAGapStream(volume, c.start, c.length, kSector, nullptr));
        ASSERT_TRUE(gap);
        const Bytes out = readAll(gap.get(), 65536);
        ASSERT_EQ(out.size(), c.length) << c.start << "+" << c.length;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.zerosBefore), Bytes(c.zerosBefore, 0));
        for (std::size_t i = 0; i < c.xaSectors; ++i) {
            const std::size_t at = c.zerosBefore + i * kSector;
            // Each filler sector is marked as data, and the last one too lacks the end-of-file
            // bit.
            const Bytes head = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
            EXPECT_EQ(Bytes(out.begin() + at, out.begin() + at + 8), head) << "sector " << i;
            EXPECT_EQ(Bytes(out.begin() + at + 8, out.begin() + at + kSector), Bytes(kSector - 8, 0));
        }
        // With zerosAfter at 0 both ranges are empty and compare equal, so rows without a tail
        // need no special case.
        EXPECT_EQ(Bytes(out.end() - c.zerosAfter, out.end()), Bytes(c.zerosAfter, 0));
    }
}

namespace {

// An MPEG-1 pack of 2324 bytes whose single packet has stream id sid.
Bytes pack(std::uint8_t sid)
{
    Bytes b(2324, 0xFF);
    const Bytes header = {0, 0, 1, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x01};
    std::copy(header.begin(), header.end(), b.begin());
    // The packet length leaves out the 12 bytes of the pack header and the 6 bytes of start code,
    // stream id and length field: 2324 - 18 = 2306, stored high byte first as 0x09, 0x02.
    const std::size_t len = 2324 - 12 - 6;
    const Bytes packet = {0, 0, 1, sid, std::uint8_t(len >> 8), std::uint8_t(len), 0x0F};
    std::copy(packet.begin(), packet.end(), b.begin() + 12);
    return b;
}

} // namespace

TEST(XAStream, MPEGPacksGetTheirOwnSubheaders)
{
    // Video, second audio stream, padding, first audio stream, then video again, so the last
    // sector has a type seen before and differs only by its end mark.
    const std::uint8_t sids[] = {0xE0, 0xC1, 0xBE, 0xC0, 0xE0};
    Bytes source;
    for (std::uint8_t sid : sids) {
        const Bytes p = pack(sid);
        source.insert(source.end(), p.begin(), p.end());
    }
    Ref<IReadStream> in = over(source);
    Ref<IReadStream> s =
        Ref<IReadStream>::adopt(new CXAMPEGReadStream(in.get(), 5 * 2324, 0x68E, 1));
    ASSERT_EQ(s->GetSize(), 5 * kSector);
    const Bytes out = readAll(s.get(), 1000);
    ASSERT_EQ(out.size(), 5 * kSector);
    // Each submode holds real time and form 2 (0x60) plus 0x02 for video or 0x04 for audio;
    // padding adds nothing. Audio stream 0xC0 goes to channel 1 and 0xC1 to channel 2. The last
    // sector gains end of record, 0x62 + 0x01 = 0x63, and no end of file.
    struct Want {
        std::uint8_t channel, submode, coding;
    } want[] = {{1, 0x62, 0x0F}, {2, 0x64, 0x7F}, {0, 0x60, 0}, {1, 0x64, 0x7F}, {1, 0x63, 0x0F}};
    for (std::size_t i = 0; i < 5; ++i) {
        const std::uint8_t* h = out.data() + i * kSector;
        EXPECT_EQ(h[0], 1) << i;
        EXPECT_EQ(h[1], want[i].channel) << i;
        EXPECT_EQ(h[2], want[i].submode) << i;
        EXPECT_EQ(h[3], want[i].coding) << i;
        // The loop compares the second copy of the subheader with the first, then the pack byte
        // for byte, so wrapping must leave the pack itself unchanged.
        EXPECT_EQ(0, std::memcmp(h, h + 4, 4)) << i;
        EXPECT_EQ(0, std::memcmp(h + 8, source.data() + i * 2324, 2324)) << "the pack itself, sector " << i;
        EXPECT_EQ(h[8 + 2324], 0);
    }
    // Rewind starts the packs again; a skip reads through them.
    ASSERT_TRUE(s->Rewind());
    // The skip ends three bytes into the second subheader. That sector's values depend on its
    // pack, so the stream has to examine the pack even when part of the sector is passed over.
    ASSERT_TRUE(s->Skip(std::uint32_t(kSector + 3)));
    EXPECT_EQ(readAll(s.get(), 4096), Bytes(out.begin() + kSector + 3, out.end()));

    // A source shorter than announced fails at the first pack that does not come.
    Ref<IReadStream> shortIn = over(Bytes(source.begin(), source.begin() + 2 * 2324));
    // Five packs are announced and two exist. The shortfall has to show as a failure, since a
    // plain end would pass for a complete stream.
    Ref<IReadStream> t = Ref<IReadStream>::adopt(new CXAMPEGReadStream(shortIn.get(), 5 * 2324, 0x68E, 1));
    EXPECT_LT(readAll(t.get(), 4096).size(), 5 * kSector);
    EXPECT_TRUE(t->HasFailed());
}
