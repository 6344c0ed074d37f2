// The disc-image writer: the record of a sequential write built from the options, the
// queries without options, targets and their copies, the image file's URL and its save and
// reload, the planning of write-once and in-place discs, erasing, and the export.
#include "ModelTestSupport.h"
#include "WriterFakes.h"
#include "tests/support/LibraryEnvironment.h"

#include "orbx/IEnum.h"
#include "core/Win32.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "core/FilePathFunctions.h"
#include "orbx/OrbxExports.h"
#include "orbx/IMultiURLSerializer.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "image/SessionImages.h"
#include "driver/SessionLayout.h"
#include "orbx/IOptions.h"
#include "orbx/OptionKey.h"
#include "options/OptionsFactories.h"
#include "orbx/ProjectExports.h"
#include "record/CDiscWriter_Impl.h"
#include "record/PhysicalMemory.h"
#include "orbx/WriterExports.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>

using namespace orbx;
using namespace writertest;

namespace {

constexpr std::int32_t kCdR = 1;
constexpr std::int32_t kDvdMinusR = 5;
constexpr std::int32_t kDvdPlusRw = 8;

Ref<IString> text(const std::string& s)
{
    return Ref<IString>::adopt(orbxtest::libraryManager()->CreateString(s.c_str(), -1));
}

// A null string and one without text both become "", so a missing URL shows up as a failed
// comparison and not as a crash.
std::string narrow(IString* s) { return s && s->GetA() ? s->GetA() : ""; }

// A sessioned image of the given number of one-track sessions, closed or left open.
Ref<IDiscImage> sessionedImage(int sessions, bool finalize = false)
{
    // Every session gets 600 blocks of 2048 bytes, and the stream's block size matches the
    // layout's. The layout is filled in before the descriptor is created from it. The sessions
    // carry no verifier, so a test about verifying has to build its own image.
    auto img = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl());
    for (int i = 0; i < sessions; ++i) {
        SessionLayoutPtr layout = MakeDefaultLayout(1);
        layout->readMode = 4;
        layout->blockSize = 2048;
        auto d = Ref<ISessionDescriptor>::adopt(CreateSessionDescriptor(*layout));
        auto stream = Ref<IBlockReadStream>::adopt(orbxtest::libraryManager()->CreateNullBlockStream(2048, 600, nullptr));
        auto data = Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), stream.get()));
        img->AddSession(data.get(), nullptr);
    }
    // The flag belongs to the image, not to a session. The write-once test uses it as the image's
    // own request to close the disc.
    img->SetImageFlag(finalize);
    Ref<IDiscImage> out;
    // QueryInterface hands out a reference of its own, which keeps the image alive when img gives
    // up its reference at the end of the function.
    img->QueryInterface(iid::DiscImage, out.out());
    return out;
}

// The discs made here share one log and one drive, so what happens on a copy the writer made is
// still counted where the test can read it. Each test runs on a new fixture and starts with an
// empty log.
class DiscWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The serializer registry is global to the process and is not available until a manager
        // has been set. The first test to run sets the manager, and later ones in the same process
        // get the registry at the first attempt.
        if (!ORBX_Project_GetGlobalMultiURLSerializer(iid::MultiURLSerializer, registry.out())) {
            ASSERT_TRUE(ORBX_Project_SetManager(orbxtest::libraryManager()));
            ASSERT_TRUE(ORBX_Project_GetGlobalMultiURLSerializer(iid::MultiURLSerializer, registry.out()));
        }
        registry->AddSerializer(serializer.get());
        writer = Ref<CDiscWriter_Impl>::adopt(new CDiscWriter_Impl());
        options = Ref<IOptions>::adopt(CreateOptions());
        // The process id and the test name keep test processes that run side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("writer-" + std::to_string(GetCurrentProcessId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // The writer goes first, while the serializer is still registered and the directory still
        // exists. The serializer must then be removed from the global registry, or the next test
        // would find it there beside its own.
        writer.reset();
        registry->RemoveSerializer(serializer.get());
        // With an error code remove_all reports a failure without throwing, so a leftover file
        // cannot turn a passed test into a failed one.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Ref<ICDR> disc(const DiscSetup& setup)
    {
        // The log and the drive are read at the moment of the call. A test that replaces either
        // must do so before it makes its disc.
        return Ref<ICDR>::adopt(new WriterDisc(setup, log, drive.get()));
    }
    void set(OptionKey key, std::int32_t value) { options->SetValue(keyNumber(key), value); }
    // The target planned with the options; the request the drive got from Simulate.
    WriteOptions simulated(const DiscSetup& setup, int sessions = 0)
    {
        // The creator must hold its image before CreateImage runs, as that is where the writer
        // gets it. With the default of 0 the image has no sessions, which is enough for tests that
        // look at nothing but the request.
        creator->image = sessionedImage(sessions);
        writer->SetCreator(creator.get());
        EXPECT_TRUE(writer->SetTarget(disc(setup).get(), 0));
        writer->SetOptions(options.get());
        EXPECT_TRUE(writer->CreateImage());
        // Clearing the list right before Simulate makes the count below prove that this one call
        // sent exactly one request.
        drive->requests.clear();
        EXPECT_TRUE(writer->Simulate());
        EXPECT_EQ(drive->requests.size(), 1u);
        // EXPECT lets the function go on after a failure, and back() on an empty list is
        // undefined, so an empty record is returned in that case.
        return drive->requests.empty() ? WriteOptions{} : drive->requests.back();
    }
    Ref<IString> fileUrl(const std::string& name)
    {
        auto path = text((dir / name).string());
        return Ref<IString>::adopt(orbxtest::libraryManager()->PathToFileUrl(path.get()));
    }

    Ref<IMultiURLSerializer> registry;
    Ref<ImageFileSerializer> serializer = Ref<ImageFileSerializer>::adopt(new ImageFileSerializer());
    Ref<CDiscWriter_Impl> writer;
    Ref<IOptions> options;
    Ref<WriterDrive> drive = Ref<WriterDrive>::adopt(new WriterDrive());
    Ref<WriterCreator> creator = Ref<WriterCreator>::adopt(new WriterCreator());
    std::shared_ptr<DiscLog> log = std::make_shared<DiscLog>();
    std::filesystem::path dir;
};

// The record is packed without padding: the speed in KB/s sits at the odd offset 21, the
// eight-byte layer break at 25 and the last flag at 33, which makes 34 bytes. Adding, moving or
// resizing a field, or dropping the packing, shifts the ones behind it and fails here.
TEST(WriteRequestRecord, FieldsLieAtTheirOffsets)
{
    const std::pair<std::size_t, std::size_t> table[] = {
        {offsetof(WriteOptions, bufferBytes), 0},         {offsetof(WriteOptions, speedFactor), 4},
        {offsetof(WriteOptions, simulate), 8},            {offsetof(WriteOptions, discAtOnce), 9},
        {offsetof(WriteOptions, underrunProtectionOff), 10}, {offsetof(WriteOptions, keepDisc), 12},
        {offsetof(WriteOptions, skipLostTest), 13},       {offsetof(WriteOptions, skipWriteCheck), 14},
        {offsetof(WriteOptions, lockTray), 15},           {offsetof(WriteOptions, readMode), 16},
        {offsetof(WriteOptions, noErrorFill), 20},        {offsetof(WriteOptions, speedKBs), 21},
        {offsetof(WriteOptions, layerBreak), 25},         {offsetof(WriteOptions, forceCalibration), 33},
    };
    for (auto [actual, expected] : table)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(sizeof(WriteOptions), 34u);
}

TEST_F(DiscWriter, TheRequestComesFromTheOptionsAndTheDisc)
{
    struct Case {
        const char* what;
        std::vector<std::pair<OptionKey, std::int32_t>> keys;
        DiscSetup disc;
        std::function<void(const WriteOptions&)> check;
    };
    // A default setup stands for the CD, and the DVD differs from it in the type alone, so a
    // different read mode can come from nothing else.
    DiscSetup cd;
    DiscSetup dvd;
    dvd.type = kDvdMinusR;
    const Case cases[] = {
        {"no keys", {}, cd,
         [](const WriteOptions& r) {
             EXPECT_EQ(r.simulate, 1);
             EXPECT_EQ(r.discAtOnce, 1) << "a missing write mode reads 0";
             EXPECT_EQ(r.keepDisc, 0) << "a missing EjectAfterWrite is not 0";
             EXPECT_EQ(r.underrunProtectionOff, 0);
             EXPECT_EQ(r.skipLostTest, 0);
             EXPECT_EQ(r.skipWriteCheck, 0);
             EXPECT_EQ(r.noErrorFill, 0);
             EXPECT_EQ(r.lockTray, 0);
             EXPECT_EQ(r.readMode, 0) << "CD";
             EXPECT_EQ(r.speedKBs, 0);
             EXPECT_EQ(r.layerBreak, 0u);
         }},
        {"DVD without key 15", {}, dvd, [](const WriteOptions& r) { EXPECT_EQ(r.readMode, 4); }},
        {"key 15", {{OptionKey::SessionReadMode, 2}}, dvd, [](const WriteOptions& r) { EXPECT_EQ(r.readMode, 2); }},
        {"write mode 2", {{OptionKey::WriteMode, 2}}, cd, [](const WriteOptions& r) { EXPECT_EQ(r.discAtOnce, 1); }},
        {"write mode 3", {{OptionKey::WriteMode, 3}}, cd, [](const WriteOptions& r) { EXPECT_EQ(r.discAtOnce, 0); }},
        {"keys present and 0",
         {{OptionKey::EjectAfterWrite, 0}, {OptionKey::UnderrunProtection, 0}, {OptionKey::CheckDiscChange, 0},
          {OptionKey::CheckBeforeWrite, 0}, {OptionKey::ZeroFillOnReadError, 0}},
         cd,
         [](const WriteOptions& r) {
             // Several fields are the reverse of their option and react to a key that is present
             // with the value 0. A missing key behaves like 1 here, which is why the case without
             // keys expects 0 in the same fields.
             EXPECT_EQ(r.keepDisc, 1);
             EXPECT_EQ(r.underrunProtectionOff, 1);
             EXPECT_EQ(r.skipLostTest, 1);
             EXPECT_EQ(r.skipWriteCheck, 1);
             EXPECT_EQ(r.noErrorFill, 1);
         }},
        {"keys present and 1",
         {{OptionKey::EjectAfterWrite, 1}, {OptionKey::UnderrunProtection, 1}, {OptionKey::LockTray, 1},
          {OptionKey::ForceCalibration, 1}, {OptionKey::BufferSize, 4 << 20}},
         cd,
         [](const WriteOptions& r) {
             // Eject and underrun protection are reversed and give 0, while the tray lock, the
             // calibration and the buffer size pass through as they are.
             EXPECT_EQ(r.keepDisc, 0);
             EXPECT_EQ(r.underrunProtectionOff, 0);
             EXPECT_EQ(r.lockTray, 1);
             EXPECT_EQ(r.forceCalibration, 1);
             EXPECT_EQ(r.bufferBytes, 4 << 20);
         }},
        {"speed in KB/s wins", {{OptionKey::WriteSpeed, 4}, {OptionKey::WriteSpeedKBS, 1764}}, cd,
         [](const WriteOptions& r) {
             // The factor of 4 is dropped and recomputed from 1764 KB/s for this disc type, so
             // both speed fields of the request describe the same speed.
             EXPECT_EQ(r.speedKBs, 1764);
             EXPECT_EQ(r.speedFactor, std::int32_t(ORBX_KBSSpeedToXSpeed(1764, kCdR)));
         }},
        {"speed factor", {{OptionKey::WriteSpeed, 4}}, cd, [](const WriteOptions& r) { EXPECT_EQ(r.speedFactor, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new options object for each case keeps the keys of the previous one from leaking in.
        // The helper passes it to the writer afterwards.
        options = Ref<IOptions>::adopt(CreateOptions());
        for (auto [k, v] : c.keys)
            set(k, v);
        c.check(simulated(c.disc));
    }
}

TEST_F(DiscWriter, WithoutBufferSizeTheRequestTakesTheStandardFiltersDefault)
{
    creator->offersFilter = true;
    // The default depends on the memory of the machine that runs the test, so the expected value
    // is computed and not written as a number.
    EXPECT_EQ(simulated({}).bufferBytes, defaultTransferBufferBytes(totalPhysicalMemory()));
    set(OptionKey::BufferSize, 0);
    EXPECT_EQ(simulated({}).bufferBytes, defaultTransferBufferBytes(totalPhysicalMemory())) << "0 counts as none";
    creator->offersFilter = false;
    // The key is still present with 0 at this point. Without the creator's filter nothing replaces
    // it, and the request carries the 0.
    EXPECT_EQ(simulated({}).bufferBytes, 0) << "no filter, no default";
}

// A simulation the drive would record for real is refused before the drive is asked to write:
// a medium without a test write, whatever the drive's capabilities claim, a drive that does
// not simulate on the disc type (with or without the creator's filter in the chain), and a
// disc that must be erased first.
TEST_F(DiscWriter, ASimulationTheDriveWouldRecordIsRefusedBeforeItWrites)
{
    constexpr std::int32_t kCdRw = 2, kDvdPlusR = 6, kDvdMinusRw = 7, kBdR = 14, kBdRe = 16;
    struct Case {
        const char* what;
        std::int32_t type;
        bool driveSimulates, creatorFilter, needsErase, simulated;
    };
    // The rows change one condition at a time. Where the drive claims to simulate and nothing has
    // to be erased, a refusal can only come from the disc type, and the rows with the creator's
    // filter show that it does not lift a refusal.
    const Case cases[] = {
        {"CD-R", kCdR, true, false, false, true},
        {"CD-R with the creator's filter", kCdR, true, true, false, true},
        {"DVD-R", kDvdMinusR, true, true, false, true},
        {"CD-R, the drive does not simulate", kCdR, false, false, false, false},
        {"CD-R, the drive does not simulate, the creator's filter", kCdR, false, true, false, false},
        {"CD-RW that must be erased first", kCdRw, true, false, true, false},
        {"CD-RW that must be erased first, the creator's filter", kCdRw, true, true, true, false},
        {"DVD+R", kDvdPlusR, true, true, false, false},
        {"BD-R", kBdR, true, false, false, false},
        {"DVD-RW, written in restricted overwrite", kDvdMinusRw, true, true, false, false},
        {"DVD+RW", kDvdPlusRw, true, true, false, false},
        {"BD-RE", kBdRe, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The drive is replaced before the disc is made, because the disc is handed the current
        // one. The new drive also starts with an empty request list, so the count below belongs to
        // this case.
        drive = Ref<WriterDrive>::adopt(new WriterDrive(c.driveSimulates ? simulatingCaps() : WriterCaps{}));
        creator->offersFilter = c.creatorFilter;
        creator->needsErase = c.needsErase;
        creator->image = sessionedImage(0);
        writer = Ref<CDiscWriter_Impl>::adopt(new CDiscWriter_Impl());
        writer->SetCreator(creator.get());
        DiscSetup setup;
        setup.type = c.type;
        ASSERT_TRUE(writer->SetTarget(disc(setup).get(), 0));
        options = Ref<IOptions>::adopt(CreateOptions());
        set(OptionKey::Simulate, 1);
        writer->SetOptions(options.get());
        // Making the image has to succeed in the refused cases as well, so that the refusal is
        // shown to come from Simulate itself.
        ASSERT_TRUE(writer->CreateImage());
        EXPECT_EQ(writer->Simulate(), c.simulated);
        // A refused simulation must leave the drive without any request. Looking at the return
        // value alone would miss a write that was started and then reported as failed.
        EXPECT_EQ(drive->requests.size(), c.simulated ? 1u : 0u);
        if (!c.simulated) {
            EXPECT_EQ(ORBX_GetLastError(), -124);
        }
    }
}

TEST_F(DiscWriter, TheLayerBreakOfADiscWrittenAtOnce)
{
    struct Case {
        const char* what;
        // The sessions count the planned one too, so 2 means one already on the disc and one from
        // the image.
        std::int32_t layers, sessions, writeMode;
        bool forceCalibration;
        std::uint64_t expected;
    };
    // A break is expected for two layers, one session and a disc written at once: half of the end,
    // 3000000 / 2 = 1500000, or with the calibration key the size of the first layer. If one of
    // these conditions is missing, the field stays 0, with or without the key.
    const Case cases[] = {
        {"half the end", 2, 1, 0, false, 1500000},
        {"the first layer with key 16", 2, 1, 0, true, 2295104},
        {"one layer", 1, 1, 0, true, 0},
        {"track at once", 2, 1, 1, false, 0},
        {"two sessions", 2, 2, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options = Ref<IOptions>::adopt(CreateOptions());
        set(OptionKey::WriteMode, c.writeMode);
        if (c.forceCalibration)
            set(OptionKey::ForceCalibration, 1);
        DiscSetup s;
        s.type = kDvdMinusR;
        s.layers = c.layers;
        // The image passed to the helper below adds one session, so the disc itself is set up with
        // one less.
        s.recordedSessions = c.sessions - 1;
        s.lastSessionEnd = 3000000;
        s.layer0 = 2295104;
        EXPECT_EQ(simulated(s, 1).layerBreak, c.expected);
    }
}

TEST_F(DiscWriter, WithoutOptionsOnlyTheCreatorAsksForSteps)
{
    // A writer that has been given nothing must answer no to every question and not fail on the
    // missing creator, disc or options.
    EXPECT_FALSE(writer->ShouldSimulate());
    EXPECT_FALSE(writer->ShouldWriteDisc());
    EXPECT_FALSE(writer->ShouldVerify());
    EXPECT_FALSE(writer->ShouldErase()) << "no creator, no disc";
    EXPECT_FALSE(writer->ShouldWriteImageFile());

    creator->needsErase = true;
    creator->needsImageFile = true;
    ASSERT_TRUE(writer->SetCreator(creator.get()));
    EXPECT_TRUE(writer->ShouldWriteImageFile()) << "asked also without a disc";
    EXPECT_FALSE(writer->ShouldErase()) << "asked only with a disc";
    ASSERT_TRUE(writer->SetTarget(disc({}).get(), 0));
    EXPECT_TRUE(writer->ShouldErase());

    writer->SetOptions(options.get());
    // The creator stops asking for an erase, so the yes that follows must come from the EraseMode
    // option. The keys are set after SetOptions, so the writer has to read them when it is asked.
    creator->needsErase = false;
    set(OptionKey::EraseMode, 1);
    set(OptionKey::Simulate, 1);
    EXPECT_TRUE(writer->ShouldErase());
    EXPECT_TRUE(writer->ShouldSimulate());
}

TEST_F(DiscWriter, TargetsArePlannedOnCopiesUnlessAskedOtherwise)
{
    Ref<ICDR> first = disc({});
    ASSERT_TRUE(writer->SetTarget(first.get(), 0));
    // GetTarget returns a reference that the caller owns. It is adopted here and in the checks
    // below, as each call would otherwise leak one.
    auto held = Ref<ICDR>::adopt(writer->GetTarget());
    EXPECT_NE(held.get(), first.get()) << "a copy";
    EXPECT_EQ(log->clones, 2) << "the working disc and the pristine one";

    // A disc object that already holds planned sessions cannot be planned on.
    Ref<ICDR> planned = disc({});
    // The returned session is released at once. The disc still counts it as planned, and that
    // makes the disc unfit as a target.
    Ref<ISession>::adopt(planned->CreateSession());
    EXPECT_FALSE(writer->SetTarget(planned.get(), 1));
    EXPECT_EQ(Ref<ICDR>::adopt(writer->GetTarget()).get(), held.get()) << "the previous target stays";

    Ref<ICDR> own = disc({});
    // With 1 as the second argument the writer plans on the object it is given, so the pointer
    // comes back unchanged. With 0 it works on a copy.
    ASSERT_TRUE(writer->SetTarget(own.get(), 1));
    EXPECT_EQ(Ref<ICDR>::adopt(writer->GetTarget()).get(), own.get());

    ASSERT_TRUE(writer->SetCreator(creator.get()));
    // The check works in both directions: a new creator is asked about the held disc, and the held
    // creator about a new disc. A refusal on either side leaves the current target in place.
    creator->accepts = false;
    EXPECT_FALSE(writer->SetCreator(creator.get())) << "it refuses the held disc";
    EXPECT_FALSE(writer->SetTarget(disc({}).get(), 0)) << "the held creator refuses it";
    EXPECT_EQ(Ref<ICDR>::adopt(writer->GetTarget()).get(), own.get());
}

TEST_F(DiscWriter, TheImageFileUrlTakesTheFormatsExtension)
{
    auto ownFormat = Ref<IFileFormat>::adopt(writer->GetImageFileFormat());
    ASSERT_TRUE(ownFormat) << "found in the process-wide registry";
    const std::string byDefault = narrow(Ref<IString>::adopt(writer->GetImageFileURL()).get());
    EXPECT_EQ(byDefault.rfind("file:", 0), 0u) << byDefault;
    // The extension with its dot is 8 characters long. The default URL already ends in it although
    // no format was set.
    EXPECT_EQ(byDefault.substr(byDefault.size() - 8), ".vordisc") << byDefault;

    // An extension is replaced, kept if it is already the right one, and appended if there is
    // none. The last row has its dot in a directory name, which must not be taken for an
    // extension.
    const std::pair<const char*, const char*> table[] = {
        {"file:///C:/images/ORBX1A.tmp", "file:///C:/images/ORBX1A.vordisc"},
        {"file:///C:/images/disc.vordisc", "file:///C:/images/disc.vordisc"},
        {"file:///C:/images/disc", "file:///C:/images/disc.vordisc"},
        {"file:///C:/images.old/disc", "file:///C:/images.old/disc.vordisc"},
    };
    for (auto [before, after] : table) {
        // The URL is set before the format, since the extension is adjusted when the format is
        // set.
        writer->SetImageFileURL(text(before).get());
        writer->SetImageFileFormat(ownFormat.get());
        EXPECT_EQ(narrow(Ref<IString>::adopt(writer->GetImageFileURL()).get()), after) << before;
    }
    writer->SetImageFileURL(nullptr);
    EXPECT_EQ(narrow(Ref<IString>::adopt(writer->GetImageFileURL()).get()).find(".vordisc"), std::string::npos)
        << "the temporary file again, in whatever format";
}

TEST_F(DiscWriter, TheImageFileIsSavedAndReadBack)
{
    creator->image = sessionedImage(1);
    ASSERT_TRUE(writer->SetCreator(creator.get()));
    ASSERT_TRUE(writer->CreateImage());
    auto url = fileUrl("image.vordisc");
    writer->SetImageFileURL(url.get());
    const auto file = dir / "image.vordisc";

    // The image to be read back is a different object with two sessions, so the pointer comparison
    // below can tell it from the one that was saved.
    serializer->loaded = sessionedImage(2);
    // The call saves the image under the URL and then loads it again, so the file and the writer's
    // image are both checked after it.
    ASSERT_TRUE(writer->WriteImageFile());
    EXPECT_EQ(serializer->savedFormatIds, std::vector<std::string>{"fileformat.discimage.orbx"});
    EXPECT_EQ(serializer->savedObjects.front(), creator->image.get());
    EXPECT_EQ(Ref<IDiscImage>::adopt(writer->GetImage()).get(), serializer->loaded.get())
        << "the writer goes on with the image read back";
    EXPECT_TRUE(std::filesystem::exists(file));
    writer->Reset();
    EXPECT_FALSE(std::filesystem::exists(file)) << "Reset deletes the file it wrote";
    EXPECT_FALSE(Ref<IDiscImage>::adopt(writer->GetImage()));
}

TEST_F(DiscWriter, AFailedReloadKeepsTheOldImageAndResetStillDeletesTheFile)
{
    creator->image = sessionedImage(1);
    ASSERT_TRUE(writer->SetCreator(creator.get()));
    ASSERT_TRUE(writer->CreateImage());
    writer->SetImageFileURL(fileUrl("image.vordisc").get());
    // Without an image to hand out, loading fails after saving has already worked. The file
    // therefore exists although the call reports failure.
    serializer->loaded.reset();
    EXPECT_FALSE(writer->WriteImageFile());
    EXPECT_EQ(Ref<IDiscImage>::adopt(writer->GetImage()).get(), creator->image.get());
    ASSERT_TRUE(std::filesystem::exists(dir / "image.vordisc"));
    // The writer must remember the file from the moment it was saved, not from the moment the
    // whole call succeeded, or this file would be left behind.
    writer->Reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "image.vordisc"));
}

TEST_F(DiscWriter, AFailedSaveDeletesOnlyAFileOfItsOwn)
{
    creator->image = sessionedImage(1);
    ASSERT_TRUE(writer->SetCreator(creator.get()));
    ASSERT_TRUE(writer->CreateImage());
    // The failing save is used twice. What differs is whether a file stood at the URL beforehand,
    // and that decides whether Reset may delete it.
    serializer->saveResult = false;

    // Nothing stood at the URL: what the failed save left is the writer's.
    writer->SetImageFileURL(fileUrl("partial.vordisc").get());
    EXPECT_FALSE(writer->WriteImageFile());
    writer->Reset();
    EXPECT_FALSE(std::filesystem::exists(dir / "partial.vordisc"));

    // The host's file at the URL outlives a save that failed on it.
    std::ofstream(dir / "hosts.vordisc") << "the host's";
    writer->SetImageFileURL(fileUrl("hosts.vordisc").get());
    EXPECT_FALSE(writer->WriteImageFile());
    writer->Reset();
    EXPECT_TRUE(std::filesystem::exists(dir / "hosts.vordisc"));
}

TEST_F(DiscWriter, ADiscWrittenInPlaceIsPlannedAgainOnEveryCall)
{
    DiscSetup s;
    s.type = kDvdPlusRw;
    s.blank = false;
    ASSERT_TRUE(writer->SetTarget(disc(s).get(), 0));
    EXPECT_FALSE(writer->PrepareTarget()) << "no options";
    writer->SetOptions(options.get());
    ASSERT_TRUE(writer->PrepareTarget());
    EXPECT_EQ(log->sessionsCreated, 1);
    EXPECT_EQ(log->tracksCreated, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}}));
    // Planning a disc that is written in place makes no finalize call, unlike the write-once plans
    // in the next test.
    EXPECT_TRUE(log->finalizeCalls.empty());
    const int clones = log->clones;
    ASSERT_TRUE(writer->PrepareTarget());
    // One more clone is enough: the working disc is made again from the pristine copy. The log is
    // shared by all copies, so its session count rises to 2 although the first session went with
    // the dropped disc.
    EXPECT_EQ(log->clones, clones + 1) << "the planned session of the first call is dropped with a fresh copy";
    EXPECT_EQ(log->sessionsCreated, 2);
}

TEST_F(DiscWriter, AWriteOncePlanIsFinalizedAsTheOptionsAndTheRoomSay)
{
    struct Case {
        const char* what;
        std::int32_t writeMode;  // -1: not set
        bool imageFlag;
        // The free blocks left by the plan, once with the disc left open and once with it
        // finalized. A negative number means that the plan does not fit.
        std::int64_t freeOpen, freeFinalized;
        bool finalizedAtEnd;
        std::vector<bool> multisession;
    };
    // The disc is closed if the image or write mode 3 asks for it, or if the plan fits in no other
    // way: -5 blocks when open but 10 when finalized. Where finalizing leaves -10 as well, the
    // plan goes back to open and PrepareTarget still succeeds. Closing shows up as one
    // multisession call with false, and an open plan makes none.
    const Case cases[] = {
        {"left open", -1, false, 100, 200, false, {}},
        {"the image asks to close", -1, true, 100, 200, true, {false}},
        {"write mode 3", 3, false, 100, 200, true, {false}},
        {"write mode 1", 1, false, 100, 200, false, {}},
        {"fits only finalized", 0, false, -5, 10, true, {false}},
        {"fits not even finalized", 0, false, -50, -10, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are compared per case, so the log is renewed before the disc that writes to
        // it is made.
        log = std::make_shared<DiscLog>();
        options = Ref<IOptions>::adopt(CreateOptions());
        if (c.writeMode >= 0)
            set(OptionKey::WriteMode, c.writeMode);
        creator->image = sessionedImage(1, c.imageFlag);
        ASSERT_TRUE(writer->SetCreator(creator.get()));
        ASSERT_TRUE(writer->CreateImage());
        DiscSetup s;
        // The case is captured by value. The writer lives until TearDown, after the table has gone
        // out of scope, so its disc must not refer back to the table.
        s.freeBlocks = [c](bool finalized) { return finalized ? c.freeFinalized : c.freeOpen; };
        ASSERT_TRUE(writer->SetTarget(disc(s).get(), 0));
        writer->SetOptions(options.get());
        ASSERT_TRUE(writer->PrepareTarget());
        EXPECT_EQ(log->blockContents, 1) << "the session takes its tracks from the image";
        auto target = Ref<ICDR>::adopt(writer->GetTarget());
        EXPECT_EQ(static_cast<WriterDisc*>(target.get())->finalized(), c.finalizedAtEnd);
        EXPECT_EQ(log->multisessionCalls, c.multisession);
        // A plan that stands is not made again.
        const int sessions = log->sessionsCreated;
        // Unlike a disc written in place, a write-once plan is kept. A second session here would
        // record the image twice.
        ASSERT_TRUE(writer->PrepareTarget());
        EXPECT_EQ(log->sessionsCreated, sessions);
    }
}

TEST_F(DiscWriter, EraseModeTwoAsksForAFullErase)
{
    struct Case {
        const char* what;
        bool withOptions;
        std::int32_t eraseMode;  // -1: not set
        std::uint8_t quick;
    };
    // The byte sent to the drive is 1 for a quick erase and becomes 0 for mode 2 alone. Mode 0
    // still gives a quick erase, because Erase was called directly and does not ask whether
    // erasing is wanted.
    const Case cases[] = {
        {"no options", false, -1, 1}, {"key not set", true, -1, 1}, {"quick", true, 1, 1}, {"full", true, 2, 0},
        {"none", true, 0, 1},
    };
    drive->discAfterErase = DiscSetup{};
    drive->discAfterErase->blank = true;
    ASSERT_TRUE(writer->SetTarget(disc({}).get(), 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options = Ref<IOptions>::adopt(CreateOptions());
        if (c.eraseMode >= 0)
            set(OptionKey::EraseMode, c.eraseMode);
        writer->SetOptions(c.withOptions ? options.get() : nullptr);
        // The flag starts as the opposite of what is expected, here and after the loop, so a call
        // that never writes it fails the check.
        bool notBlank = true;
        drive->eraseModes.clear();
        ASSERT_TRUE(writer->Erase(&notBlank));
        EXPECT_EQ(drive->eraseModes, std::vector<std::uint8_t>{c.quick});
        EXPECT_FALSE(notBlank);
    }
    // With no disc to be had after the erase, the call still succeeds and reports the disc as not
    // blank.
    drive->discAfterErase.reset();
    bool notBlank = false;
    ASSERT_TRUE(writer->Erase(&notBlank));
    EXPECT_TRUE(notBlank) << "no disc could be made afterwards";
}

TEST_F(DiscWriter, TheExportMakesAWriterOnceTheFamilyHasItsManager)
{
    Ref<IDiscImageWriter> made;
    // This relies on SetUp, which has made sure that the manager is set.
    ASSERT_TRUE(ORBX_Project_CreateSessionedDiscImageWriter(iid::DiscImageWriter, made.out()));
    Ref<IInterface> other;
    EXPECT_FALSE(made->QueryInterface(iid::DiscImage, other.out()));
    void* out = nullptr;
    // An interface the writer does not have is refused, and the output stays null, so a caller
    // cannot pick up a pointer by mistake.
    EXPECT_FALSE(ORBX_Project_CreateSessionedDiscImageWriter(iid::DiscImage, &out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(DiscWriter, OptimizersAreKeptAndEnumeratedInOrder)
{
    struct Optimizer final : CInterface_Impl<IProjectOptimizer, 0> {};
    auto a = Ref<Optimizer>::adopt(new Optimizer());
    auto b = Ref<Optimizer>::adopt(new Optimizer());
    writer->AddProjectOptimizer(a.get());
    writer->AddProjectOptimizer(b.get());
    // The same optimizer may be listed twice. Removing it takes out its first entry and leaves the
    // other, so a, b, a becomes b, a.
    writer->AddProjectOptimizer(a.get());
    writer->RemoveProjectOptimizer(a.get());
    auto e = Ref<IEnum>::adopt(writer->EnumProjectOptimizers());
    ASSERT_EQ(e->GetCount(), 2);
    auto first = Ref<IInterface>::adopt(e->Next(0));
    auto second = Ref<IInterface>::adopt(e->Next(0));
    // The enumeration hands out IInterface pointers, so the optimizer is converted to that type
    // before the addresses are compared.
    EXPECT_EQ(first.get(), static_cast<IInterface*>(b.get()));
    EXPECT_EQ(second.get(), static_cast<IInterface*>(a.get()));
}

// Verification is offered only when the option asks for it and a session of the image has
// something to compare: an audio or video CD's sessions have no verifier.
TEST_F(DiscWriter, VerifyIsWantedOnlyWhenASessionHasAVerifier)
{
    struct Row {
        const char* what;
        std::int32_t verify;
        // The image gets one session per entry, and true gives that session a verifier. An empty
        // list makes an image without sessions.
        std::vector<bool> verified;  // per session
        bool wanted;
    } rows[] = {
        {"no session has one", 1, {false, false}, false},
        {"the second session has one", 1, {false, true}, true},
        {"the option is off", 0, {true}, false},
        {"an image without sessions", 1, {}, false},
    };
    set(OptionKey::Verify, 1);
    writer->SetOptions(options.get());
    // With no image there are no sessions to look through, so the option alone decides. With an
    // image, one session that has a verifier is enough.
    EXPECT_TRUE(writer->ShouldVerify()) << "without an image the option answers";
    for (const Row& r : rows) {
        auto img = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl());
        for (bool v : r.verified) {
            SessionLayoutPtr layout = MakeDefaultLayout(1);
            layout->readMode = 4;
            layout->blockSize = 2048;
            auto d = Ref<ISessionDescriptor>::adopt(CreateSessionDescriptor(*layout));
            auto stream =
                Ref<IBlockReadStream>::adopt(orbxtest::libraryManager()->CreateNullBlockStream(2048, 600, nullptr));
            auto data = Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), stream.get()));
            // A session without a verifier is added with a null pointer, which is what
            // ShouldVerify must recognize.
            auto verifier = v ? Ref<IDiscImageVerifier>::adopt(new CDiscImageVerifier_Impl(0, stream.get(), 4, 1.0, nullptr))
                              : Ref<IDiscImageVerifier>();
            img->AddSession(data.get(), verifier.get());
        }
        Ref<IDiscImage> image;
        img->QueryInterface(iid::DiscImage, image.out());
        creator->image = image;
        ASSERT_TRUE(writer->SetCreator(creator.get())) << r.what;
        ASSERT_TRUE(writer->CreateImage()) << r.what;
        set(OptionKey::Verify, r.verify);
        // SetOptions was called once, before the loop. The row that switches the option off
        // therefore also shows that the writer reads the current value at each question.
        EXPECT_EQ(writer->ShouldVerify(), r.wanted) << r.what;
    }
}

// A host that adds or removes while it enumerates reads on in the list as it was; the
// enumeration holds the optimizers it will hand out, and the writer.
TEST_F(DiscWriter, AnEnumerationReadsTheOptimizersAsTheyWereWhileTheListChanges)
{
    // The destructor sets a flag outside the object, so the test can see when the last reference
    // is gone without touching the object itself.
    struct Optimizer final : CInterface_Impl<IProjectOptimizer, 0> {
        explicit Optimizer(bool* gone) : gone_(gone) {}
        ~Optimizer() override { *gone_ = true; }
        bool* gone_;
    };
    // The flags are declared before the references, so they are destroyed later and a destructor
    // that runs at the end of the test still has a valid place to write to.
    bool gone[4] = {};
    Ref<Optimizer> o[4];
    for (int i = 0; i < 4; ++i)
        o[i] = Ref<Optimizer>::adopt(new Optimizer(&gone[i]));
    for (int i = 0; i < 3; ++i)
        writer->AddProjectOptimizer(o[i].get());
    auto e = Ref<IEnum>::adopt(writer->EnumProjectOptimizers());
    EXPECT_EQ(Ref<IInterface>::adopt(e->Next(0)).get(), static_cast<IInterface*>(o[0].get()));
    // This raw pointer holds no reference. It stays usable through the removal because the
    // enumeration keeps the object alive, and it serves afterwards to recognize what Next returns.
    IInterface* second = o[1].get();
    o[1].reset();  // only the writer holds it now
    writer->RemoveProjectOptimizer(static_cast<IProjectOptimizer*>(second));
    writer->AddProjectOptimizer(o[3].get());
    EXPECT_FALSE(gone[1]) << "the enumeration holds what it will hand out";
    // The test gives up its own reference. The enumeration must go on without it, so it has to
    // hold the writer as well as the optimizers.
    writer.reset();
    EXPECT_EQ(Ref<IInterface>::adopt(e->Next(0)).get(), second);
    EXPECT_EQ(Ref<IInterface>::adopt(e->Next(0)).get(), static_cast<IInterface*>(o[2].get()));
    EXPECT_FALSE(e->HasMore());
    // The count is that of the list when the enumeration was made: the removed optimizer is still
    // included and the one added later is not.
    EXPECT_EQ(e->GetCount(), 3);
    EXPECT_FALSE(gone[3]) << "the writer lives on with the enumeration";
    e.reset();
    EXPECT_TRUE(gone[1]);
    // The test drops its own reference last. If the writer still held one, the flag would stay
    // false.
    o[3].reset();
    EXPECT_TRUE(gone[3]) << "the writer went with the enumeration and gave back its references";
}

} // namespace

namespace {

// The methods are called by their number in the interface's table, not by name. Inserting,
// removing or reordering a virtual method in IDiscImageWriter or its bases shifts the numbers and
// breaks callers that were built against the old order.
TEST_F(DiscWriter, SlotsThroughTheRawTable)
{
    // The cast to the interface has to come before the conversion to a plain pointer, so that the
    // address is that of the IDiscImageWriter part and leads to its table.
    const void* table = static_cast<IDiscImageWriter*>(writer.get());
    EXPECT_FALSE(modeltest::callSlot<bool>(table, 27));  // ShouldSimulate
    modeltest::callSlot<void>(table, 11, static_cast<IOptions*>(options.get()));  // SetOptions
    set(OptionKey::Simulate, 1);
    set(OptionKey::Verify, 1);
    // The same slot that answered false before now answers true, which shows that slot 11 really
    // took the options.
    EXPECT_TRUE(modeltest::callSlot<bool>(table, 27));
    EXPECT_FALSE(modeltest::callSlot<bool>(table, 29));  // ShouldWriteDisc
    EXPECT_TRUE(modeltest::callSlot<bool>(table, 31));   // ShouldVerify
    auto url = Ref<IString>::adopt(modeltest::callSlot<IString*>(table, 18));  // GetImageFileURL
    EXPECT_TRUE(url);
    // No target was set in this test, so the slot returns null and there is no reference to
    // release.
    EXPECT_FALSE(modeltest::callSlot<ICDR*>(table, 26));  // GetTarget
    EXPECT_TRUE(modeltest::callSlot<bool>(table, 33));    // Reset
}

} // namespace
