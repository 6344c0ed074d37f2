// The disc object's queries on discs in virtual drives: sessions and tracks over the whole
// disc, whether the disc in the drive is still the one described, the identity text and the
// locators, layer sizes of scripted structure reads, the heuristic blank test, the overwrite
// class, and clones that describe the disc without reading it again.
#include "VirtualDriveAt.h"

#include "orbx/IString.h"
#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "orbx/ICDInfo.h"
#include "disc/DiscId.h"
#include "disc/DiscOverwriteClass.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

using orbx::Ref;

// Checks what disc objects answer about media in virtual drives. A test loads a medium with open,
// takes a disc object from create and queries it; swap changes the medium under the living object,
// while opcodes and refuse show or block the commands that reach the drive. Tests that walk a
// table of media open a drive per row and keep the disc in an inner block, so its reference on the
// drive is gone before the drive is released. Returned references are taken over by Ref::adopt,
// and the text helper releases the string it is given.
std::string text(orbx::IString* s)
{
    std::string t = s ? s->GetA() : "(null)";
    if (s)
        s->Release();
    return t;
}

// Callers pass get() of the returned Ref straight into a call; the temporary lives to the end of
// that full expression, which keeps the string alive for the call.
Ref<orbx::IString> stringOf(const std::string& t)
{
    return Ref<orbx::IString>::adopt(disctest::manager()->CreateString(t.c_str(), -1));
}

// Two closed sessions of two and four mode-1 tracks.
constexpr char kSixTracks[] = "Medium=CD-R\nStatus=complete\nTracks=6\n"
                              "[Track1]\nSession=1\nStart=0\nSize=300\n"
                              "[Track2]\nSession=1\nStart=450\nSize=300\n"
                              "[Track3]\nSession=2\nStart=20000\nSize=300\n"
                              "[Track4]\nSession=2\nStart=20450\nSize=300\n"
                              "[Track5]\nSession=2\nStart=20900\nSize=300\n"
                              "[Track6]\nSession=2\nStart=21350\nSize=300\n";

// An audio track at 0 and a mode-1 track at 15000, closed.
constexpr char kAudioThenData[] = "Medium=CD-R\nStatus=complete\nTracks=2\n"
                                  "[Track1]\nSession=1\nStart=0\nSize=15000\nType=audio\nBlockSize=2352\n"
                                  "[Track2]\nSession=1\nStart=15000\nSize=9000\n";

// Used together with kOtherMedium for swaps: the two differ in medium type and in track size, 300
// against 600 blocks.
constexpr char kOneDataTrack[] = "Medium=CD-ROM\nTracks=1\n[Track1]\nStart=0\nSize=300\n";
// What the disc information of a closed rewritable disc tells from the pressed one.
constexpr char kOtherMedium[] = "Medium=CD-RW\nStatus=complete\nTracks=1\n[Track1]\nStart=0\nSize=600\n";

class DiscQueries : public disctest::VirtualDriveAt {
protected:
    // A drive's structure read, as Attach makes it (0x53E) or for the identity (2).
    Ref<orbx::ICDInfo> read(orbx::ICDR* disc, std::uint32_t flags)
    {
        // GetDrive returns a counted reference. Adopting it releases the drive when this helper
        // returns, and the structure read is handed on to the caller as an owned reference.
        Ref<orbx::ICDReader_Internal> reader = Ref<orbx::ICDReader_Internal>::adopt(disc->GetDrive());
        return Ref<orbx::ICDInfo>::adopt(reader->ReadDiscInfo(flags));
    }
};

TEST_F(DiscQueries, TracksAreCountedOverAllSessionsAndIndexesOutsideGiveNothing)
{
    open(kSixTracks);
    Ref<orbx::ICDR> disc = create();
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 2);
    EXPECT_EQ(disc->GetTrackCount(), 6);
    EXPECT_TRUE(disc->IsMultisession());
    // The index is zero-based and runs on across sessions: session 1 holds indexes 0 and 1, so
    // index 3 is the second track of session 2, number 4 at block 20450.
    auto third = Ref<orbx::ITrack>::adopt(disc->GetTrack(3));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->GetTrackNumber(), 4);
    EXPECT_EQ(third->GetStart(), 20450);
    auto session = Ref<orbx::ISession>::adopt(third->GetSession());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->GetNumber(), 2);
    auto second = Ref<orbx::ITrack>::adopt(session->GetTrack(1));
    // Compares pointers, so both ways to the track must give the same object and not two equal
    // ones.
    EXPECT_EQ(second.get(), third.get()) << "the second track of the second session";

    ORBX_SetLastError(0, nullptr);
    // 6 is the first index behind the six tracks; INT_MAX would expose index arithmetic that
    // overflows.
    for (std::int32_t index : {6, 7, INT_MAX})
        EXPECT_EQ(disc->GetTrack(index), nullptr) << index;
    // Valid indexes are 0 and 1. The extremes on both sides must be refused as quietly as the near
    // misses -1 and 2.
    for (std::int32_t index : {-1, 2, INT_MIN, INT_MAX})
        EXPECT_EQ(disc->GetSession(index), nullptr) << index;
    EXPECT_EQ(ORBX_GetLastError(), 0) << "an index outside says nothing";
    EXPECT_EQ(disc->GetMaxTrackCount(), 99);
    EXPECT_EQ(disc->GetMaxSessionCount(), 99);
}

TEST_F(DiscQueries, OneOpenSessionIsMultisessionAndOneClosedSessionIsNot)
{
    // Both discs have one session, so the session count can't decide here: the appendable disc
    // counts as multisession, the complete one doesn't.
    struct {
        const char* medium;
        bool multisession;
    } rows[] = {
        {"Medium=CD-R\nStatus=appendable\nTracks=1\n[Track1]\nStart=0\nSize=300\n", true},
        {"Medium=CD-R\nStatus=complete\nTracks=1\n[Track1]\nStart=0\nSize=300\n", false},
    };
    for (const auto& r : rows) {
        open(r.medium);
        {
            Ref<orbx::ICDR> disc = create();
            ASSERT_TRUE(disc);
            ASSERT_EQ(disc->GetSessionCount(), 1) << r.medium;
            EXPECT_EQ(disc->IsMultisession(), r.multisession) << r.medium;
        }
        // The disc went with the inner block, so the drive can be released now; the pointer is
        // cleared so that the released drive isn't used again.
        drive->Release();
        drive = nullptr;
    }
}

TEST_F(DiscQueries, TheDiscInTheDriveChangesWithTheMediumAndForEveryObjectNotAttached)
{
    open(kOneDataTrack);
    Ref<orbx::ICDR> disc = create();
    ASSERT_TRUE(disc);
    EXPECT_FALSE(disc->HasDiscChanged()) << "the same medium";
    // Shows that the answer came from the drive and not from what the disc object remembers.
    const std::vector<int> sent = opcodes();
    EXPECT_NE(std::find(sent.begin(), sent.end(), 0x51), sent.end()) << "the disc information read again";

    // Only pseudo-attached: nothing says the medium is still the one attached.
    Ref<orbx::ICDInfo> structure = read(disc.get(), 0x53E);
    ASSERT_TRUE(structure);
    // With true as its second argument Refresh leaves the disc pseudo-attached. The medium is
    // unchanged, yet HasDiscChanged reports true until Detach and Attach have made a full
    // attachment again.
    ASSERT_TRUE(disc->Refresh(structure.get(), true));
    EXPECT_TRUE(disc->HasDiscChanged());
    disc->Detach();
    ASSERT_TRUE(disc->Attach());
    EXPECT_FALSE(disc->HasDiscChanged());

    // The object still describes the old medium, so it reports a change until Attach takes over
    // the new one.
    swap(kOtherMedium);
    EXPECT_TRUE(disc->HasDiscChanged());
    ASSERT_TRUE(disc->Attach());
    EXPECT_FALSE(disc->HasDiscChanged()) << "attached to the new medium";
    // With the disc information refused there is nothing to compare, and the disc counts as
    // changed, not as unchanged.
    refuse(0x51);
    EXPECT_TRUE(disc->HasDiscChanged()) << "a drive that cannot say";
}

TEST_F(DiscQueries, TheIdentityReadComparesOnlyTheBytesThatNameADisc)
{
    open(kOneDataTrack);
    Ref<orbx::ICDR> disc = create();
    ASSERT_TRUE(disc);
    Ref<orbx::ICDInfo> identity = read(disc.get(), 2);
    ASSERT_TRUE(identity);
    ASSERT_NE(identity->GetDiscInformation(), nullptr);
    EXPECT_TRUE(disc->IsSameDisc(identity.get()));

    // A row flips bits of one byte by XOR. Byte 2 shows the finest case: 0xEF flips everything
    // except bit 4 and the disc stays the same, while 0x10 flips bit 4 alone and makes it another
    // disc. Changes in bytes 0, 1, 7, 8 and 24 are ignored.
    struct {
        int byte;
        std::uint8_t flip;
        bool same;
    } rows[] = {
        {7, 0xFF, true},  {8, 0xFF, true},  {2, 0xEF, true},  {0, 0xFF, true},  {1, 0xFF, true},
        {24, 0xFF, true}, {2, 0x10, false}, {3, 0x01, false}, {4, 0x01, false}, {5, 0x01, false},
        {6, 0x01, false}, {9, 0x01, false}, {10, 0x01, false}, {11, 0x01, false}, {12, 0x01, false},
        {15, 0x80, false}, {16, 0x01, false}, {19, 0x01, false}, {20, 0x01, false}, {23, 0x01, false},
    };
    for (const auto& r : rows) {
        // A fresh copy is made for the row, so the flips of earlier rows don't add up.
        orbx::CDInfoRecord record;
        auto* changed = new orbx::CCDInfo_Impl(record);
        // The buffer has to be allocated before the copy, because GetDiscInformation supplies the
        // address that memcpy writes to.
        changed->Allocate(static_cast<std::int32_t>(orbx::CDInfoBuffer::DiscInformation), 1);
        std::memcpy(changed->GetDiscInformation(), identity->GetDiscInformation(), orbx::kDiscInformationSize);
        changed->GetDiscInformation()[r.byte] ^= r.flip;
        EXPECT_EQ(disc->IsSameDisc(changed), r.same) << "byte " << r.byte << " ^ " << int(r.flip);
        changed->Release();
    }
    // Nothing is allocated for this one, so it has no disc information to compare and can't match.
    orbx::CDInfoRecord empty;
    auto* none = new orbx::CCDInfo_Impl(empty);
    EXPECT_FALSE(disc->IsSameDisc(none)) << "no disc information";
    none->Release();
    EXPECT_FALSE(disc->IsSameDisc(nullptr));
    // Flags 3 leave the object unattached although the drive holds the very medium that the
    // identity was read from.
    Ref<orbx::ICDR> unattached = create(3);
    EXPECT_FALSE(unattached->IsSameDisc(identity.get())) << "no identity of its own";
}

TEST_F(DiscQueries, TwoObjectsShowTheSameDiscOnlyInTheSameDriveWithTheSameMedium)
{
    open(kOneDataTrack);
    Ref<orbx::ICDR> first = create();
    Ref<orbx::ICDR> second = create();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsSameDiscAs(second.get()));
    EXPECT_TRUE(second->IsSameDiscAs(first.get()));
    EXPECT_FALSE(first->IsSameDiscAs(nullptr));
    // Only the second object attaches again. The first keeps its description of the old medium, so
    // the two differ whichever of them is asked.
    swap(kOtherMedium);
    ASSERT_TRUE(second->Attach());
    EXPECT_FALSE(first->IsSameDiscAs(second.get()));
    EXPECT_FALSE(second->IsSameDiscAs(first.get()));
}

TEST_F(DiscQueries, TheIdentityTextNamesTheDiscUntilTheMediumIsSwapped)
{
    open(kAudioThenData);
    Ref<orbx::ICDR> disc = create();
    ASSERT_TRUE(disc);
    const std::string id = text(disc->GetDiscId());
    orbx::DiscId parsed;
    ASSERT_TRUE(parsed.Parse(id)) << id;
    EXPECT_EQ(parsed.typeName, "CD-R");
    ASSERT_EQ(parsed.tracks.size(), 2u);
    // A track is its start block and whether it holds data: the audio track at 0 gives false, the
    // mode-1 track at 15000 gives true.
    EXPECT_EQ(parsed.tracks[0], (orbx::DiscId::Track{0, false}));
    EXPECT_EQ(parsed.tracks[1], (orbx::DiscId::Track{15000, true}));
    EXPECT_EQ(parsed.end, disc->GetLastSessionEnd());
    // The last track starts at 15000 and has 9000 blocks, so it ends at 24000; the session end may
    // lie further out but not before that.
    EXPECT_GE(parsed.end, 24000) << "the session ends behind its last track";
    EXPECT_TRUE(parsed.finalized);
    EXPECT_TRUE(disc->MatchesDiscId(stringOf(id).get()));
    // A text for the same medium type but another disc, so agreement in the type alone is not
    // enough.
    EXPECT_FALSE(disc->MatchesDiscId(stringOf("discid:CD-R.0.0.F").get()));
    EXPECT_FALSE(disc->MatchesDiscId(nullptr));

    // Sizes and types stay as they were and just the second track moves, from 15000 to 15150. That
    // has to be enough to change the identity text.
    swap("Medium=CD-R\nStatus=complete\nTracks=2\n"
         "[Track1]\nSession=1\nStart=0\nSize=15000\nType=audio\nBlockSize=2352\n"
         "[Track2]\nSession=1\nStart=15150\nSize=9000\n");
    ASSERT_TRUE(disc->Attach());
    EXPECT_FALSE(disc->MatchesDiscId(stringOf(id).get()));
    EXPECT_NE(text(disc->GetDiscId()), id);

    Ref<orbx::ICDR> unattached = create(3);
    // Without an attachment the text is this fixed form and not null, so callers get a string to
    // release here too.
    EXPECT_EQ(text(unattached->GetDiscId()), "discid:UNKNOWN.0.0.W");
}

TEST_F(DiscQueries, TheDiscAndItsSessionsAndTracksNameTheirDriveAndTheirBytes)
{
    // Set before open so that the drive is made on adapter 1, which then appears as the first
    // number in the locators below.
    adapter = 1;
    open(kOneDataTrack);
    Ref<orbx::ICDR> disc = create();
    ASSERT_TRUE(disc);
    EXPECT_EQ(text(disc->GetLocator(8)), "mmcdisc:/1/0/0/mode1");
    EXPECT_EQ(text(disc->GetLocator(-3)), "mmcdisc:/1/0/0/audio");
    auto track = Ref<orbx::ITrack>::adopt(disc->GetTrack(0));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->GetSectorFormat(), 8);
    // The slice is given in bytes: 300 blocks of 2048 bytes are 614400. The raw format below
    // counts 2352 bytes a block, so the same track spans 705600.
    EXPECT_EQ(text(track->GetLocator()), "embobj:mmcdisc:/1/0/0/mode1#flat:slice(0,614400)");
    EXPECT_EQ(text(track->GetLocatorInFormat(0)), "embobj:mmcdisc:/1/0/0/raw#flat:slice(0,705600)");
    auto session = Ref<orbx::ISession>::adopt(disc->GetSession(0));
    ASSERT_TRUE(session);
    // The session's bounds come from the object itself, so this checks the conversion from blocks
    // to bytes and the text form, not particular positions.
    const std::string expected = "embobj:mmcdisc:/1/0/0/mode1#flat:slice(" + std::to_string(session->GetStart() * 2048) +
                                 "," + std::to_string(session->GetLength() * 2048) + ")";
    EXPECT_EQ(text(session->GetLocator(8)), expected);
}

// A structure read whose layer sizes are the script's; everything else is the drive's.
class ScriptedLayers final : public orbx::ICDInfo {
public:
    ScriptedLayers(orbx::ICDInfo* real, std::uint32_t layers) : real_(real), layers_(layers) {}
    std::int32_t AddRef() override { return ++count_; }
    // Deletes itself at zero, so an instance has to come from new. The count starts at 1 for the
    // creator.
    std::int32_t Release() override
    {
        if (--count_ > 0)
            return count_;
        delete this;
        return 0;
    }
    // Answers to interface 0 alone and adds a reference on success; other numbers get null and
    // false.
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    // The temporary Ref gives its reference on the cloned structure back at the end of the
    // expression, after the new wrapper has stored the structure. The scripted layer count goes
    // along, so a clone doesn't fall back to the drive's own.
    orbx::ICDInfo* Clone() override { return new ScriptedLayers(Ref<orbx::ICDInfo>::adopt(real_->Clone()).get(), layers_); }
    bool Allocate(std::int32_t kind, std::uint32_t count) override { return real_->Allocate(kind, count); }
    std::uint8_t* GetDiscInformation() override { return real_->GetDiscInformation(); }
    std::uint8_t* GetSessionInformation() override { return real_->GetSessionInformation(); }
    std::uint32_t GetPmaCount() override { return real_->GetPmaCount(); }
    std::uint8_t* GetPma() override { return real_->GetPma(); }
    std::uint32_t GetTocCount() override { return real_->GetTocCount(); }
    std::uint8_t* GetToc() override { return real_->GetToc(); }
    std::uint32_t GetTrackCount() override { return real_->GetTrackCount(); }
    std::uint8_t* GetTrackInformation() override { return real_->GetTrackInformation(); }
    std::uint32_t GetCapacity() override { return real_->GetCapacity(); }
    std::uint32_t GetFullTocCount() override { return real_->GetFullTocCount(); }
    std::uint8_t* GetFullToc() override { return real_->GetFullToc(); }
    std::uint32_t GetCDTextPackCount() override { return real_->GetCDTextPackCount(); }
    std::uint8_t* GetCDTextPacks() override { return real_->GetCDTextPacks(); }
    const char* GetDiscTypeName() override { return real_->GetDiscTypeName(); }
    const char* GetFamilyName() override { return real_->GetFamilyName(); }
    std::int32_t GetDiscTypeIndex() override { return real_->GetDiscTypeIndex(); }
    std::int32_t GetCategory() override { return real_->GetCategory(); }
    bool IsErasable() override { return real_->IsErasable(); }
    std::uint32_t GetLayerCount() override { return layers_; }
    // Reports no size for any layer, which makes the disc object work the sizes out from its
    // recorded end.
    std::uint64_t GetLayerSize(std::uint32_t) override { return 0; }
    std::uint64_t GetReadCompatibilityAddress() override { return real_->GetReadCompatibilityAddress(); }
    std::uint64_t GetCapacity64() override { return real_->GetCapacity64(); }
    std::uint64_t GetLastAddress() override { return real_->GetLastAddress(); }
    // Bit 0 of the flags decides whether the memory is freed; without it the call does nothing
    // here.
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & 1)
            delete this;
    }

private:
    // Private, so an instance can't live on the stack or be deleted from outside, past the
    // reference count.
    ~ScriptedLayers() = default;
    Ref<orbx::ICDInfo> real_;
    std::uint32_t layers_;
    std::int32_t count_ = 1;
};

TEST_F(DiscQueries, LayersWithoutReportedSizesSplitTheRecordedEndInWholeBlockingUnits)
{
    // With two layers, layer 0 is half the end rounded up to a multiple of 16 and layer 1 is the
    // rest. For 4000001 the half is 2000000 in whole blocks, already a multiple of 16, so the odd
    // block goes to layer 1.
    struct {
        std::int64_t end;
        std::uint32_t layers;
        std::int64_t layer0, layer1;
    } rows[] = {
        {4000000, 2, 2000000, 2000000},
        {4000001, 2, 2000000, 2000001},
        {4000030, 2, 2000016, 2000014},  // 2000015 rounded up to 16
        {4000000, 0, 0, 0},              // BD media report no layers
        {4000000, 1, 4000000, 0},        // no second layer
    };
    for (const auto& r : rows) {
        open("Medium=DVD+R-DL\nStatus=complete\nTracks=1\n[Track1]\nStart=0\nSize=" + std::to_string(r.end) + "\n");
        {
            Ref<orbx::ICDR> disc = create();
            ASSERT_TRUE(disc);
            Ref<orbx::ICDInfo> real = read(disc.get(), 0x53E);
            ASSERT_TRUE(real);
            auto* scripted = new ScriptedLayers(real.get(), r.layers);
            ASSERT_TRUE(disc->Refresh(scripted, false));
            // Gives up the creation reference at once; the layer queries below depend on the
            // reference that the disc took in Refresh.
            scripted->Release();
            ASSERT_EQ(disc->GetLastSessionEnd(), r.end);
            EXPECT_EQ(disc->GetBlockingFactor(), 16);
            EXPECT_EQ(disc->GetLayerCount(), static_cast<std::int32_t>(r.layers));
            EXPECT_EQ(disc->GetLayerSize(0), r.layer0) << r.end << " over " << r.layers;
            EXPECT_EQ(disc->GetLayerSize(1), r.layer1) << r.end << " over " << r.layers;
            // Indexes on either side of 0 and 1 give size 0 and no failure.
            EXPECT_EQ(disc->GetLayerSize(-1), 0);
            EXPECT_EQ(disc->GetLayerSize(2), 0);
        }
        drive->Release();
        drive = nullptr;
    }
}

// Mode 0 leaves the answer to the disc status, except on media that read as complete whether
// or not anything was written on them: there a file system decides.
TEST_F(DiscQueries, TheHeuristicBlankModeSetsTheAnswerOrLeavesItToTheDiscStatus)
{
    constexpr char kCompleteCdR[] = "Medium=CD-R\nStatus=complete\nTracks=1\n[Track1]\nStart=0\nSize=300\n";
    constexpr char kFormattedDvdPlusRw[] = "Medium=DVD+RW\nFormatted=1\n";
    const disctest::Bytes iso = disctest::readFile(disctest::windowsPathOf(ORBX_TESTDATA_DIR "/libcdio/copying.iso"));
    ASSERT_FALSE(iso.empty());
    // Mode 1 answers not blank even for an empty CD-R, and modes 2 and 7 answer blank even for a
    // complete one. In mode 0 the formatted DVD+RW has status 2 both times, and the ISO volume
    // turns its answer from blank to not blank.
    struct {
        const char* medium;
        bool holdsIso;
        std::int32_t mode;
        std::int32_t status;
        bool blank;
    } rows[] = {
        {"Medium=CD-R\n", false, 0, 0, true},
        {kCompleteCdR, false, 0, 2, false},
        {"Medium=CD-R\n", false, 1, 0, false},
        {kCompleteCdR, false, 2, 2, true},
        {kCompleteCdR, false, 7, 2, true},
        {"Medium=CD-R\n", false, -1, 0, true},
        {kFormattedDvdPlusRw, false, 0, 2, true},
        {kFormattedDvdPlusRw, true, 0, 2, false},
        {kFormattedDvdPlusRw, false, 1, 2, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.medium << (r.holdsIso ? "holding an ISO volume, " : "") << "mode "
                                        << r.mode);
        // The image is written before open, under the name built from the current load number, so
        // that the drive finds the volume when the medium is loaded.
        if (r.holdsIso)
            bus.folder.write("disc" + std::to_string(loads) + ".img", std::string(iso.begin(), iso.end()));
        open(r.medium);
        {
            Ref<orbx::ICDR> disc = create();
            ASSERT_TRUE(disc);
            EXPECT_EQ(disc->GetDiscStatus(), r.status);
            disc->SetHeuristicBlankMode(r.mode);
            // The mode reads back as it was set, so values such as 7 and -1 are kept and not
            // clamped.
            EXPECT_EQ(disc->GetHeuristicBlankMode(), r.mode);
            EXPECT_EQ(disc->IsHeuristicallyBlank(), r.blank);
        }
        drive->Release();
        drive = nullptr;
    }
}

TEST_F(DiscQueries, TheOverwriteClassOfARealDiscFollowsItsTypeAndForADvdMinusRwItsBlankState)
{
    // The two DVD-RW rows differ in their content: blank gives InPlace, a closed track gives
    // Unknown. The formatted DVD+RW is InPlace although its status reads as complete.
    struct {
        const char* medium;
        orbx::OverwriteClass expected;
    } rows[] = {
        {"Medium=CD-ROM\n", orbx::OverwriteClass::ReadOnly},
        {"Medium=CD-R\n", orbx::OverwriteClass::Sequential},
        {"Medium=DVD-RW\n", orbx::OverwriteClass::InPlace},
        {"Medium=DVD-RW\nStatus=complete\nTracks=1\n[Track1]\nStart=0\nSize=300\n", orbx::OverwriteClass::Unknown},
        {"Medium=DVD+RW\nFormatted=1\n", orbx::OverwriteClass::InPlace},
    };
    for (const auto& r : rows) {
        open(r.medium);
        {
            Ref<orbx::ICDR> disc = create();
            ASSERT_TRUE(disc) << r.medium;
            EXPECT_EQ(orbx::GetDiscOverwriteClass(disc.get()), r.expected) << r.medium;
            EXPECT_EQ(orbx::GetDiscOverwriteClassOf(disc.get()), r.expected) << r.medium;
        }
        drive->Release();
        drive = nullptr;
    }
}

TEST_F(DiscQueries, ACloneDescribesTheDiscWithoutReadingItAndKeepsItsIdentity)
{
    open(kOneDataTrack);
    Ref<orbx::ICDR> disc = create();
    ASSERT_TRUE(disc);
    const std::string id = text(disc->GetDiscId());
    // Clears the log after the identity text was asked for, so the commands found below can only
    // stem from Clone.
    bus.clearLog(adapter, 0);
    Ref<orbx::ICDR> clone = Ref<orbx::ICDR>::adopt(disc->Clone());
    ASSERT_TRUE(clone);
    // Commands that read the disc's structure, such as 0x51 for the disc information and 0x43 for
    // the table of contents, must be absent; others are allowed.
    for (int opcode : opcodes())
        EXPECT_TRUE(opcode != 0x51 && opcode != 0x43 && opcode != 0x52 && opcode != 0x25 && opcode != 0xAD)
            << "structure read 0x" << std::hex << opcode;
    EXPECT_NE(clone.get(), disc.get());
    EXPECT_TRUE(clone->IsAttached());
    EXPECT_EQ(clone->GetTrackCount(), 1);
    EXPECT_EQ(text(clone->GetDiscId()), id);
    EXPECT_TRUE(clone->IsSameDiscAs(disc.get()));
    // HasDiscChanged reports true for an object that has no identity, so false shows that the
    // clone received one.
    EXPECT_FALSE(clone->HasDiscChanged()) << "the identity came along";
    Ref<orbx::ICDInfo> identity = read(disc.get(), 2);
    EXPECT_TRUE(clone->IsSameDisc(identity.get()));

    // The clone is a disc object of its own: detaching the original leaves it as it is.
    disc->Detach();
    EXPECT_TRUE(clone->IsAttached());
    auto track = Ref<orbx::ITrack>::adopt(clone->GetTrack(0));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->GetLength(), 300);
    // The clone has to notice the swap by itself, since the original is already detached.
    swap(kOtherMedium);
    EXPECT_TRUE(clone->HasDiscChanged());
}

} // namespace
