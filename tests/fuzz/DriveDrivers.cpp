// The readers of what a drive answers: GET CONFIGURATION and the feature cache, MODE SENSE
// pages, GET PERFORMANCE, READ TOC/PMA/ATIP, READ DISC and TRACK INFORMATION, READ CAPACITY,
// READ DISC STRUCTURE and the sense of a failed command. The mutated bytes are the virtual
// drive's answer to the command's opcode, so that they reach the readers through the whole
// transport, cut to each request's transfer length as a drive cuts them.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "tests/device/VirtualBus.h"

#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "device/DriverCommand.h"
#include "orbx/DriveExports.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/MmcSpeeds.h"
#include "device/SenseInfo.h"
#include "driver/DriveWait.h"
#include "driver/DriverContext.h"
#include "driver/TrayCaps.h"
#include "driver/WriteSpeedPerformance.h"
#include "orbx/ISessionTrackModel.h"
#include "trackmodel/SessionTrackModelFactories.h"
#include "tests/support/DrivePair.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace fuzz {

namespace {

// One virtual CD-R drive for the program; every input gets a fresh driver context over it,
// so that no cache of an earlier input answers for the drive.
struct Drive {
    // The bus is declared before the drive pair, so it is destroyed after it. ok turns true only
    // when the scenario has loaded and the attach has succeeded.
    devtest::VirtualBus bus;
    std::unique_ptr<orbxtest::DrivePair> drive;
    bool ok = false;

    Drive()
    {
        // One adapter with one target. Its address is 0, 0, which every setReply, setSense and
        // clearLog call of this file names.
        const std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
                                "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL RW\nMedium=CD-R\nImage=t0.img\n";
        if (!bus.load(ini)) return;
        drive = std::make_unique<orbxtest::DrivePair>();
        ok = drive->attach(0, 0, 0);
    }
};

Drive& drive()
{
    // Made at the first call and kept to the end of the program, so feeds change its replies but
    // must put them back.
    static Drive d;
    return d;
}

class Context {
public:
    Context()
    {
        // The context is first bound to the virtual drive and given its owner; the MMC writer
        // driver is bound last, to a context that already has both.
        drive().drive->bind(context_);
        context_.owner = manager();
        BindDriverContext(&context_, &kMmcWriterDriver);
    }
    DriverContext* get() { return &context_; }
    // The index goes to the array unchecked, so pass a disc type that the context has an object
    // for.
    MediaObject* media(int discType) { return context_.mediaObjects[discType]; }

private:
    DriverContext context_;
};

// The input answers the opcodes for the length of one feed; the command log is emptied, so
// that a long pass does not grow it.
class Answers {
public:
    Answers(std::initializer_list<int> opcodes, const Bytes& reply) : opcodes_(opcodes)
    {
        // Every opcode gets the same bytes. A feed with several opcodes so hands a reply shaped
        // for one command to the readers of the others.
        for (int opcode : opcodes_)
            drive().bus.setReply(0, 0, opcode, reply.data(), static_cast<int>(reply.size()));
    }
    ~Answers()
    {
        // A null reply of length -1 withdraws the input, so that the next feed does not meet the
        // answers of this one.
        for (int opcode : opcodes_) drive().bus.setReply(0, 0, opcode, nullptr, -1);
        drive().bus.clearLog(0, 0);
    }

private:
    std::vector<int> opcodes_;
};

// Owns the buffer that a command returns through &data. Use a fresh one for each call: a second
// call into the same one would overwrite the pointer and lose the first buffer. When a command
// fails, data may still be null and FreeReply is called with that.
struct Reply {
    std::uint8_t* data = nullptr;
    ~Reply() { FreeReply(data); }
};

// Big-endian, as SCSI fields are: 0x1234 is stored as 12 34. Higher bits of v are dropped, and b
// must already reach to at + 1.
void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v >> 8);
    b[at + 1] = std::uint8_t(v);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    // The high half goes first: 359000 is 0x00057A58 and becomes 00 05 7A 58.
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- GET CONFIGURATION --------------------------------------------------------------

Bytes feature(std::uint16_t code, std::uint8_t flags, Bytes data)
{
    // A four-byte descriptor header and then the data. The length has one byte, so data may have
    // at most 255. feature(0x002D, 0x09, {0x46, 0, 0xFF, 0xFF}) gives 00 2D 09 04 46 00 FF FF.
    Bytes f{std::uint8_t(code >> 8), std::uint8_t(code), flags, std::uint8_t(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

Bytes configurationReply(std::uint16_t currentProfile, std::initializer_list<Bytes> features)
{
    Bytes r(8);
    for (const Bytes& f : features) r.insert(r.end(), f.begin(), f.end());
    // Set after the features are in, since it depends on the total. The length does not count its
    // own four bytes, so a reply without features has 8 bytes and the length 4.
    put32(r, 0, std::uint32_t(r.size() - 4));
    put16(r, 6, currentProfile);
    return r;
}

std::vector<Bytes> configurationSeeds()
{
    const Bytes profiles = feature(0x0000, 0x03, {0x00, 0x0A, 0x00, 0, 0x00, 0x09, 0x01, 0, 0x00, 0x08, 0x00, 0});
    const Bytes core = feature(0x0001, 0x0B, {0, 0, 0, 2, 0x01, 0, 0, 0});
    const Bytes cdRead = feature(0x001E, 0x09, {0x03, 0, 0, 0});
    const Bytes tao = feature(0x002D, 0x09, {0x46, 0, 0xFF, 0xFF});
    const Bytes sao = feature(0x002E, 0x09, {0x7E, 0xFF, 0, 0});
    const Bytes dvdR = feature(0x002F, 0x05, {0x46, 0, 0x01, 0x00});
    const Bytes rwWrite = feature(0x0023, 0x01, {0, 0, 0, 0x01, 0x01, 0, 0, 0});
    // The replies differ in current profile and features. The last is a bare header, for the case
    // that a reader looks for a first feature and there is none.
    return {
        configurationReply(0x0009, {profiles, core, cdRead, tao, sao}),
        configurationReply(0x0011, {feature(0x0000, 0x03, {0x00, 0x11, 0x01, 0, 0x00, 0x10, 0x00, 0}), core, dvdR}),
        configurationReply(0x000A, {profiles, rwWrite, tao}),
        configurationReply(0x0000, {}),
    };
}

Outcome feedConfiguration(const Bytes& input)
{
    // Made before the context, so that a command sent while the driver is bound already gets the
    // input, and destroyed after it.
    Answers answers({0x46}, input);
    Context context;
    bool any = false;
    {
        // The block frees this reply before the next command runs.
        Reply r;
        any |= MMCGetConfiguration(context.get(), 0, 0, &r.data, 8, false, 0);
    }
    {
        Reply r;
        any |= MMCGetConfigurationEx(context.get(), 2, 0x2D, &r.data, 12, 0);
    }
    any |= LoadFeatureCache(context.get());
    // 0x107 and 0x121 are in none of the seeds, so the search for a feature also runs to the end
    // of the list without a match.
    for (int code : {0x00, 0x01, 0x1E, 0x23, 0x2D, 0x2E, 0x2F, 0x107, 0x121}) {
        Reply r;
        any |= MMCGetFeature(context.get(), code, &r.data, 8);
    }
    MMCHasProfile(context.get(), 0x0009);
    TrayCaps tray{};
    GetTrayCaps(context.get(), &tray);
    // Dropped before the disc type is detected, so that the detection does not start from the
    // features loaded above.
    DropCachedFeatures(context.get());
    orbx::CDInfoRecord record;
    DetectDiscType(context.get(), &record);
    // Freed whatever the detection returned; its result does not count towards the outcome.
    orbx::freeCDInfoRecord(record);
    return any ? Outcome::Success : Outcome::Clean;
}

// ---- MODE SENSE(10) -----------------------------------------------------------------

Bytes modeData(std::initializer_list<Bytes> pages, std::uint16_t blockDescriptorLength = 0)
{
    // The 8-byte header and then the block descriptors, left as zeros. With a descriptor length of
    // 8 the first page starts at byte 16, so a reader that assumes 8 misses it.
    Bytes r(8 + blockDescriptorLength);
    put16(r, 6, blockDescriptorLength);
    for (const Bytes& p : pages) r.insert(r.end(), p.begin(), p.end());
    // The length leaves out its own two bytes: a page of 0x1C bytes takes 30 with its header, the
    // reply is 38 long and this field is 36.
    put16(r, 0, std::uint32_t(r.size() - 2));
    return r;
}

Bytes page(std::uint8_t code, std::size_t length)
{
    Bytes p(2 + length);
    p[0] = code;
    p[1] = std::uint8_t(length);
    // Bytes that differ from each other, so that fields are not all zero: byte 2 is 14, byte 3 is
    // 21, and from byte 37 on the value wraps, 259 becoming 3.
    for (std::size_t i = 2; i < p.size(); ++i) p[i] = std::uint8_t(i * 7);
    return p;
}

std::vector<Bytes> modeSenseSeeds()
{
    // 0x6A is page 0x2A with the subpage bit 0x40: the header then has four bytes and a two-byte
    // length, here 4. A finder must step 8 bytes to reach the plain page 0x2A behind it in the
    // last seed; read as a short header it would step only 3.
    Bytes subpaged{0x6A, 0x01, 0x00, 0x04, 1, 2, 3, 4};
    return {
        modeData({page(0x2A, 0x1C)}),
        modeData({page(0x05, 0x32)}),
        modeData({page(0x01, 0x0A), page(0x05, 0x32), page(0x2A, 0x14)}, 8),
        modeData({subpaged, page(0x2A, 0x1C)}),
    };
}

Outcome feedModeSense(const Bytes& input)
{
    // The page finders straight over the bytes, which end right before the guard page.
    static GuardedBytes guarded;
    const std::uint8_t* data = nullptr;
    if (!guarded.place(input, data)) return Outcome::Clean;
    Context context;
    bool any = false;
    // No seed has page 0x2B, so that search has to end at the end of the data.
    for (int code : {0x05, 0x2A, 0x2B}) {
        const std::uint8_t* found = nullptr;
        std::uint32_t size = 0;
        any |= FindModePage(context.get(), data, std::uint32_t(input.size()), code, 0, &found, &size);
    }
    // This finder takes a pointer to mutable bytes, so it gets a copy and the input stays as it
    // was for the drive's answer below.
    Bytes copy = input;
    FindModePageNoPS(context.get(), 0x05, 0, copy.data(), std::uint32_t(copy.size()), 0);

    // From here on the same bytes come through the transport, in answer to MODE SENSE(10), and the
    // readers work on what the transfer length let through.
    Answers answers({0x5A}, input);
    for (int code : {0x05, 0x2A}) {
        Reply r;
        std::uint32_t length = 0;
        any |= MMCModeSense10(context.get(), code, -1, -1, &r.data, &length);
    }
    {
        Reply r;
        std::uint32_t length = 0;
        any |= MMCModeSense10Once(context.get(), 0x2A, -1, 0, &r.data, &length);
    }
    // The three getters share one signature. Only the write parameters page goes on to
    // ClearWriteParametersPage, and only after its getter succeeded, since the call works on the
    // returned buffer.
    for (bool (*get)(DriverContext*, std::uint8_t**) : {GetCapabilitiesPage, GetModePage2AShort, GetWriteParametersPage}) {
        Reply r;
        if (get(context.get(), &r.data)) {
            any = true;
            if (get == GetWriteParametersPage) ClearWriteParametersPage(r.data);
        }
    }
    {
        Reply r;  // a copy of the context's page, the caller's to free
        GetCachedCapabilitiesPage(context.get(), &r.data);
    }
    return any ? Outcome::Success : Outcome::Clean;
}

// ---- GET PERFORMANCE ----------------------------------------------------------------

Bytes performanceReply(std::uint8_t flags, std::initializer_list<std::array<std::uint32_t, 4>> descriptors)
{
    Bytes r(8);
    r[4] = flags;
    for (const auto& d : descriptors) {
        Bytes b(16);
        // Each descriptor is four big-endian words, 16 bytes. Two of them make a reply of 40
        // bytes, whose length field is 36 because it does not count itself.
        for (int i = 0; i < 4; ++i) put32(b, 4 * i, d[i]);
        r.insert(r.end(), b.begin(), b.end());
    }
    put32(r, 0, std::uint32_t(r.size() - 4));
    return r;
}

std::vector<Bytes> performanceSeeds()
{
    return {
        // nominal performance: start LBA, start kB/s, end LBA, end kB/s
        performanceReply(0x00, {{0, 1764, 359999, 7056}}),
        performanceReply(0x02, {{0, 1764, 100000, 5000}, {100000, 5000, 359999, 8467}}),
        // write speed descriptors: flags, end LBA, read kB/s, write kB/s
        performanceReply(0x00, {{0x02000000, 359999, 7056, 7056}, {0x04000000, 359999, 7056, 3528},
                                {0x00000000, 359999, 7056, 1764}}),
    };
}

Outcome feedPerformance(const Bytes& input)
{
    Answers answers({0xAC}, input);
    Context context;
    bool any = false;
    // Both types get the same input, so nominal descriptors are also read as write speed
    // descriptors and the other way round.
    for (int type : {0, 3}) {
        Reply r;
        // Set again for each type, because the call takes its address and may change it.
        int count = 20;
        any |= MMCGetPerformance(context.get(), 0, type, 0, 16, &count, &r.data);
    }
    any |= MMCGetMaxReadPerformance(context.get()) != 0;
    any |= MMCGetMaxWritePerformance(context.get()) != 0;
    GetMaxSpeedFactor(context.get(), 1);
    {
        Reply r;
        int count = 60;
        any |= QueryWriteSpeedPerformance(context.media(1), &r.data, &count);
    }
    std::uint8_t descriptor[kStreamingDescriptorBytes];
    // The wanted speeds are zero, a write speed the last seed has exactly, and one above every
    // speed in the seeds. 359999 is the end address of the seeds' last descriptors.
    for (std::uint32_t wanted : {0u, 3528u, 300000u})
        any |= PickWritePerformance(context.media(1), wanted, 359999, descriptor);
    return any ? Outcome::Success : Outcome::Clean;
}

// ---- READ TOC/PMA/ATIP --------------------------------------------------------------

std::vector<Bytes> tocSeeds()
{
    // format 0: two data tracks and the lead-out
    Bytes toc{0, 0, 1, 2, 0, 0x14, 1, 0, 0, 0, 0, 0, 0, 0x14, 2, 0, 0, 0, 0, 100, 0, 0x14, 0xAA, 0, 0, 0, 1, 44};
    // The length does not count its own two bytes: the 28 bytes here give 26. The lead-out entry's
    // address is 1 * 256 + 44, block 300.
    put16(toc, 0, std::uint32_t(toc.size() - 2));
    // format 2: A0, A1, A2 and two tracks of one session
    Bytes full{0, 0, 1, 1};
    for (std::uint8_t point : {0xA0, 0xA1, 0xA2, 0x01, 0x02}) {
        // Entries of this format have 11 bytes, not 8, so the reply is 4 + 5 * 11 = 59 bytes long.
        // Point 0xA2, the lead-out, is put at minute 20 and the others at minute 1.
        Bytes d{1, 0x14, 0, point, 0, 0, 0, 0, std::uint8_t(point == 0xA2 ? 20 : 1), 2, 0};
        full.insert(full.end(), d.begin(), d.end());
    }
    put16(full, 0, std::uint32_t(full.size() - 2));
    // CD-TEXT: three packs
    Bytes text{0, 0, 0, 0};
    for (std::uint8_t type : {0x80, 0x81, 0x8F}) {
        Bytes p(18);
        p[0] = type;
        // The pack's sequence number. The four header bytes do not disturb the division: sizes 4,
        // 22 and 40 give 0, 1 and 2.
        p[2] = std::uint8_t(text.size() / 18);
        for (int i = 4; i < 16; ++i) p[i] = std::uint8_t('A' + i);
        text.insert(text.end(), p.begin(), p.end());
    }
    put16(text, 0, std::uint32_t(text.size() - 2));
    // format 1: one session, first track 1
    Bytes session{0, 10, 1, 1, 0, 0x14, 1, 0, 0, 0, 0, 0};
    return {toc, full, text, session};
}

Outcome feedToc(const Bytes& input)
{
    Answers answers({0x43}, input);
    Context context;
    bool any = false;
    // All four readers use the one opcode, so each also meets replies in the formats of the
    // others, which differ in entry size.
    for (auto read : {MMCReadToc, MMCReadFullToc, MMCReadPma, MMCReadCDText}) {
        Reply r;
        int count = 0;
        if (read(context.get(), &r.data, &count)) {
            any = true;
            // The entries start after the 4-byte header and have 8 bytes each. The addresses are
            // one before the disc, its start, one inside the seed's tracks and one far behind its
            // lead-out at 300.
            if (read == MMCReadToc && count > 0)
                for (int lba : {-1, 0, 150, 1 << 30}) FindTocEntryForLba(r.data + 4, std::uint32_t(count) * 8, lba);
        }
    }
    Reply r;
    any |= MMCReadSessionInfo(context.get(), &r.data);
    return any ? Outcome::Success : Outcome::Clean;
}

// ---- READ DISC INFORMATION, READ TRACK INFORMATION, READ CAPACITY --------------------

std::vector<Bytes> discInformationSeeds()
{
    // an appendable CD-R of one session, last track 2
    Bytes disc{0, 32, 0x0E, 1, 1, 1, 2, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // track 2 of session 1, 40 bytes, next writable address given
    Bytes track(40);
    // The reply has 40 bytes, and the length leaves out its own two.
    put16(track, 0, 38);
    track[2] = 2;
    track[3] = 1;
    track[5] = 0x04;
    track[6] = 0x41;
    track[7] = 0x01;
    // Start address and next writable address are both 1000, as for an empty track, and the size
    // of 359000 follows at byte 24.
    put32(track, 8, 1000);
    put32(track, 12, 1000);
    put32(track, 24, 359000);
    // The last block is 0x00057E3F, 359999, and the block size 0x800, 2048.
    Bytes capacity{0, 0x05, 0x7E, 0x3F, 0, 0, 0x08, 0};
    return {disc, track, capacity};
}

Outcome feedDiscInformation(const Bytes& input)
{
    // One input answers all three commands, so the disc information reader also meets track and
    // capacity replies, and the other readers likewise.
    Answers answers({0x51, 0x52, 0x25}, input);
    Context context;
    bool any = false;
    for (bool clear : {false, true}) {
        Reply r;
        any |= MMCReadDiscInformation(context.get(), &r.data, clear, false);
    }
    // These readers fill the caller's buffer of 40 bytes, so there is no reply to free here.
    std::uint8_t track[40];
    any |= MMCReadTrackInformation(context.get(), 1, 1, track);
    any |= MMCReadTrackInformationEx(context.get(), 0, 0, track);
    std::uint32_t last = 0;
    any |= MMCReadCapacity(context.get(), &last);
    return any ? Outcome::Success : Outcome::Clean;
}

// ---- READ DISC STRUCTURE ------------------------------------------------------------

std::vector<Bytes> discStructureSeeds()
{
    // DVD physical format information: DVD-R, one layer
    Bytes physical(4 + 2048);
    // 2052 bytes in all, and the length field leaves out its own two.
    put16(physical, 0, 2050);
    physical[4] = 0x25;
    physical[5] = 0x0F;
    physical[6] = 0x01;
    put32(physical, 8, 0x30000);
    put32(physical, 12, 0x26053F);
    // BD disc information: one unit
    Bytes bd(4 + 112);
    put16(bd, 0, 114);
    bd[4] = 'D';
    bd[5] = 'I';
    bd[6] = 1;
    bd[12] = 'B';
    bd[13] = 'D';
    bd[14] = 'R';
    // The third seed is only the four-byte header, whose length of 2 says that no structure
    // follows.
    return {physical, bd, {0, 2, 0, 0}};
}

Outcome feedDiscStructure(const Bytes& input)
{
    Answers answers({0xAD}, input);
    Context context;
    bool any = false;
    {
        Reply r;
        // At least the header and the book type, which is read from the reply.
        if (MMCReadDVDStructure(context.get(), 0, 0, 0, 0, &r.data, 5, 0)) {
            any = true;
            // The book type is the high half of the byte: 0x25 in the seed gives 2.
            DvdBookTypeToDiscType(r.data[4] >> 4);
        }
    }
    {
        Reply r;
        any |= MMCReadDiscStructure(context.get(), 1, 0, 0, 0, 0, &r.data, 8, 0);
    }
    {
        Reply r;
        any |= MMCReadBDDiscInformation(context.get(), &r.data, 0);
    }
    {
        Reply r;
        // 116 is the whole of the second seed, its 4 header bytes and 112 of disc information.
        any |= MMCReadBDStructure(context.get(), &r.data, 116);
    }
    orbx::CDInfoRecord record;
    DetectDVDMediaType(context.get(), &record);
    orbx::freeCDInfoRecord(record);
    return any ? Outcome::Success : Outcome::Clean;
}

// ---- the sense of a failed command --------------------------------------------------

std::vector<Bytes> commandSenseSeeds()
{
    return {
        {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x01, 0, 0, 0, 0},
        {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00, 0, 0xC0, 0x00, 0x02},
        {0xF1, 0, 0x03, 0, 0x01, 0x02, 0x03, 10, 0, 0, 0, 0, 0x11, 0x05, 0, 0, 0, 0},
        {0x72, 0x06, 0x29, 0x00, 0, 0, 0, 8, 0x02, 0x06, 0, 0, 0x80, 0x12, 0x34, 0},
    };
}

// The module takes 1 to 32 sense bytes: longer inputs are cut, as a drive's sense buffer is.
Outcome feedCommandSense(const Bytes& input)
{
    if (input.empty()) return Outcome::Clean;
    const int length = static_cast<int>(std::min<std::size_t>(input.size(), 32));
    // READ CAPACITY is made to fail with the input as its sense; the calls after it then read the
    // sense through the context.
    drive().bus.setSense(0, 0, 0x25, input.data(), length);
    Context context;
    std::uint32_t last = 0;
    const bool read = MMCReadCapacity(context.get(), &last);
    SenseInfo info{};
    GetSenseInfo(context.get(), &info);
    GetSenseKey(context.get());
    // There may be no sense data, so the pointer is checked before the progress is read from it.
    if (const std::uint8_t* sense = GetSenseData(context.get())) GetSenseProgress(sense, 32);
    if (orbx::IString* text = ORBX_SCSISenseToString(info.key, info.asc, info.ascq)) text->Release();
    // No Answers object is used here, so the sense is withdrawn and the log emptied by hand;
    // otherwise later feeds would still see READ CAPACITY fail.
    drive().bus.setSense(0, 0, 0x25, nullptr, -1);
    drive().bus.clearLog(0, 0);
    // The other way round than in the other feeds: a command that succeeds means the bytes did not
    // count as an error, while a failed one has had its sense read.
    return read ? Outcome::Clean : Outcome::Success;
}

// ---- the CD model of a disc's disc and track information ----------------------------

// The disc information (34 bytes), then the track information replies (34 bytes each), as
// the disc description holds them after the drive gave them.
std::vector<Bytes> cdModelSeeds()
{
    auto track = [](std::uint8_t number, std::uint8_t session, std::uint8_t control, std::uint8_t mode,
                    std::uint32_t start, std::uint32_t size) {
        Bytes t(34);
        // Byte 1 is the low half of the length, 34 bytes without the field's own two.
        t[1] = 32;
        t[2] = number;
        t[3] = session;
        t[5] = control;
        t[6] = mode;
        put32(t, 8, start);
        put32(t, 24, size);
        return t;
    };
    Bytes closed(34), open(34);
    closed[1] = open[1] = 32;
    closed[2] = 0x0E;  // complete, last session complete
    closed[4] = 1;
    closed[6] = 2;
    open[2] = 0x01;  // appendable
    open[4] = 2;
    open[6] = 3;
    // The first seed is 34 + 2 * 34 = 102 bytes. In the last one the disc information names track
    // 2 as the last, but only one track's information follows, so the model has to cope with the
    // difference.
    return {
        cat({closed, track(1, 1, 0x04, 0x01, 0, 10000), track(2, 1, 0x00, 0x0F, 10150, 5000)}),
        cat({open, track(1, 1, 0x04, 0x01, 0, 10000), track(2, 2, 0x04, 0x02, 21400, 5000),
             track(3, 3, 0x07, 0x41, 33000, 300000)}),
        cat({closed, track(1, 1, 0x00, 0x0F, 300, 2000)}),
    };
}

Outcome feedCdModel(const Bytes& input)
{
    // The copy below takes a whole disc information from the input, so shorter ones are turned
    // away first.
    if (input.size() < orbx::kDiscInformationSize) return Outcome::Clean;
    bool any = false;
    // The same bytes are tried as each disc type, and one that yields a model is enough for
    // Success.
    for (std::int32_t discType : {0, 1, 2}) {
        orbx::CDInfoRecord record;
        record.discInformation = new std::uint8_t[orbx::kDiscInformationSize];
        std::memcpy(record.discInformation, input.data(), orbx::kDiscInformationSize);
        // Whole track replies only: 102 bytes give 2, and so do 110, whose last 8 bytes are then
        // not copied.
        record.trackCount = std::uint32_t((input.size() - orbx::kDiscInformationSize) / orbx::kTrackInformationSize);
        if (record.trackCount) {
            record.trackInformation = new std::uint8_t[record.trackCount * orbx::kTrackInformationSize];
            std::memcpy(record.trackInformation, input.data() + orbx::kDiscInformationSize,
                        record.trackCount * orbx::kTrackInformationSize);
            // Two bytes near the end of the input also serve as the capacity, 0 to 65535, so that
            // mutation can vary it against the track sizes. At least one track is present here, so
            // the indexes cannot fall below zero.
            record.capacity = std::uint32_t(input[input.size() - 18] << 8 | input[input.size() - 17]);
        }
        record.capacity64 = record.capacity;
        record.discTypeIndex = discType;
        orbx::Ref<orbx::ICDInfo> info = orbx::Ref<orbx::ICDInfo>::adopt(new orbx::CCDInfo_Impl(record));
        orbx::Ref<orbx::ISessionTrackModel> model =
            orbx::Ref<orbx::ISessionTrackModel>::adopt(orbx::CreateDiscSessionTrackModel(info.get()));
        if (!model) continue;
        any = true;
        for (std::int32_t t = 0, n = model->GetTrackCount(); t < n; ++t) model->GetTrackStart(t);
        model->GetSessionCount();
        model->GetTotalSize();
        model->GetCapacity();
        model->GetRemainingCapacity();
        // A track is appended only when a session could be; a negative result means there is none
        // to put it in.
        if (model->AppendSession() >= 0) model->AppendTrack(1000, 1, -1, -1);
    }
    return any ? Outcome::Success : Outcome::Clean;
}

} // namespace

const Driver kCdModelDriver{"cd-model", cdModelSeeds, feedCdModel};
const Driver kMmcConfigurationDriver{"mmc-configuration", configurationSeeds, feedConfiguration};
const Driver kMmcModeSenseDriver{"mmc-mode-sense", modeSenseSeeds, feedModeSense};
const Driver kMmcPerformanceDriver{"mmc-performance", performanceSeeds, feedPerformance};
const Driver kMmcTocDriver{"mmc-toc", tocSeeds, feedToc};
const Driver kMmcDiscInformationDriver{"mmc-disc-information", discInformationSeeds, feedDiscInformation};
const Driver kMmcDiscStructureDriver{"mmc-disc-structure", discStructureSeeds, feedDiscStructure};
const Driver kMmcCommandSenseDriver{"mmc-command-sense", commandSenseSeeds, feedCommandSense};

} // namespace fuzz
