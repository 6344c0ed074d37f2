// The CD project file over virtual CD-R drives: built from the sessions planned on a disc,
// saved, loaded and planned again on a blank disc, and damaged files refused.
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/ISession.h"
#include "driver/DriverOpen.h"
#include "driver/SessionLayout.h"
#include "project/CDProjectFile.h"
#include "orbx/ICDProject.h"
#include "orbx/IReadStream.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orbx::Ref;
using Bytes = std::vector<std::uint8_t>;

constexpr char kBlankCdR[] = "Medium=CD-R\n";
constexpr char kAppendableCdR[] = "Medium=CD-R\nStatus=appendable\nTracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=500\n";

struct Entry {
    std::int32_t mode, pregap, start, length, format, control, number;
};

orbx::SessionLayoutPtr record(std::int32_t readMode, std::initializer_list<Entry> entries)
{
    orbx::SessionLayoutPtr r = orbx::MakeDefaultLayout(std::uint32_t(entries.size()));
    r->readMode = readMode;
    r->blockSize = readMode == 4 ? 2048 : 2352;
    std::uint32_t i = 0;
    for (const Entry& e : entries)
        r->track(i++) = {e.mode, e.pregap, e.start, e.length, e.format, e.control, e.number};
    return r;
}

Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = std::uint8_t(i * 7 + seed + i / 2048);
    return b;
}

Bytes readAll(orbx::IReadStream* s)
{
    Bytes b(std::size_t(s->GetSize()));
    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(b.empty() || s->ReadExact(b.data(), std::uint32_t(b.size())));
    return b;
}

std::uint32_t u32At(const Bytes& b, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint64_t u64At(const Bytes& b, std::size_t at)
{
    std::uint64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

class CDProjectOnDrive : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        project.reset();
        discs.clear();
        if (drive)
            drive->Release();
        devtest::MmcDriveTest::TearDown();
    }
    void open(const std::string& target)
    {
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL RW\nImage=t0.img\n" +
                             target));
        orbx::IProperties* properties = ORBX_CreateProperties();
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcWriterDriver, 0, 0, manager, properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        project = Ref<orbx::ICDProject>::adopt(manager->CreateCDProject());
        ASSERT_TRUE(project);
    }
    orbx::ICDR* disc()
    {
        std::int32_t error = -1;
        discs.push_back(Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error)));
        EXPECT_EQ(error, 0);
        return discs.back().get();
    }
    // One planned session of two mode-1 tracks, the second right behind the first.
    orbx::ICDR* discWithOneSession()
    {
        orbx::ICDR* d = disc();
        Ref<orbx::ISession> s = Ref<orbx::ISession>::adopt(d->CreateSession());
        EXPECT_TRUE(s);
        auto layout = record(4, {{1, 150, 0, 300, 8, 4, 1}, {1, 0, 300, 400, 8, 4, 2}});
        data = pattern(850 * 2048, 3);
        Ref<orbx::IReadStream> bytes = memory(data);
        EXPECT_TRUE(s && s->SetContent(bytes.get(), layout.get()));
        return d;
    }
    Ref<orbx::IReadStream> memory(const Bytes& b)
    {
        return Ref<orbx::IReadStream>::adopt(manager->CreateBufferReadStream(b.data(), std::uint32_t(b.size()), nullptr));
    }
    // The data of a disc's session as the disc gives them in the layout's read mode.
    static Bytes sessionData(orbx::ICDR* d, std::int32_t index)
    {
        Ref<orbx::ISession> s = Ref<orbx::ISession>::adopt(d->GetSession(index));
        Ref<orbx::IReadStream> r = Ref<orbx::IReadStream>::adopt(s->CreateReadStream(s->GetLayout()->readMode));
        return r ? readAll(r.get()) : Bytes();
    }

    orbx::ICDWriter* drive = nullptr;
    std::vector<Ref<orbx::ICDR>> discs;
    Ref<orbx::ICDProject> project;
    Bytes data;
};

TEST_F(CDProjectOnDrive, TheStreamHoldsHeaderTablesAndTheSessionsData)
{
    open(kBlankCdR);
    orbx::ICDR* d = discWithOneSession();
    EXPECT_EQ(project->GetTypeCode(), 15);
    ASSERT_TRUE(project->BuildFromDisc(d));
    Ref<orbx::IReadStream> stream = Ref<orbx::IReadStream>::adopt(project->GetStream());
    ASSERT_TRUE(stream);
    const Bytes file = readAll(stream.get());
    const Bytes expected = sessionData(d, 0);
    ASSERT_EQ(file.size(), 156 + expected.size());

    EXPECT_EQ(std::memcmp(file.data(), "ORBXProjectFile", 16), 0) << "the magic with its zero byte";
    EXPECT_EQ(u32At(file, 16), 156u);
    EXPECT_EQ(u64At(file, 20), 56u);
    EXPECT_EQ(u64At(file, 28), 92u);
    EXPECT_EQ(u32At(file, 44), 0u) << "a recordable disc being planned is not complete";
    EXPECT_EQ(u32At(file, 48), 1u);
    EXPECT_EQ(u32At(file, 52), 2u);
    // The session record.
    EXPECT_EQ(u32At(file, 56), 36u);
    EXPECT_EQ(u64At(file, 60), expected.size());
    EXPECT_EQ(u64At(file, 68), 156u);
    EXPECT_EQ(u32At(file, 76), 4u) << "read mode";
    EXPECT_EQ(u32At(file, 88), 2u) << "track count";
    // The track records: control at 20, sector format at 24.
    for (std::size_t t = 0; t < 2; ++t) {
        const std::size_t at = 92 + 32 * t;
        SCOPED_TRACE(t);
        EXPECT_EQ(u32At(file, at), 32u);
        EXPECT_EQ(u32At(file, at + 4), 1u);
        EXPECT_EQ(u32At(file, at + 20), 4u);
        EXPECT_EQ(u32At(file, at + 24), 8u);
        EXPECT_EQ(u32At(file, at + 28), t + 1);
    }
    EXPECT_EQ(std::int32_t(u32At(file, 92 + 32 + 12)), 300) << "the second track's start";
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 156));
}

TEST_F(CDProjectOnDrive, TheStreamOutlivesARebuildAndTheObject)
{
    open(kBlankCdR);
    orbx::ICDR* d = discWithOneSession();
    ASSERT_TRUE(project->BuildFromDisc(d));
    Ref<orbx::IReadStream> first = Ref<orbx::IReadStream>::adopt(project->GetStream());
    const Bytes before = readAll(first.get());
    ASSERT_TRUE(project->BuildFromDisc(disc()));  // a disc with nothing planned
    Ref<orbx::IReadStream> empty = Ref<orbx::IReadStream>::adopt(project->GetStream());
    EXPECT_EQ(empty->GetSize(), 56u);
    project.reset();
    EXPECT_EQ(readAll(first.get()), before);
}

TEST_F(CDProjectOnDrive, ASavedFileLoadsAndPlansTheSameSessionsOnABlankDisc)
{
    open(kBlankCdR);
    orbx::ICDR* d = discWithOneSession();
    ASSERT_TRUE(project->BuildFromDisc(d));
    devtest::TempFolder folder;
    const std::string path = folder.file("p.bin");
    Ref<orbx::IString> name = Ref<orbx::IString>::adopt(manager->CreateString(path.c_str(), -1));
    ASSERT_TRUE(project->SaveToFile(name.get()));

    Ref<orbx::ICDProject> loaded = Ref<orbx::ICDProject>::adopt(manager->CreateCDProject());
    ASSERT_TRUE(loaded->LoadFromFile(name.get()));
    EXPECT_FALSE(loaded->IsDiscChanged()) << "no disc is remembered";
    EXPECT_TRUE(loaded->LockTray(true));

    orbx::ICDR* target = disc();
    ASSERT_TRUE(loaded->ApplyToDisc(target));
    ASSERT_EQ(target->GetSessionCount(), 1);
    Ref<orbx::ISession> was = Ref<orbx::ISession>::adopt(d->GetSession(0));
    Ref<orbx::ISession> now = Ref<orbx::ISession>::adopt(target->GetSession(0));
    const orbx::SessionLayout* a = was->GetLayout();
    const orbx::SessionLayout* b = now->GetLayout();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->readMode, a->readMode);
    ASSERT_EQ(b->trackCount, a->trackCount);
    for (std::int32_t t = 0; t < a->trackCount; ++t) {
        SCOPED_TRACE(t);
        const orbx::SessionTrackEntry &x = a->track(std::uint32_t(t)), &y = b->track(std::uint32_t(t));
        EXPECT_EQ(std::vector<std::int32_t>({y.trackMode, y.pregap, y.start, y.length, y.sectorFormat, y.control, y.number}),
                  std::vector<std::int32_t>({x.trackMode, x.pregap, x.start, x.length, x.sectorFormat, x.control, x.number}));
    }
    EXPECT_EQ(sessionData(target, 0), sessionData(d, 0));

    // Applied again, the sessions planned before are replaced, not added to.
    ASSERT_TRUE(loaded->ApplyToDisc(target));
    EXPECT_EQ(target->GetSessionCount(), 1);
    // The planned sessions read the file: they go before it does.
    now.reset();
    discs.clear();
    loaded.reset();
}

TEST_F(CDProjectOnDrive, ADiscThatIsNotBlankIsRefusedAfterItsPlannedSessionsGo)
{
    open(kAppendableCdR);
    orbx::ICDR* d = disc();
    const std::int32_t recorded = d->GetSessionCount();
    ASSERT_TRUE(project->BuildFromDisc(d));  // the recorded session is taken as it is
    Ref<orbx::ISession> planned = Ref<orbx::ISession>::adopt(d->CreateSession());
    ASSERT_TRUE(planned);
    ASSERT_EQ(d->GetSessionCount(), recorded + 1);
    EXPECT_FALSE(project->ApplyToDisc(d));
    EXPECT_EQ(d->GetSessionCount(), recorded) << "the planned session was removed first";
}

TEST_F(CDProjectOnDrive, NothingBuiltOrLoadedIsRefused)
{
    open(kBlankCdR);
    EXPECT_FALSE(project->ApplyToDisc(disc()));
    EXPECT_EQ(project->GetStream(), nullptr);
    devtest::TempFolder folder;
    Ref<orbx::IString> name = Ref<orbx::IString>::adopt(manager->CreateString(folder.file("none.bin").c_str(), -1));
    EXPECT_FALSE(project->SaveToFile(name.get()));
    EXPECT_FALSE(project->LoadFromFile(name.get())) << "no such file";
    EXPECT_FALSE(project->IsDiscChanged());
    EXPECT_TRUE(project->LockTray(false));
}

TEST_F(CDProjectOnDrive, ABuiltProjectLocksTheTrayOfItsDisc)
{
    open(kBlankCdR);
    ASSERT_TRUE(project->BuildFromDisc(disc()));
    const int before = bus.logCount();
    EXPECT_TRUE(project->LockTray(true));
    bool prevented = false;
    for (int i = before; i < bus.logCount(); ++i) {
        const devtest::LogEntry e = bus.logEntry(i);
        prevented |= e.opcode == 0x1E && (e.cdb[4] & 1);  // PREVENT ALLOW MEDIUM REMOVAL, prevent
    }
    EXPECT_TRUE(prevented);
    EXPECT_TRUE(project->LockTray(false));
    EXPECT_FALSE(project->IsDiscChanged()) << "the same medium is still in the drive";
}

// Damaged files, each a small fixture made from a well-formed file of one session of two
// tracks of 300 blocks.
struct Damage {
    const char* what;
    void (*apply)(Bytes& file);
};

constexpr std::uint32_t kDataBytes = 750 * 2048;

void put32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void put64(Bytes& b, std::size_t at, std::uint64_t v) { std::memcpy(b.data() + at, &v, 8); }

Bytes wellFormed()
{
    orbx::CDProjectImage image;
    image.sessions.push_back({36, kDataBytes, 156, 4, 0, 0, 2});
    image.tracks.push_back({32, 1, 150, 0, 300, 4, 8, 1});
    image.tracks.push_back({32, 1, 0, 300, 300, 4, 8, 2});
    image.fillHeader(false);
    Bytes file = image.bytes();
    const Bytes data = pattern(kDataBytes, 9);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

const Damage kDamages[] = {
    {"a size of 55", [](Bytes& f) { put32(f, 16, 55); }},
    {"a size past the stream's end", [](Bytes& f) { put32(f, 16, std::uint32_t(f.size()) + 1); }},
    {"a track table past the size", [](Bytes& f) { put64(f, 28, 100); }},
    {"a track table offset above 32 bits", [](Bytes& f) { put64(f, 28, 92 + (1ull << 32)); }},
    {"a session table past the size", [](Bytes& f) { put32(f, 48, 3); }},
    {"a session record size of 35", [](Bytes& f) { put32(f, 56, 35); }},
    {"a track record size of 36", [](Bytes& f) { put32(f, 92 + 32, 36); }},
    {"track counts above the header's count", [](Bytes& f) { put32(f, 88, 3); }},
    {"session data past the stream", [](Bytes& f) { put64(f, 60, kDataBytes + 1); }},
    {"session data offset past the stream", [](Bytes& f) { put64(f, 68, ~0ull - 10); }},
};

class DamagedProjectFile : public CDProjectOnDrive, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedProjectFile, IsRefusedAndTheObjectKeepsItsContents)
{
    open(kBlankCdR);
    const Bytes good = wellFormed();
    Ref<orbx::IReadStream> kept = memory(good);
    ASSERT_TRUE(project->LoadFromStream(kept.get()));

    // Each fixture lies in storage of exactly its size, so that a read past it is caught.
    Bytes damaged = good;
    GetParam().apply(damaged);
    Ref<orbx::IReadStream> bad = memory(damaged);
    EXPECT_FALSE(project->LoadFromStream(bad.get()));
    Ref<orbx::IReadStream> now = Ref<orbx::IReadStream>::adopt(project->GetStream());
    EXPECT_EQ(now.get(), kept.get()) << "the previous contents stay";
    EXPECT_TRUE(project->ApplyToDisc(disc())) << "and can still be planned";
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedProjectFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) {
                             std::string n;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     n += *p;
                             return n;
                         });

TEST_F(CDProjectOnDrive, AWrongMagicIsRefusedAndTheObjectKeepsItsContents)
{
    open(kBlankCdR);
    const Bytes good = wellFormed();  // the stream reads it where it lies
    Ref<orbx::IReadStream> kept = memory(good);
    ASSERT_TRUE(project->LoadFromStream(kept.get()));
    Bytes other = good;
    other[15] = '!';
    Ref<orbx::IReadStream> bad = memory(other);
    EXPECT_FALSE(project->LoadFromStream(bad.get()));
    Ref<orbx::IReadStream> now = Ref<orbx::IReadStream>::adopt(project->GetStream());
    EXPECT_EQ(now.get(), kept.get());
    Bytes shortFile(40, 0);
    Ref<orbx::IReadStream> tooShort = memory(shortFile);
    EXPECT_FALSE(project->LoadFromStream(tooShort.get()));
}

// The Wine half of the pair: the project of one session of two tracks saved, with the
// session's data beside it, for xxd, od and cmp on Linux.
class CDProjectOnDrivePair : public CDProjectOnDrive {};

TEST_F(CDProjectOnDrivePair, SavedForTheLinuxTools)
{
    const char* out = std::getenv("ORBX_CD_PROJECT_OUT");
    ASSERT_NE(out, nullptr);
    open(kBlankCdR);
    orbx::ICDR* d = discWithOneSession();
    ASSERT_TRUE(project->BuildFromDisc(d));
    const std::string folder = std::string("Z:") + out;
    std::string path = folder + "\\p.bin";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    DeleteFileA(path.c_str());
    Ref<orbx::IString> name = Ref<orbx::IString>::adopt(manager->CreateString(path.c_str(), -1));
    ASSERT_TRUE(project->SaveToFile(name.get()));
    const Bytes session = sessionData(d, 0);
    std::ofstream(std::string(out) + "/session.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(session.data()), std::streamsize(session.size()));
}

} // namespace

namespace {

template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

TEST_F(CDProjectOnDrive, HostsReachTheSlotsByTheirNumbers)
{
    // The manager's slot 46 makes the object; its slots 4, 9, 11 and 12 answer as an empty
    // object does.
    auto* made = callSlot<orbx::ICDProject*>(manager, 46);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(made, 4), 15);
    EXPECT_EQ(callSlot<orbx::IReadStream*>(made, 9), nullptr);
    EXPECT_FALSE(callSlot<bool>(made, 11));
    EXPECT_TRUE(callSlot<bool>(made, 12, true));
    made->Release();
}

} // namespace
