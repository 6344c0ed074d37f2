// The header checks of VIDEO_TS.IFO and VTS_nn_0.IFO, in their order, with the message id
// each failure leaves.
#include "DVDVideoTestSupport.h"

#include "orbx/MessageId.h"
#include "fs/IDVDVideoFolderLayout.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orbx;
using namespace dvdtest;

namespace {

// One row of a check table: a file image and the error its parse must leave.
struct ParseCase {
    const char* what;
    // Builds the file only when its row runs. Several rows capture the test's well-formed image by
    // reference, so the table must be run while that test body is still active, as runCases does.
    std::function<Bytes()> file;
    std::int32_t error;  // 0: the parse succeeds
};

// Takes the image by value, so the shared well-formed one stays intact for the other rows. An
// offset past the end throws instead of growing the image, so a wrong offset cannot turn into an
// unintended length change.
Bytes withByte(Bytes b, std::size_t at, std::uint8_t value)
{
    b.at(at) = value;
    return b;
}

// Cuts the image or extends it with zero bytes. Extending therefore produces valid padding, while
// cutting produces a truncated file.
Bytes resized(Bytes b, std::size_t size)
{
    b.resize(size, 0);
    return b;
}

// Starts from the default header, so a row names only the fields it changes and should fail for
// that reason alone.
VmgHeader vmg(std::function<void(VmgHeader&)> change)
{
    VmgHeader h;
    change(h);
    return h;
}

VtsHeader vts(std::function<void(VtsHeader&)> change)
{
    VtsHeader h;
    change(h);
    return h;
}

// Each row gets its own layout, so no error or title set carries over from the row before. Title
// set 0 selects the VIDEO_TS.IFO checks; title set 1 is the one number a new layout accepts for a
// VTS IFO, as a higher one would be refused for its order.
void runCases(std::int32_t titleSet, const std::vector<ParseCase>& cases)
{
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = CreateDVDVideoFolderLayout();
        auto stream = streamOf(c.file());
        EXPECT_EQ(layout->AddIFO(titleSet, stream.get()), c.error == 0);
        EXPECT_EQ(layout->GetIFOError(titleSet), c.error);
    }
}

// Left when bytes cannot be read: a file under one sector, a null stream, or a title search table
// that is not within the file.
constexpr std::int32_t kIo = MessageId::DvdVideoIoError;
constexpr std::int32_t kSyntax = MessageId::DvdVideoSyntaxError;
// Left only for a nonzero byte behind the size the header gives; a file that is too short is a
// syntax error instead.
constexpr std::int32_t kPadding = MessageId::DvdVideoIfoSizeMismatch;
// Also left when a declared title set has no title at all, because its start then never gets a
// value other than 0.
constexpr std::int32_t kStartZero = MessageId::DvdVideoIfoStartSectorZero;

TEST(DVDVideoIFOParse, VideoManagerHeaderChecks)
{
    // The default is an IFO of 2 sectors in a set of 20, with one title set starting at sector 20.
    const Bytes good = vmgIfo({});
    // The bounds are inclusive: with these defaults a menu VOB may start anywhere from sector 2,
    // right after the IFO, to 20, the set's size, while 1 and 21 fail.
    runCases(0, {
        {"a well-formed header", [&] { return good; }, 0},
        {"less than one sector", [&] { return resized(good, 2047); }, kIo},
        {"a title set's tag", [&] { return withByte(good, 11, 'S'); }, kSyntax},
        {"one sector of zero padding", [] { return vmgIfo(vmg([](VmgHeader& h) { h.fileSectors = 3; })); }, 0},
        {"a partial sector of zero padding", [&] { return resized(good, 2 * kSector + 100); }, 0},
        {"padding with its first byte set",
         [] { return withByte(vmgIfo(vmg([](VmgHeader& h) { h.fileSectors = 3; })), 2 * kSector, 1); }, kPadding},
        {"padding with its last byte set",
         [] { return withByte(vmgIfo(vmg([](VmgHeader& h) { h.fileSectors = 3; })), 3 * kSector - 1, 1); }, kPadding},
        {"a file shorter than its header says", [] { return vmgIfo(vmg([](VmgHeader& h) { h.fileSectors = 1; })); },
         kSyntax},
        {"a header of 300 sectors", [] { return vmgIfo(vmg([](VmgHeader& h) { h.ifoSectors = 300; })); }, 0},
        {"a header of 301 sectors, file as long",
         [] { return vmgIfo(vmg([](VmgHeader& h) { h.ifoSectors = 301; })); }, kSyntax},
        {"a header of 301 sectors, file of one sector",
         [] { return vmgIfo(vmg([](VmgHeader& h) { h.ifoSectors = 301; h.fileSectors = 1; })); }, kSyntax},
        {"a header of 301 sectors, file longer with damaged padding",
         [] {
             // The header claims sectors 0 to 300 and the set byte lies in sector 305, so it is in
             // the padding. Expecting the syntax error rather than the padding error pins the
             // order: the 300-sector limit is judged first.
             return withByte(vmgIfo(vmg([](VmgHeader& h) { h.ifoSectors = 301; h.fileSectors = 310; })),
                             305 * kSector, 1);
         },
         kSyntax},
        {"menu VOB inside the IFO", [] { return vmgIfo(vmg([](VmgHeader& h) { h.menuStart = 1; })); }, kSyntax},
        {"menu VOB right after the IFO", [] { return vmgIfo(vmg([](VmgHeader& h) { h.menuStart = 2; })); }, 0},
        {"menu VOB at the set's size", [] { return vmgIfo(vmg([](VmgHeader& h) { h.menuStart = 20; })); }, 0},
        {"menu VOB beyond the set", [] { return vmgIfo(vmg([](VmgHeader& h) { h.menuStart = 21; })); }, kSyntax},
        {"title search table at sector 0", [] { return vmgIfo(vmg([](VmgHeader& h) { h.tableSector = 0; })); }, kIo},
        {"title search table beyond the file", [] { return vmgIfo(vmg([](VmgHeader& h) { h.tableSector = 3; })); },
         kIo},
        {"title search table head cut off", [] { return vmgIfo(vmg([](VmgHeader& h) { h.tableSector = 2; })); }, kIo},
        {"more titles than the file holds",
         [&] {
             // Only the title count changes, not the file's length. The table begins at the second
             // and last sector, so 170 titles would end exactly at the file's end (8 + 170 * 12 =
             // 2048) and 171 is the first count that runs past it.
             Bytes b = good;
             putU16(b, kSector, 171);  // 8 + 171 * 12 bytes do not fit in the sector
             return b;
         },
         kIo},
        {"no title for the declared title set", [] { return vmgIfo(vmg([](VmgHeader& h) { h.titles.clear(); })); },
         kStartZero},
        {"a title set that only has start 0", [] { return vmgIfo(vmg([](VmgHeader& h) { h.titles = {{1, 0}}; })); },
         kStartZero},
        {"the second of two title sets without a title",
         [] { return vmgIfo(vmg([](VmgHeader& h) { h.titleSets = 2; h.titles = {{1, 20}, {1, 30}}; })); },
         kStartZero},
        {"no title set declared", [] { return vmgIfo(vmg([](VmgHeader& h) { h.titleSets = 0; h.titles.clear(); })); },
         0},
        // A title's title set number indexes the starts: 0 or one beyond the declared count
        // is damage.
        {"a title of title set 0", [] { return vmgIfo(vmg([](VmgHeader& h) { h.titles = {{1, 20}, {0, 30}}; })); },
         kSyntax},
        {"a title of an undeclared title set",
         [] { return vmgIfo(vmg([](VmgHeader& h) { h.titles = {{1, 20}, {2, 30}}; })); }, kSyntax},
    });
}

TEST(DVDVideoIFOParse, TitleSetHeaderChecks)
{
    // The default is an IFO of 3 sectors in a set of 21, with title VOBs at sector 3 and no menu
    // VOB.
    const Bytes good = vtsIfo({});
    // Title VOBs may not start before the menu VOB. The row with the menu at sector 21 therefore
    // moves the title VOBs there too; left at 3, they would fail the row for another reason.
    runCases(1, {
        {"a well-formed header", [&] { return good; }, 0},
        {"less than one sector", [&] { return resized(good, 100); }, kIo},
        {"the video manager's tag", [&] { return withByte(good, 11, 'G'); }, kSyntax},
        {"zero padding", [] { return vtsIfo(vts([](VtsHeader& h) { h.fileSectors = 5; })); }, 0},
        {"padding with a byte set",
         [] { return withByte(vtsIfo(vts([](VtsHeader& h) { h.fileSectors = 5; })), 4 * kSector + 9, 0x80); },
         kPadding},
        {"a file shorter than its header says", [] { return vtsIfo(vts([](VtsHeader& h) { h.fileSectors = 2; })); },
         kSyntax},
        {"a header of 301 sectors", [] { return vtsIfo(vts([](VtsHeader& h) { h.ifoSectors = 301; h.fileSectors = 2; })); },
         kSyntax},
        {"menu VOB inside the IFO", [] { return vtsIfo(vts([](VtsHeader& h) { h.menuStart = 2; })); }, kSyntax},
        {"menu VOB right after the IFO", [] { return vtsIfo(vts([](VtsHeader& h) { h.menuStart = 3; h.titleVOBStart = 3; })); },
         0},
        {"menu VOB at the set's size", [] { return vtsIfo(vts([](VtsHeader& h) { h.menuStart = 21; h.titleVOBStart = 21; })); },
         0},
        {"menu VOB beyond the set", [] { return vtsIfo(vts([](VtsHeader& h) { h.menuStart = 22; })); }, kSyntax},
        {"no title VOB start", [] { return vtsIfo(vts([](VtsHeader& h) { h.titleVOBStart = 0; })); }, 0},
        {"title VOBs before the menu VOB",
         [] { return vtsIfo(vts([](VtsHeader& h) { h.menuStart = 5; h.titleVOBStart = 4; })); }, kSyntax},
        {"title VOBs at the set's size", [] { return vtsIfo(vts([](VtsHeader& h) { h.titleVOBStart = 21; })); }, 0},
        {"title VOBs beyond the set", [] { return vtsIfo(vts([](VtsHeader& h) { h.titleVOBStart = 22; })); },
         kSyntax},
    });
}

// The padding of a file named like an IFO is read in pieces, never all at once: a source
// that refuses reads above 64 KiB still gets a long padded IFO parsed, and a nonzero byte
// far behind the header is still found.
TEST(DVDVideoIFOParse, PaddingIsReadInPiecesOfAtMost64KiB)
{
    // Equals 32 sectors, so the padding of a 400-sector file needs more than a dozen reads.
    constexpr std::uint32_t kLimit = 64 * 1024;
    for (std::int32_t titleSet : {0, 1}) {
        SCOPED_TRACE(titleSet);
        Bytes file = titleSet == 0 ? vmgIfo(vmg([](VmgHeader& h) { h.fileSectors = 400; }))
                                   : vtsIfo(vts([](VtsHeader& h) { h.fileSectors = 400; }));
        auto layout = CreateDVDVideoFolderLayout();
        auto stream = streamOf(file, kLimit);
        EXPECT_TRUE(layout->AddIFO(titleSet, stream.get()));
        // Checked besides the result, so that an oversized read shows even if the parser recovered
        // from its refusal.
        EXPECT_LE(stream->largestRead, kLimit);
        // The padding was read to its end, so the parser has to seek back to the start.
        EXPECT_EQ(stream->GetPosition(), 0u);

        // Sector 399 is the file's last, so a parser that stopped after the first pieces would
        // accept this image.
        file[399 * kSector + 77] = 1;
        auto damaged = streamOf(file, kLimit);
        EXPECT_FALSE(layout->AddIFO(titleSet, damaged.get()));
        // The padding error, not the I/O error, shows that the byte itself was found and no read
        // was refused.
        EXPECT_EQ(layout->GetIFOError(titleSet), kPadding);
        EXPECT_LE(damaged->largestRead, kLimit);
    }
}

// A parse that failed is undone by the next good one; a removed IFO has no error left.
TEST(DVDVideoIFOParse, ReparseAndRemoveReplaceTheError)
{
    auto layout = CreateDVDVideoFolderLayout();
    // Ten bytes are less than a sector, so this stream fails each time it is parsed.
    auto bad = streamOf(resized(vtsIfo({}), 10));
    auto good = streamOf(vtsIfo({}));
    EXPECT_FALSE(layout->AddIFO(1, bad.get()));
    EXPECT_EQ(layout->GetIFOError(1), kIo);
    EXPECT_TRUE(layout->AddIFO(1, good.get()));
    EXPECT_EQ(layout->GetIFOError(1), 0);
    // Fails again after the good parse, so that the removal below has an error to clear.
    EXPECT_FALSE(layout->AddIFO(1, bad.get()));
    layout->RemoveIFO(1);
    EXPECT_EQ(layout->GetIFOError(1), 0);
    // Title set 2 never entered and -1 is no title set, yet both report 0. An error of 0 thus does
    // not prove that an IFO is present.
    EXPECT_EQ(layout->GetIFOError(2), 0);
    EXPECT_EQ(layout->GetIFOError(-1), 0);
    // A null stream counts as a failed parse and leaves its error behind.
    EXPECT_FALSE(layout->AddIFO(0, nullptr));
    EXPECT_EQ(layout->GetIFOError(0), kIo);
}

TEST(DVDVideoIFOParse, DiagnosticSinkSeesEachCheck)
{
    auto layout = CreateDVDVideoFolderLayout();
    RecordingSink sink;
    layout->SetDiagnosticSink(&sink);
    // The header says 2 sectors and the file has 3; the set byte is the sixth of the padding.
    auto padded = streamOf(withByte(vmgIfo(vmg([](VmgHeader& h) { h.fileSectors = 3; })), 2 * kSector + 5, 7));
    EXPECT_FALSE(layout->AddIFO(0, padded.get()));
    EXPECT_TRUE(sink.has("T: ifo struct size 2"));
    EXPECT_TRUE(sink.has("T: ifo stream size 3"));
    // The size mismatch is only traced at first, and becomes an error once the padding proves
    // nonzero. Both lines give the header's size before the stream's.
    EXPECT_TRUE(sink.has("T: ifo stream size not correct (size/streamsize), checking possible zero padding 2 / 3"));
    EXPECT_TRUE(sink.has("E: ifo stream size not correct (size/streamsize) 2 / 3"));

    // Emptied before each parse, so that no line of an earlier one can satisfy the checks.
    sink.lines.clear();
    // The smaller start comes second, so the 400 traced below shows that the minimum is taken and
    // not the first title's start.
    auto good = streamOf(vmgIfo(vmg([](VmgHeader& h) { h.titles = {{1, 500}, {1, 400}}; })));
    EXPECT_TRUE(layout->AddIFO(0, good.get()));
    EXPECT_TRUE(sink.has("T: vmg file size 20"));
    EXPECT_TRUE(sink.has("T: count of playmaps 2"));
    EXPECT_TRUE(sink.has("T: Titleinfo (number/loc) 1 / 400"));

    sink.lines.clear();
    auto title = streamOf(vtsIfo(vts([](VtsHeader& h) { h.titleVOBStart = 40; })));
    EXPECT_FALSE(layout->AddIFO(1, title.get()));
    // Sector 40 is beyond the set's 21. The error being the last line shows that nothing is
    // reported after the failed check.
    EXPECT_EQ(sink.lines.back(), "E: start sector of title vob incorrect");
}

} // namespace
