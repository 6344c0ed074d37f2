// The random-access slots of DVD-RW and restricted-overwrite DVD-RW against virtual drives:
// the quick-format descriptor, the FORMAT UNIT lists that formatting and the track-at-once
// start send, the format entries, the track state, the page 05 of overwriting, the closes and
// the capabilities.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "orbx/IEnum.h"
#include "orbx/IProperties.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "device/CRAAreaFormat.h"
#include "orbx/IRAAreaFormat.h"
#include "driver/DvdMinusRwOverwrite.h"
#include "driver/OperationAlternatives.h"
#include "driver/RACaps.h"
#include "driver/TrackState.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"
#include "tests/driver/RecordingFakes.h"
#include "tests/driver/RecordingDriveTest.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;

// MMC command opcodes, byte 0 of the command block. The tests use them as keys to script a reply
// or a refusal for one command and to pick that command out of the log.
constexpr int kFormatUnit = 0x04, kReadFormatCapacities = 0x23, kReadTrackInformation = 0x52,
              kReadDiscInformation = 0x51, kCloseTrackSession = 0x5B, kModeSelect10 = 0x55,
              kGetConfiguration = 0x46;
// Has to agree with the Capacity= lines in the medium strings below, because expected descriptors
// and ranges are computed from it while the virtual drive reports the number in its text. 2295104
// blocks of 2048 bytes are 4,700,372,992 bytes.
constexpr std::uint32_t kDiscBlocks = 2295104;

// SCSI fields are big-endian, so the bytes are written highest first whatever the host order:
// 2295104 is 0x00230540 and becomes 00 23 05 40.
void putBE32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

// type is the plain format type. capacityList shifts it into the upper six bits of descriptor byte
// 4, so 0x15 goes out as 0x54. Just the low 24 bits of parameter fit the descriptor.
struct Capacity {
    std::uint32_t blocks;
    std::uint8_t type;
    std::uint32_t parameter;
};

// A READ FORMAT CAPACITIES reply: the current capacity descriptor of descriptorType, then the
// formattable ones.
Bytes capacityList(std::uint8_t descriptorType, std::initializer_list<Capacity> formattable)
{
    Bytes b(4, 0);
    // byte4 is stored as given: the current descriptor carries its descriptor type in the low bits
    // there, while the formattable ones carry a format type shifted left by 2. The caller of the
    // lambda therefore does the shift.
    auto add = [&b](std::uint32_t blocks, std::uint8_t byte4, std::uint32_t parameter) {
        const std::size_t at = b.size();
        b.resize(at + 8);
        putBE32(&b[at], blocks);
        b[at + 4] = byte4;
        b[at + 5] = std::uint8_t(parameter >> 16);
        b[at + 6] = std::uint8_t(parameter >> 8);
        b[at + 7] = std::uint8_t(parameter);
    };
    add(kDiscBlocks, descriptorType, 2048);
    for (const Capacity& c : formattable)
        add(c.blocks, std::uint8_t(c.type << 2), c.parameter);
    // The list length excludes the 4-byte header: a current descriptor and one formattable one
    // make 20 bytes and a length of 16. It is a single byte here, so a list beyond 255 bytes would
    // wrap; longestList sets the byte itself after growing the list.
    b[3] = std::uint8_t(b.size() - 4);
    return b;
}

// The longest list a drive can announce: 255 bytes, 31 whole descriptors and 7 bytes more,
// the quick format last, beyond what the low byte of the length alone would fetch.
Bytes longestList()
{
    Bytes b = capacityList(1, {});
    for (int i = 0; i < 29; ++i) {
        // Each capacityList call repeats the header and the current descriptor, 4 + 8 bytes, so
        // copying from offset 12 takes just the formattable descriptor.
        const Bytes more = capacityList(1, {{kDiscBlocks, 0x10, 16}});
        b.insert(b.end(), more.begin() + 12, more.end());
    }
    const Bytes quick = capacityList(1, {{777, 0x15, 16}});
    b.insert(b.end(), quick.begin() + 12, quick.end());
    // So far there are 12 + 29 * 8 + 8 = 252 bytes, which is the header and 31 descriptors. The
    // resize to 259 adds the 7 zero bytes of a broken last descriptor, which a parser must not
    // read as an entry.
    b.resize(4 + 255, 0);
    b[3] = 255;
    return b;
}

// A READ TRACK INFORMATION reply of track 1.
Bytes trackInformation(std::uint32_t size, std::uint32_t freeBlocks, bool nwaValid, std::uint32_t nwa = 0)
{
    Bytes b(36, 0);
    // The data length does not count its own two bytes: 36 - 2 = 34.
    b[1] = 34;
    b[2] = 1;
    // Bit 0 says whether the next writable address at byte 12 is valid. With nwaValid false the
    // address stays in the reply but must be ignored.
    b[7] = nwaValid ? 0x01 : 0x00;
    putBE32(&b[12], nwa);
    putBE32(&b[16], freeBlocks);
    putBE32(&b[24], size);
    return b;
}

// The expected 8-byte format descriptor. Unlike Capacity, byte4 is the final byte with the type
// already shifted, so a case lists 0x15 in the reply and expects 0x54 here.
Bytes descriptorBytes(std::uint32_t blocks, std::uint8_t byte4, std::uint32_t parameter)
{
    Bytes d(8, 0);
    putBE32(d.data(), blocks);
    d[4] = byte4;
    d[5] = std::uint8_t(parameter >> 16);
    d[6] = std::uint8_t(parameter >> 8);
    d[7] = std::uint8_t(parameter);
    return d;
}

// The medium strings are lines of a virtual drive section. Each ends in a newline so that a test
// can append more lines, such as the page 05 or a feature list.
const std::string kFormattedRo =
    "Medium=DVD-RW-RO\nFormatted=1\nStatus=complete\nImmediatePolls=0\nCapacity=2295104\n";
// The drive's own page 05: BUFE, test write, session at once, multi-session 11b, block type 10.
std::string drivePage05()
{
    // The length byte 0x36 is 54, so the page has 56 bytes; five are given here and the loop adds
    // 51 zeros. 0x52 is BUFE 0x40, test write 0x10 and write type 2. These bits are set so that
    // the tests can tell which of them the driver keeps and which it clears.
    std::string hex = "Page05=05 36 52 C0 0A";
    for (int i = 5; i < 56; ++i)
        hex += " 00";
    return hex + "\n";
}

const std::string kBlankRw = "Medium=DVD-RW\nStatus=blank\nImmediatePolls=0\nCapacity=2295104\n";

// The values read from one IRAAreaFormat, flattened so that whole lists of formats can be compared
// with ==. The defaulted comparison covers each field, so a new field takes part in the checks as
// soon as entries() fills it.
struct Entry {
    std::uint8_t kind, variant;
    std::uint64_t blockSize, blockingFactor, blocks, firstStart, firstLength, secondStart, secondLength;
    bool operator==(const Entry&) const = default;
};

// Puts a virtual drive with a chosen medium behind the driver and exposes the operation table of
// one disc type. The tests script replies or refusals, call a slot through ops(), then read the
// logged commands. The fixture owns one property set per media object, which has to be released
// before the drives go.
class DvdMinusRwOverwrite : public recordingtest::RecordingDriveTest {
protected:
    void TearDown() override
    {
        // Comes before the base TearDown because releasing walks the media objects through the
        // drives.
        releaseProperties();
        RecordingDriveTest::TearDown();
    }
    void releaseProperties()
    {
        for (auto& drive : drives)
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    // Cleared so that a second pass, from the next useMedium or from TearDown,
                    // does not release the same reference again.
                    m->properties = nullptr;
                }
    }
    // Starts a case on a fresh medium; most tests call it once per table row. The disc type picks
    // the media object and with it the operation table, separately from the medium in the section,
    // so the sequential table can be run on a restricted-overwrite medium. The ASSERTs leave this
    // function only, not the calling test.
    void useMedium(const std::string& section, int discType = kDvdMinusRwRo)
    {
        // Done before the load, while the old media objects can still be reached through drives.
        releaseProperties();
        ASSERT_TRUE(load({section}));
        BindDriverContext(context(), &kMmcDvdDriver);
        object = media(discType);
        ASSERT_NE(object, nullptr);
        // Each media object gets a new property set, so Caps_ values set in an earlier case do not
        // reach the next one.
        for (MediaObject* m : context()->mediaObjects)
            m->properties = ORBX_CreateProperties();
        // Allows up to 64 KiB of data out per logged command, so that sent() can compare whole
        // parameter lists.
        ASSERT_TRUE(bus.setLogDataOutLimit(0, 0, 1 << 16));
        // Drops the commands of the setup, so that log counts and command lists in a test hold
        // just what the tested call sent.
        bus.clearLog(0, 0);
    }
    void setProperty(const char* name, float value)
    {
        // SetFloat takes the bit pattern of the float as an integer, not a converted number: 1.0f
        // is passed as 0x3F800000.
        object->properties->SetFloat(name, std::bit_cast<std::uint32_t>(value));
    }
    const MediaOpTable& ops() { return *object->table; }
    // The data out of the logged commands with the opcode.
    std::vector<Bytes> sent(int opcode)
    {
        std::vector<Bytes> all;
        const auto entries = log();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            if (entries[i].opcode == opcode) {
                Bytes data(entries[i].dataOutLength);
                bus.dataOut(i, data.data(), static_cast<int>(data.size()));
                all.push_back(data);
            }
        return all;
    }
    // The write parameters page of every MODE SELECT(10), behind the 8-byte header.
    std::vector<Bytes> pagesSent()
    {
        std::vector<Bytes> pages;
        // Bytes 6 and 7 of the MODE SELECT(10) header hold the block descriptor length. Adding it
        // to the 8 header bytes finds the page whether or not descriptors stand before it, so
        // page[2] in the tests is byte 2 of the page itself.
        for (const Bytes& data : sent(kModeSelect10))
            if (data.size() > 8)
                pages.emplace_back(data.begin() + 8 + ((data[6] << 8) | data[7]), data.end());
        return pages;
    }
    // Takes over the enumerator and each format it hands out; adopt adds no reference, so the Refs
    // release them. A null enumerator gives an empty list, which a test cannot tell from an
    // enumerator without entries.
    std::vector<Entry> entries(orbx::IEnum* formats)
    {
        std::vector<Entry> all;
        auto owned = orbx::Ref<orbx::IEnum>::adopt(formats);
        while (owned && owned->HasMore()) {
            auto f = orbx::Ref<orbx::IRAAreaFormat>::adopt(
                static_cast<orbx::IRAAreaFormat*>(owned->Next(orbx::iid::RAAreaFormat)));
            all.push_back({f->GetKind(), f->GetVariant(), f->GetBlockSize(), f->GetBlockingFactor(),
                           f->GetBlockCount(), f->GetFirstRangeStart(), f->GetFirstRangeLength(),
                           f->GetSecondRangeStart(), f->GetSecondRangeLength()});
        }
        return all;
    }

    MediaObject* object = nullptr;
};

// Covers the order of choice: a listed quick format is taken with its own count and parameter;
// failing that, the first type 00h entry lends its block count; failing both, the count is 0.
// Descriptor types 2 and 3 count as formatted and type 1 does not, whatever formats are listed.
TEST_F(DvdMinusRwOverwrite, QuickFormatDescriptorIsTheListedOneOrBuiltFromTheFullFormat)
{
    struct Case {
        const char* name;
        Bytes reply;  // empty: the drive's own list
        bool result;
        Bytes descriptor;
        bool formatted;
    };
    // In the third case the entries are 2000000 blocks of type 00h, the disc's count of type 10h
    // and 5 blocks of type 00h. The first type 00h entry wins, so 2000000 is expected with the
    // quick type 0x54. List length 4 fails because it holds just half of the 8-byte current
    // descriptor.
    const Case cases[] = {
        {"the drive's own list: full, 10h and quick of the disc", {}, true,
         descriptorBytes(kDiscBlocks, 0x54, 16), true},
        {"quick as listed, whatever its count and parameter",
         capacityList(2, {{kDiscBlocks, 0x00, 16}, {1000000, 0x15, 0x20}}), true,
         descriptorBytes(1000000, 0x54, 0x20), true},
        {"no quick: the first full format's count",
         capacityList(1, {{2000000, 0x00, 16}, {kDiscBlocks, 0x10, 16}, {5, 0x00, 16}}), true,
         descriptorBytes(2000000, 0x54, 16), false},
        {"neither", capacityList(3, {{kDiscBlocks, 0x10, 16}}), true, descriptorBytes(0, 0x54, 16), true},
        {"no formattable descriptor", capacityList(1, {}), true, descriptorBytes(0, 0x54, 16), false},
        {"descriptor type 0 says nothing of the medium", capacityList(0, {{kDiscBlocks, 0x15, 16}}), false, {},
         false},
        {"a list of 255 bytes: the quick format in its last whole descriptor", longestList(), true,
         descriptorBytes(777, 0x54, 16), false},
        {"list length 4 holds no current capacity", Bytes{0, 0, 0, 4, 0, 0, 0, 1}, false, {}, false},
        {"list length 0", Bytes{0, 0, 0, 0}, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMedium(kFormattedRo);
        if (!c.reply.empty())
            answer(kReadFormatCapacities, c.reply);
        // Filled with a pattern, and formatted below starts as the opposite of the expected value,
        // so that an output the function leaves unwritten fails the comparison.
        std::uint8_t descriptor[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        std::uint32_t maxBlocks = 0;
        bool formatted = !c.formatted;
        EXPECT_EQ(ReadRestrictedOverwriteFormat(object, descriptor, &maxBlocks, &formatted), c.result);
        if (c.result) {
            EXPECT_EQ(Bytes(descriptor, descriptor + 8), c.descriptor);
            EXPECT_EQ(formatted, c.formatted);
            // The maximum comes from the current capacity descriptor, not from the chosen format:
            // it stays 2295104 when the quick entry says 1000000, and also when no formattable
            // descriptor is listed.
            EXPECT_EQ(maxBlocks, kDiscBlocks);
            EXPECT_EQ(scsiErrorReports(), 0);
        } else {
            // A reply that cannot be used has to be reported as well as returned as false.
            EXPECT_FALSE(messages.texts.empty());
        }
        // Takes the scripted reply back, so that the next case does not inherit it.
        bus.setReply(0, 0, kReadFormatCapacities, nullptr, -1);
    }
}

TEST_F(DvdMinusRwOverwrite, FormattingSendsTheQuickFormatWithNoBlockCount)
{
    // Byte 4 is the format type shifted left by 2: 0x54 is the quick format 15h and 0x4C the quick
    // grow 13h. The last three bytes are the parameter, 16 blocks.
    const Bytes quick = {0x00, 0x00, 0x00, 0x00, 0x54, 0x00, 0x00, 0x10};
    const Bytes grow = {0x00, 0x00, 0x00, 0x00, 0x4C, 0x00, 0x00, 0x10};
    const Bytes allBlocks = {0xFF, 0xFF, 0xFF, 0xFF, 0x54, 0x00, 0x00, 0x10};
    // A FORMAT UNIT parameter list: a 4-byte header whose last two bytes give the descriptor
    // length 8, then the descriptor. In byte 1, 0x80 is FOV and 0x02 is Immed, so 0x82 returns at
    // once and 0x80 holds the command until formatting ends.
    auto list = [](std::uint8_t byte1, const Bytes& descriptor) {
        Bytes b = {0x00, byte1, 0x00, 0x08};
        b.insert(b.end(), descriptor.begin(), descriptor.end());
        return b;
    };
    struct Case {
        const char* name;
        int position;  // of "FormatRATrack"; -1: the table's "BeginTAO"
        std::uint8_t variant;
        std::uint32_t refusals;
        bool result;
        std::vector<Bytes> lists;
    };
    // Shows the retry of the format slot: a refused list with count 0 is followed by one with
    // count FFFFFFFFh, and a second refusal ends in failure. The track-at-once start sends the
    // same first list but gives up at the first refusal.
    const Case cases[] = {
        {"quick format with Immed", 1, 0, 0, true, {list(0x82, quick)}},
        {"quick grow", 1, 1, 0, true, {list(0x82, grow)}},
        {"without Immed", 3, 0, 0, true, {list(0x80, quick)}},
        {"refused once: all blocks asked", 1, 0, 1, true, {list(0x82, quick), list(0x82, allBlocks)}},
        {"refused twice", 1, 0, 2, false, {list(0x82, quick), list(0x82, allBlocks)}},
        {"track-at-once start", -1, 0, 0, true, {list(0x82, quick)}},
        {"track-at-once start refused: no second try", -1, 0, 1, false, {list(0x82, quick)}},
    };
    const OperationAlternatives& formats = *FindOperationAlternatives("FormatRATrack");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMedium(kFormattedRo);
        if (c.refusals)
            refuse(kFormatUnit, c.refusals);
        bool result = false;
        if (c.position < 0) {
            result = ops().beginTao(object, nullptr, nullptr);
        } else {
            // The entry carries 12345 blocks so that a count taken from it would show up in the
            // list; the expected descriptors have 0 or FFFFFFFFh there instead. The Ref adopts the
            // reference made by new and releases it after the call.
            auto entry = orbx::Ref<orbx::IRAAreaFormat>::adopt(
                new orbx::CRAAreaFormat(1, c.variant, 2048, 16, 12345, 0, 0, 0, 12345));
            // The table of alternatives holds functions without their real signature. The cast has
            // to name the slot of the same operation as the table, since the compiler cannot
            // notice a mismatch.
            auto format = reinterpret_cast<decltype(MediaOpTable::formatRaTrack)>(formats.entries[c.position]);
            result = format(object, 1, entry.get(), recordingtest::recordPercent, nullptr);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sent(kFormatUnit), c.lists);
        for (const Bytes& cdb : cdbsOf(kFormatUnit))
            EXPECT_EQ(cdb, (Bytes{0x04, 0x11, 0, 0, 0, 0}));
        bus.clearFaults(0, 0);
    }
}

TEST_F(DvdMinusRwOverwrite, FormatEntriesOfferTheQuickGrowWhileTrackOneIsOpen)
{
    // The first range is what track 1 already holds and the second is what the format adds. For a
    // grow from 1000000 that is 0 + 1000000 and 1000000 + 1295104, together the 2295104 blocks of
    // the disc; a whole format has an empty first range.
    const Entry whole = {1, 0, 2048, 16, kDiscBlocks, 0, 0, 0, kDiscBlocks};
    const Entry growFromMillion = {1, 1, 2048, 16, kDiscBlocks, 0, 1000000, 1000000, kDiscBlocks - 1000000};
    const Entry growFromZero = {1, 1, 2048, 16, kDiscBlocks, 0, 0, 0, kDiscBlocks};
    struct Case {
        const char* name;
        std::string medium;
        int discType;
        Bytes track;     // empty: READ TRACK INFORMATION refused
        std::vector<Entry> formats;
    };
    // The grow needs a formatted medium, the restricted-overwrite table and a track 1 without a
    // valid next writable address. A track as large as the disc still gets a grow entry with 0
    // blocks to add. One block more and the entry is left out, since the unsigned difference would
    // wrap.
    const Case cases[] = {
        {"formatted, track 1 of 1,000,000 blocks without a next writable address", kFormattedRo, kDvdMinusRwRo,
         trackInformation(1000000, 0, false), {whole, growFromMillion}},
        {"formatted, track 1 still takes writes", kFormattedRo, kDvdMinusRwRo,
         trackInformation(1000000, 0, true, 500), {whole}},
        {"formatted, track unreadable: grows from 0", kFormattedRo, kDvdMinusRwRo, {}, {whole, growFromZero}},
        {"formatted, track 1 as large as the disc: nothing left", kFormattedRo, kDvdMinusRwRo,
         trackInformation(kDiscBlocks, 0, false), {whole, {1, 1, 2048, 16, kDiscBlocks, 0, kDiscBlocks, kDiscBlocks, 0}}},
        {"formatted, track 1 larger than the disc: no grow", kFormattedRo, kDvdMinusRwRo,
         trackInformation(kDiscBlocks + 1, 0, false), {whole}},
        {"unformatted", "Medium=DVD-RW-RO\nFormatted=0\nImmediatePolls=0\nCapacity=2295104\n", kDvdMinusRwRo,
         trackInformation(1000000, 0, false), {whole}},
        {"the sequential table never grows", kBlankRw, kDvdMinusRw, trackInformation(1000000, 0, false), {whole}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMedium(c.medium, c.discType);
        if (c.track.empty())
            refuse(kReadTrackInformation);
        else
            answer(kReadTrackInformation, c.track);
        EXPECT_EQ(entries(ops().enumFormats(object, 1)), c.formats);
        bus.setReply(0, 0, kReadTrackInformation, nullptr, -1);
        bus.clearFaults(0, 0);
    }
    // Another area has no formats, and costs no command.
    bus.clearLog(0, 0);
    EXPECT_EQ(ops().enumFormats(object, 2), nullptr);
    EXPECT_EQ(bus.logCount(0, 0), 0);
}

// The format gives the flags a first value and the track information then sets sizes and may raise
// the flags. The used size is the next writable address where that is valid, otherwise size less
// free blocks: 2000000 - 500000 = 1500000.
TEST_F(DvdMinusRwOverwrite, TrackStateFromTheFormatAndTheTrackInformation)
{
    struct Case {
        const char* name;
        int discType;
        Bytes capacities;  // empty: the drive's own (formatted)
        Bytes track;       // empty: READ TRACK INFORMATION refused
        bool result;
        std::int64_t size, used;
        // The expected values of state.flags[3] to [6]. The first three flags are checked apart,
        // as zero in each case.
        std::uint8_t flags3to6[4];
    };
    // Descriptor type 1 marks the medium as unformatted, in place of the drive's own list, which
    // says formatted.
    const Bytes unformatted = capacityList(1, {{kDiscBlocks, 0x00, 16}});
    // On an unformatted medium a valid next writable address is enough to set the four flags, and
    // without one they stay 0. The two unreadable-track cases differ by table: restricted
    // overwrite drops the flags, while the sequential table keeps those it took from the format.
    const Case cases[] = {
        {"no next writable address: size less free", kDvdMinusRwRo, {}, trackInformation(2000000, 500000, false),
         true, 2000000, 1500000, {1, 1, 1, 1}},
        {"free beyond the size stays negative", kDvdMinusRwRo, {}, trackInformation(10, 20, false), true, 10, -10,
         {1, 1, 1, 1}},
        {"next writable address", kDvdMinusRwRo, unformatted, trackInformation(2000000, 500000, true, 1234), true,
         2000000, 1234, {1, 1, 1, 1}},
        {"unformatted without a next writable address", kDvdMinusRwRo, unformatted,
         trackInformation(2000000, 500000, false), true, 2000000, 1500000, {0, 0, 0, 0}},
        {"sequential: readable, not writable", kDvdMinusRw, {}, trackInformation(2000000, 500000, true, 7), true,
         2000000, 7, {1, 0, 1, 0}},
        {"restricted overwrite, track unreadable: nothing set", kDvdMinusRwRo, {}, {}, false, 0, 0, {0, 0, 0, 0}},
        {"sequential, track unreadable: the format's flags stand", kDvdMinusRw, {}, {}, false, 0, 0, {1, 0, 1, 0}},
        {"capacities unreadable", kDvdMinusRwRo, capacityList(0, {}), trackInformation(10, 0, false), false, 0, 0,
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMedium(kFormattedRo, c.discType);
        if (!c.capacities.empty())
            answer(kReadFormatCapacities, c.capacities);
        if (c.track.empty())
            refuse(kReadTrackInformation);
        else
            answer(kReadTrackInformation, c.track);
        TrackState state;
        std::memset(static_cast<void*>(&state), 0xA5, sizeof state);  // every field written over
        EXPECT_EQ(ops().readTrackState(object, 1, &state), c.result);
        // The checks from here on also run for the failing cases: a false return still has to
        // leave start 0, block size 2048 and defined sizes, not the 0xA5 filling.
        EXPECT_EQ(state.start, 0);
        EXPECT_EQ(state.size, c.size);
        EXPECT_EQ(state.used, c.used);
        EXPECT_EQ(state.blockSize, 2048);
        EXPECT_EQ(Bytes(state.flags, state.flags + 3), Bytes(3, 0));
        EXPECT_EQ(Bytes(state.flags + 3, state.flags + 7), Bytes(c.flags3to6, c.flags3to6 + 4));
        bus.setReply(0, 0, kReadFormatCapacities, nullptr, -1);
        bus.setReply(0, 0, kReadTrackInformation, nullptr, -1);
        bus.clearFaults(0, 0);
    }
    // Track 2 has nothing to say, and asks nothing.
    bus.clearLog(0, 0);
    TrackState state;
    std::memset(static_cast<void*>(&state), 0xA5, sizeof state);  // every field written over
    // A track other than 1 succeeds with an empty state, so callers cannot use the return value to
    // find out whether the track exists.
    EXPECT_TRUE(ops().readTrackState(object, 2, &state));
    EXPECT_EQ(bus.logCount(0, 0), 0);
    EXPECT_EQ(state.size, 0);
    EXPECT_EQ(state.used, 0);
    EXPECT_EQ(state.blockSize, 2048);
    EXPECT_EQ(state.maxWriteSpeed, 0u);
}

// Checks the fallbacks of the page that openRaTrack sends. In byte 2, 0x40 is BUFE and 0x20 marks
// the link size as valid; in byte 3, 0x20 asks for fixed packets and 5 is the track mode. So 0x60
// 0x25 becomes 0x60 0x05 when packets turn variable and 0x40 0x05 when the link goes.
TEST_F(DvdMinusRwOverwrite, OverwritingPageGivesUpPacketFieldsOneRefusalAtATime)
{
    struct Case {
        std::uint32_t refusedTries;
        std::uint8_t byte2, byte3, linkSize;
        std::uint32_t packetSize;
        std::uint16_t pause;
    };
    // Fixed packets of 16 blocks with a link of 16, then variable packets, no link, the same
    // page once more, no pause; whatever the last try gives, the next writable address decides.
    const Case cases[] = {
        {0, 0x60, 0x25, 16, 16, 150}, {1, 0x60, 0x05, 16, 0, 150}, {2, 0x40, 0x05, 0, 0, 150},
        {3, 0x40, 0x05, 0, 0, 150},   {4, 0x40, 0x05, 0, 0, 0},    {5, 0x40, 0x05, 0, 0, 0},
    };
    // Each try of the page is two MODE SELECTs: the "ModeSelect" driver operation's two forms.
    constexpr std::uint32_t kSelectsPerTry = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedTries);
        useMedium(kFormattedRo + drivePage05());
        // One refused form is not a refused try, because the other form follows with the same
        // page. Two refused tries therefore take 2 * 2 = 4 refusals.
        if (c.refusedTries)
            fail(kModeSelect10, FaultKind::Refuse, 0, 0, 0, c.refusedTries * kSelectsPerTry);
        // Holds for five refused tries too: opening succeeds although no page was accepted, as
        // long as the next writable address can be read.
        EXPECT_TRUE(ops().openRaTrack(object, 1, 0, 0));
        const auto pages = pagesSent();
        // Refused selects are logged as well. Two refused tries give 2 * 2 + 1 = 5 pages, the last
        // one accepted by its first form. The driver stops after five tries, so five refusals give
        // 10 pages and not 11.
        ASSERT_EQ(pages.size(), std::min<std::size_t>(c.refusedTries * kSelectsPerTry + 1, 5 * kSelectsPerTry));
        const Bytes& page = pages.back();
        // From a cleared page: BUFE kept, test write and the multi-session field gone.
        EXPECT_EQ(page[2], c.byte2);
        EXPECT_EQ(page[3], c.byte3);
        EXPECT_EQ(page[4], 0x08);
        EXPECT_EQ(page[5], c.linkSize);
        EXPECT_EQ(std::uint32_t(page[10] << 24 | page[11] << 16 | page[12] << 8 | page[13]), c.packetSize);
        EXPECT_EQ(page[14] << 8 | page[15], c.pause);
        // The area's next writable address is asked for track 1.
        ASSERT_FALSE(cdbsOf(kReadTrackInformation).empty());
        // Byte 5 is the low byte of the track number in the READ TRACK INFORMATION command block.
        EXPECT_EQ(cdbsOf(kReadTrackInformation).back()[5], 1);
        bus.clearFaults(0, 0);
    }
}

TEST_F(DvdMinusRwOverwrite, OpenTrackKeepsThePageAndOpensTheTrack)
{
    useMedium(kFormattedRo + drivePage05());
    orbx::SessionTrackEntry entry{};
    entry.number = 1;
    entry.length = 100;
    rectest::FakeTrack track(nullptr, entry, 2048);
    WriteOptions options{};
    // Both start at values the call must replace, so that the checks for 0 and 4096 prove that the
    // outputs were written.
    std::uint32_t status = 7, nextWritable = 0xFFFF;
    // Set to 0 beforehand so that the 1 checked below can only come from opening the track.
    context()->firstWritePending = 0;
    answer(kReadTrackInformation, trackInformation(kDiscBlocks, 0, true, 4096));
    ASSERT_TRUE(ops().openTrack(object, &track, &options, false, &status, &nextWritable));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(nextWritable, 4096u);
    EXPECT_EQ(context()->firstWritePending, 1);
    EXPECT_EQ(context()->writeDataMode, 4);
    const auto pages = pagesSent();
    ASSERT_EQ(pages.size(), 1u);
    // Test write stays as the drive had it; the multi-session field is cleared.
    EXPECT_EQ(pages[0][2], 0x70);
    EXPECT_EQ(pages[0][3], 0x25);
    // Without write options the track is not opened.
    EXPECT_FALSE(ops().openTrack(object, &track, nullptr, false, &status, &nextWritable));
}

// Covers the three kinds of session close in the table: positions 5, 6 and 7 first ask for the
// disc information and skip the close on a complete last session, while 1 and 4 close without
// looking.
TEST_F(DvdMinusRwOverwrite, SessionCloseSkipsACompleteLastSession)
{
    struct Case {
        const char* name;
        int position;
        std::string medium;
        std::vector<Bytes> closes;
    };
    // Byte 1 is Immed and byte 2 is the close function, 2 for the session. The timed form clears
    // Immed, so the drive answers when the close is done.
    const Bytes immed = {0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0};
    const Bytes timed = {0x5B, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0};
    const std::string open = "Medium=DVD-RW\nStatus=appendable\nLastSession=open\nImmediatePolls=0\n";
    const Case cases[] = {
        {"default, complete", 7, kFormattedRo, {}},
        {"default, open", 7, open, {immed}},
        {"checked with Immed, complete", 5, kFormattedRo, {}},
        {"checked without Immed, open", 6, open, {timed}},
        {"always with Immed", 1, kFormattedRo, {immed}},
        {"always without Immed", 4, kFormattedRo, {timed}},
    };
    const OperationAlternatives& closes = *FindOperationAlternatives("CloseRASession");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMedium(c.medium);
        auto close = reinterpret_cast<decltype(MediaOpTable::closeRaSession)>(closes.entries[c.position]);
        EXPECT_TRUE(close(object, 0, recordingtest::recordPercent, nullptr));
        EXPECT_EQ(cdbsOf(kCloseTrackSession), c.closes);
        if (c.closes.empty()) {
            // A skipped close costs exactly one command, the query that found the session
            // complete, and still returns true.
            EXPECT_EQ(opcodes(), std::vector<int>{kReadDiscInformation});
        }
    }
    // A refused close fails the session close.
    useMedium(open);
    refuse(kCloseTrackSession);
    // The slot in the table is the checked close and position 1 the unchecked one; the refusal has
    // to fail both. An open last session is needed here, otherwise the checked close would succeed
    // without sending the command.
    EXPECT_FALSE(ops().closeRaSession(object, 0, nullptr, nullptr));
    EXPECT_FALSE(reinterpret_cast<decltype(MediaOpTable::closeRaSession)>(closes.entries[1])(object, 0, nullptr,
                                                                                             nullptr));
}

TEST_F(DvdMinusRwOverwrite, TrackCloseIsTheFlushOrTheFlushAndAClose)
{
    useMedium(kFormattedRo);
    EXPECT_TRUE(ops().closeRaTrack(object, 1));
    // 35h is SYNCHRONIZE CACHE(10). The default close of a track just flushes and leaves the track
    // open for further overwriting.
    EXPECT_FALSE(cdbsOf(0x35).empty());
    EXPECT_TRUE(cdbsOf(kCloseTrackSession).empty());

    const OperationAlternatives& closes = *FindOperationAlternatives("CloseRATrack");
    auto closeTrack = reinterpret_cast<decltype(MediaOpTable::closeRaTrack)>(closes.entries[1]);
    bus.clearLog(0, 0);
    EXPECT_TRUE(closeTrack(object, 1));
    // Function 1 closes a track, here without Immed, and byte 5 names track 1.
    EXPECT_EQ(cdbsOf(kCloseTrackSession), (std::vector<Bytes>{{0x5B, 0x00, 0x01, 0, 0, 1, 0, 0, 0, 0}}));
    // A refused close is reported, and the wait that follows decides.
    bus.clearLog(0, 0);
    messages.clear();
    refuse(kCloseTrackSession);
    // Unlike a refused session close, this one still returns true, so the reported error is the
    // sole trace of the refusal. The messages are cleared above so that an earlier report cannot
    // satisfy the check.
    EXPECT_TRUE(closeTrack(object, 1));
    EXPECT_TRUE(reportedScsiError());
}

TEST_F(DvdMinusRwOverwrite, CapabilitiesFollowTheDvdRwBitOfFeature2F)
{
    useMedium(kFormattedRo);
    RACaps caps;
    std::memset(static_cast<void*>(&caps), 0xA5, sizeof caps);  // every field written over
    ASSERT_TRUE(ops().getRaCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.read, caps.write, caps.verify, caps.writeAndVerify, caps.flushAfterWriteBeforeRead}),
              (Bytes{1, 1, 1, 0, 0}));
    // The Caps_ properties win over what the drive reports, in both directions: verify is switched
    // off and write-and-verify on.
    setProperty("Caps_WriteAndVerify", 1);
    setProperty("Caps_Verify", 0);
    setProperty("Caps_FlushAfterWriteBeforeRead", 1);
    ASSERT_TRUE(ops().getRaCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.read, caps.write, caps.verify, caps.writeAndVerify, caps.flushAfterWriteBeforeRead}),
              (Bytes{1, 1, 0, 1, 1}));

    // Feature 2Fh of a drive that writes DVD-R only.
    Bytes feature = {0, 0, 0, 12, 0, 0, 0, 0x13, 0x00, 0x2F, 0x01, 0x04, 0x40, 0, 0, 0};
    useMedium(kFormattedRo);
    answer(kGetConfiguration, feature);
    ASSERT_TRUE(ops().getRaCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.read, caps.write, caps.verify, caps.writeAndVerify}), (Bytes{1, 0, 0, 0}));
    WriterCaps writer{};
    ASSERT_TRUE(ops().getWriterCaps(object, &writer));
    EXPECT_EQ(writer.write, 0);
    EXPECT_EQ(writer.burnProof, 1);

    // With no feature 002Fh in the list even read is 0, although 001Fh, the DVD read feature, is
    // there: the result follows 2Fh alone.
    useMedium(kFormattedRo + "Features=0000,0001,0003,0010,001F\n");
    ASSERT_TRUE(ops().getRaCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.read, caps.write, caps.verify, caps.writeAndVerify}), (Bytes{0, 0, 0, 0}));
}

TEST_F(DvdMinusRwOverwrite, WriterCapsOfRestrictedOverwrite)
{
    useMedium(kFormattedRo);
    WriterCaps caps;
    std::memset(static_cast<void*>(&caps), 0xA5, sizeof caps);  // every field written over
    // Set after the fill because the call reads it as input; the 0xA5 pattern would ask for
    // something arbitrary.
    caps.queryFlags = 0;
    ASSERT_TRUE(ops().getWriterCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.write, caps.burnProof, caps.simulate, caps.dao, caps.tao, caps.taoMs, caps.daoMs,
                     caps.simulateDao, caps.quickErase, caps.randomWritable, caps.sao}),
              (Bytes{1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(caps.maxSpeedSetting, 0);

    // The kB/s key sets the speed; the disc-at-once key sets disc-at-once alone, and nothing
    // gives a following session or test write to disc-at-once.
    setProperty("Caps_WriteMaxSpeedKBS", 8);
    setProperty("Caps_WriteMaxSpeed", 2);
    // This one key turns on both tao and taoMs, which were 0 by default. The DAOMS and SimulateDAO
    // keys below are set to 1 and have no effect.
    setProperty("Caps_WriteTAO", 1);
    setProperty("Caps_WriteDAO", 0);
    setProperty("Caps_WriteDAOMS", 1);
    setProperty("Caps_SimulateDAO", 1);
    setProperty("Caps_QuickErase", 0);
    ASSERT_TRUE(ops().getWriterCaps(object, &caps));
    EXPECT_EQ(caps.maxSpeedSetting, 8);
    EXPECT_EQ(caps.maxSpeed, 8.0);
    EXPECT_EQ((Bytes{caps.dao, caps.tao, caps.taoMs, caps.daoMs, caps.simulateDao, caps.quickErase}),
              (Bytes{0, 1, 1, 0, 0, 0}));
}

// Pins which alternative each table uses for an operation. The tests above call alternatives by
// number and defaults through ops(), so a reordered list or a changed slot shows up here first. It
// needs no drive and so does not use the fixture.
TEST(DvdMinusRwOverwriteTables, SlotsStandAtTheirPositions)
{
    using namespace media_tables;
    MediaDriver record{};
    struct Case {
        const MediaOpTable* table;
        const char* operation;
        int position;
    };
    // The two tables share the random-access slots for formatting, opening, closing and
    // capabilities, but differ in EnumFormats and ReadTrackState, 1 against 5. That is why the
    // sequential table offers no grow and reports its tracks as not writable.
    const Case cases[] = {
        {&DvdMinusRwRoOps, "GetWriterCaps", 2},  {&DvdMinusRwRoOps, "BeginTAO", 3},
        {&DvdMinusRwRoOps, "OpenTrack", 3},      {&DvdMinusRwRoOps, "EnumFormats", 1},
        {&DvdMinusRwOps, "EnumFormats", 5},      {&DvdMinusRwRoOps, "FormatRATrack", 1},
        {&DvdMinusRwOps, "FormatRATrack", 1},    {&DvdMinusRwRoOps, "CloseRASession", 7},
        {&DvdMinusRwOps, "CloseRASession", 7},   {&DvdMinusRwRoOps, "OpenRATrack", 1},
        {&DvdMinusRwOps, "OpenRATrack", 1},      {&DvdMinusRwRoOps, "CloseRATrack", 4},
        {&DvdMinusRwOps, "CloseRATrack", 4},     {&DvdMinusRwRoOps, "GetRACaps", 1},
        {&DvdMinusRwOps, "GetRACaps", 1},        {&DvdMinusRwRoOps, "ReadTrackState", 1},
        {&DvdMinusRwOps, "ReadTrackState", 5},   {&DvdMinusRwOps, "BeginTAO", 2},
        {&DvdMinusRwOps, "OpenTrack", 2},        {&DvdMinusRwOps, "GetWriterCaps", 1},
        // The other recording slots of restricted overwrite are the DVD-R family's.
        {&DvdMinusRwRoOps, "SetWriteOptions", 6}, {&DvdMinusRwRoOps, "BeginSAO", 7},
        {&DvdMinusRwRoOps, "EndSAO", 16},        {&DvdMinusRwRoOps, "CloseTrack", 3},
        {&DvdMinusRwRoOps, "EndTAO", 15},        {&DvdMinusRwRoOps, "GetCapacity", 2},
        {&DvdMinusRwRoOps, "GetFirstWriteAddress", 1},
    };
    for (const Case& c : cases) {
        // The table under test is put in each place of the record, so the disc type passed to the
        // lookup does not matter and kCdRw serves for both tables. The cast drops const just
        // because the record holds plain pointers.
        for (MediaOpTable*& table : record.tables)
            table = const_cast<MediaOpTable*>(c.table);
        EXPECT_EQ(AlternativePosition(record, *FindOperationAlternatives(c.operation), kCdRw), c.position)
            << c.operation;
    }
}

} // namespace
