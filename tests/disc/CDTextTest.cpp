// CD-Text read from its packs: how texts run across packs and blocks, the double-byte form,
// the block selection and the read-only texts of a complete disc; a real album's packs.
#include "DiscTestSupport.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "disc/CCDText_Impl.h"
#include "orbx/ICDR.h"
#include "orbx/ICDText.h"
#include "orbx/ICDWriter.h"
#include "DriveObjectSupport.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/support/CDRStub.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using orbx::Ref;
using namespace orbx::cd_text_pack;

// Stands in for the disc that a text object belongs to. Only the track count is given here, since
// that is what decides which track numbers can hold texts: with 6 tracks, 1 to 6 are accepted and
// 7 is dropped.
class Disc final : public orbxtest::CDRStub {
public:
    explicit Disc(std::int32_t tracks) : tracks_(tracks) {}
    std::int32_t GetTrackCount() override { return tracks_; }

private:
    std::int32_t tracks_;
};

// The fields of one pack that a test chooses. The block has to stay below 8 and the position below
// 16, because both share one header byte with the double-byte flag.
struct Pack {
    std::uint8_t type, track, block, position;
    std::string text;  // up to twelve bytes, zero-padded
    bool doubleByte = false;
};

// Lays the packs out back to back, 18 bytes each: four of header, twelve of text and two that stay
// zero. The sequence number runs on across blocks and is not restarted for a new one.
disctest::Bytes packsOf(std::initializer_list<Pack> packs)
{
    disctest::Bytes bytes;
    std::uint8_t sequence = 0;
    for (const Pack& p : packs) {
        // The fourth byte holds the flag in bit 7, the block from bit 4 on and the position in the
        // low four bits. Block 2 at position 0 gives 0x20; a double-byte pack at position 6 gives
        // 0x86.
        std::uint8_t pack[18] = {p.type, p.track, sequence++,
                                 static_cast<std::uint8_t>((p.doubleByte ? 0x80 : 0) | p.block << 4 | p.position)};
        for (std::size_t i = 0; i < p.text.size() && i < 12; ++i)
            pack[4 + i] = static_cast<std::uint8_t>(p.text[i]);
        bytes.insert(bytes.end(), pack, pack + 18);
    }
    return bytes;
}

// Takes over the caller's reference and copies the characters before letting it go. A null string
// becomes "(none)", so that a missing text can be told from an empty one.
std::wstring text(orbx::IString* s)
{
    const Ref<orbx::IString> owned = Ref<orbx::IString>::adopt(s);
    return owned ? std::wstring(owned->GetW()) : L"(none)";
}

class CDText : public ::testing::Test {
protected:
    Ref<orbx::ICDText> parse(const disctest::Bytes& packs, std::int32_t tracks = 6, bool readOnly = false)
    {
        // Each disc is allocated on its own, so its address holds when the vector grows with a
        // later parse in the same test.
        discs.push_back(std::make_unique<Disc>(tracks));
        // The bytes are often a temporary that dies with the calling statement, so the object has
        // to take its texts out of them while it is constructed.
        return Ref<orbx::ICDText>::adopt(new orbx::CCDText_Impl(disctest::manager().get(), discs.back().get(), packs.data(),
                                                               static_cast<std::int32_t>(packs.size() / 18), readOnly));
    }

    // Each text object holds its disc to its end: the discs outlive them.
    std::vector<std::unique_ptr<Disc>> discs;
};

TEST_F(CDText, TextsRunAcrossPacksAndPaddingGivesEmptyTexts)
{
    using namespace std::string_literals;
    // An album name, then a first song that the next pack finishes, a second song, and padding.
    Ref<orbx::ICDText> t =
        parse(packsOf({{Title, 0, 0, 0, "ALBUM\0SONGAB"s}, {Title, 1, 0, 6, "\0SONGCD\0\0\0\0\0"s}}));
    EXPECT_EQ(text(t->GetDiscText(Title)), L"ALBUM");
    EXPECT_EQ(text(t->GetTrackText(1, Title)), L"SONGAB");
    EXPECT_EQ(text(t->GetTrackText(2, Title)), L"SONGCD");
    for (int track = 3; track <= 6; ++track)
        EXPECT_EQ(text(t->GetTrackText(track, Title)), L"") << track;
    EXPECT_EQ(text(t->GetTrackText(1, Performer)), L"(none)");

    // Twenty characters: twelve in the first pack, eight appended from the next.
    t = parse(packsOf({{Performer, 1, 0, 0, "ABCDEFGHIJKL"}, {Performer, 1, 0, 12, "MNOPQRST"}}));
    EXPECT_EQ(text(t->GetTrackText(1, Performer)), L"ABCDEFGHIJKLMNOPQRST");

    // Double-byte packs hold six characters, low byte first, and carry by a limit of six.
    const std::string wide = "A\0B\0C\0D\0E\0F\0"s;
    // The position counts characters, not bytes: the first pack's twelve bytes are six characters,
    // so the second one carries 6.
    t = parse(packsOf({{Title, 2, 0, 0, wide, true}, {Title, 2, 0, 6, "G\0\0\0"s, true}}));
    EXPECT_EQ(text(t->GetTrackText(2, Title)), L"ABCDEFG");

    // A text for a track the disc does not have is dropped; other pack types are skipped.
    t = parse(packsOf({{Title, 7, 0, 0, "NOWHERE"}, {0x8F, 0, 0, 0, "SIZEINFO"}}), 6);
    EXPECT_EQ(t->GetTrackText(7, Title), nullptr);
    EXPECT_EQ(text(t->GetDiscText(0x8F)), L"(none)");
}

TEST_F(CDText, BlocksCountFromTheHighestNumberAndTheLastIsSelected)
{
    // Block 1 gets no pack, yet it counts: the highest number is 2, which makes three blocks.
    Ref<orbx::ICDText> t = parse(packsOf({{Title, 0, 0, 0, "FIRST"}, {Title, 0, 2, 0, "THIRD"}}));
    ASSERT_EQ(t->GetTextBlockCount(), 3);
    EXPECT_EQ(t->GetTextBlock(), 2);
    EXPECT_EQ(text(t->GetDiscText(Title)), L"THIRD");
    t->SetTextBlock(1);
    EXPECT_EQ(t->GetDiscText(Title), nullptr) << "block 1 has no texts";
    // With three blocks the valid numbers are 0 to 2. A number on either side is ignored and
    // leaves block 1 selected.
    for (std::int32_t outside : {3, -1}) {
        t->SetTextBlock(outside);
        EXPECT_EQ(t->GetTextBlock(), 1) << outside;
    }
    t->SetTextBlock(0);
    EXPECT_EQ(text(t->GetDiscText(Title)), L"FIRST");
    // Track 0 does not lead to the disc's own text, although packs use that number for it;
    // GetDiscText is the way there.
    EXPECT_EQ(t->GetTrackText(0, Title), nullptr);
    EXPECT_EQ(t->GetTrackText(7, Title), nullptr);

    // Without packs there is still one block, number 0, and it is the selected one.
    const Ref<orbx::ICDText> none = parse({});
    EXPECT_EQ(none->GetTextBlockCount(), 1);
    EXPECT_EQ(none->GetTextBlock(), 0);
}

TEST_F(CDText, ACompleteDiscsTextsCannotBeChanged)
{
    const Ref<orbx::IString> other = Ref<orbx::IString>::adopt(disctest::manager()->CreateString("OTHER", -1));
    Ref<orbx::ICDText> open = parse(packsOf({{Title, 0, 0, 0, "ALBUM"}}), 2, false);
    EXPECT_FALSE(open->IsReadOnly());
    EXPECT_TRUE(open->SetDiscText(Title, other.get()));
    // No pack brought a composer, so setting a text also works for a type that had none. Tracks 0
    // and 3 are refused below because this disc has tracks 1 and 2 only.
    EXPECT_TRUE(open->SetTrackText(2, Composer, other.get()));
    EXPECT_FALSE(open->SetTrackText(3, Composer, other.get()));
    EXPECT_FALSE(open->SetTrackText(0, Composer, other.get()));
    EXPECT_EQ(text(open->GetDiscText(Title)), L"OTHER");
    EXPECT_EQ(text(open->GetTrackText(2, Composer)), L"OTHER");

    Ref<orbx::ICDText> complete = parse(packsOf({{Title, 0, 0, 0, "ALBUM"}}), 2, true);
    EXPECT_TRUE(complete->IsReadOnly());
    EXPECT_FALSE(complete->SetDiscText(Title, other.get()));
    EXPECT_FALSE(complete->SetTrackText(1, Title, other.get()));
    EXPECT_EQ(text(complete->GetDiscText(Title)), L"ALBUM");
    void* out = nullptr;
    EXPECT_TRUE(complete->QueryInterface(orbx::iid::CDText, &out));
    // Gives back the reference that the successful query added; the refused query after it adds
    // none.
    complete->Release();
    EXPECT_FALSE(complete->QueryInterface(orbx::iid::DiscType, &out));
    orbx::ICDR* owner = complete->GetDisc();
    EXPECT_EQ(owner, discs.back().get());
    owner->Release();
}

TEST_F(CDText, AnAlbumsPacksGiveItsTextsInBothBlocks)
{
    const disctest::Bytes packs = disctest::readFile(disctest::windowsPathOf(ORBX_TESTDATA_DIR "/libcdio/cdtext.cdt"));
    // Stops here if the file could not be read, before the texts are compared.
    ASSERT_GE(packs.size(), 18u);
    Ref<orbx::ICDText> t = parse(packs, 3, true);
    ASSERT_EQ(t->GetTextBlockCount(), 2);
    EXPECT_EQ(t->GetTextBlock(), 1);
    EXPECT_EQ(text(t->GetTrackText(1, Title)), L"Lied der Freude");
    t->SetTextBlock(0);
    EXPECT_EQ(text(t->GetDiscText(Title)), L"Joyful Nights");
    EXPECT_EQ(text(t->GetDiscText(Performer)), L"United Cat Orchestra");
    EXPECT_EQ(text(t->GetTrackText(1, Title)), L"Song of Joy");
    EXPECT_EQ(text(t->GetTrackText(2, Title)), L"Humpty Dumpty");
    EXPECT_EQ(text(t->GetTrackText(3, Title)), L"Mee Owwww");
}

// The disc object reads a virtual audio CD's CD-Text anew for each request.
class CDTextOnDrive : public devtest::MmcDriveTest {
protected:
    // Lets go of the disc first, then of the drive that created it, and only then takes down the
    // fixture below both. Either may be null when a test ended early.
    void TearDown() override
    {
        if (disc)
            disc->Release();
        if (drive)
            drive->Release();
        devtest::MmcDriveTest::TearDown();
    }
    // The extra text lands in the target's section, ahead of the first track's heading, so it must
    // be whole key lines ending in a newline. The results go into members that are overwritten
    // without a release: a second call needs both released and cleared first.
    orbx::ICDR* open(const std::string& extra)
    {
        EXPECT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL RW\nImage=t0.img\nMedium=CD-ROM\nTracks=3\n" +
                             extra +
                             "[Adapter0.Target0.Track1]\nStart=0\nSize=300\nType=audio\nBlockSize=2352\n"
                             "[Adapter0.Target0.Track2]\nStart=300\nSize=300\nType=audio\nBlockSize=2352\n"
                             "[Adapter0.Target0.Track3]\nStart=600\nSize=300\nType=audio\nBlockSize=2352\n"));
        drive = disctest::openWriterDrive(manager);
        if (!drive)
            return nullptr;
        std::int32_t error = -1;
        disc = drive->CreateDisc(0, &error);
        return disc;
    }
    Ref<orbx::ICDText> cdText()
    {
        // The object comes back as an untyped pointer with a reference that the Ref takes over. A
        // null result gives an empty Ref.
        return Ref<orbx::ICDText>::adopt(static_cast<orbx::ICDText*>(disc->GetDiscInfo(1, orbx::iid::CDText)));
    }

    orbx::ICDWriter* drive = nullptr;
    orbx::ICDR* disc = nullptr;
};

TEST_F(CDTextOnDrive, AnAlbumsTextsComeFromTheDiscAndNothingWithoutThem)
{
    ASSERT_TRUE(open("CdTextFile=" ORBX_TESTDATA_DIR "/libcdio/cdtext.cdt\n"));
    ASSERT_EQ(disc->GetTrackCount(), 3);
    const Ref<orbx::ICDText> t = cdText();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsReadOnly()) << "a pressed disc is complete";
    ASSERT_EQ(t->GetTextBlockCount(), 2);
    EXPECT_EQ(t->GetTextBlock(), 1);
    t->SetTextBlock(0);
    EXPECT_EQ(text(t->GetDiscText(Title)), L"Joyful Nights");
    EXPECT_EQ(text(t->GetDiscText(Performer)), L"United Cat Orchestra");
    EXPECT_EQ(text(t->GetTrackText(1, Title)), L"Song of Joy");
    EXPECT_EQ(text(t->GetTrackText(3, Title)), L"Mee Owwww");
    // The first object is still held by t, so a new one cannot turn up at the same address by
    // chance.
    EXPECT_NE(cdText().get(), t.get()) << "each request reads the disc again";
    disc->Release();
    // Cleared so that neither TearDown nor the next open meets a pointer already released.
    disc = nullptr;
    drive->Release();
    drive = nullptr;

    ASSERT_TRUE(open(""));
    EXPECT_FALSE(cdText()) << "no packs, no object";
}

} // namespace
