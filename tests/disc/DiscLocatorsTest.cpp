// The texts that name a drive's disc, a session or a track: the drive's address, the name of
// the sector format, and slices counted in bytes of that format's blocks.
#include "DiscTestSupport.h"

#include "orbx/IString.h"
#include "disc/DiscLocators.h"
#include "orbx/DriveInfo.h"
#include "tests/support/CDRStub.h"
#include "tests/support/CDWriterStub.h"
#include "tests/support/SessionStubs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A drive at an address, or one whose device information cannot be read.
class AddressedDrive final : public orbxtest::CDWriterStub {
public:
    // The address is taken as int and cut to bytes only in GetDeviceInfo, which lets a case pass
    // 0xFF and see how the byte is read back.
    AddressedDrive(int adapter, int target, int lun, bool answers = true)
        : CDWriterStub(WriterCaps{}), adapter_(adapter), target_(target), lun_(lun), answers_(answers)
    {
    }
    bool GetDeviceInfo(DriveInfo* out) override
    {
        // Leaves the caller's structure untouched, so the zeros in the resulting text have to come
        // from the code that asked.
        if (!answers_)
            return false;
        out->hostAdapter = static_cast<std::uint8_t>(adapter_);
        out->target = static_cast<std::uint8_t>(target_);
        out->lun = static_cast<std::uint8_t>(lun_);
        return true;
    }
    // Picks out the interface the locator functions take, so the cases need no cast of their own.
    orbx::ICDReader_Internal* reader() { return this; }

private:
    int adapter_, target_, lun_;
    bool answers_;
};

class DiscOn final : public orbxtest::CDRStub {
public:
    // The drive is borrowed without a reference and must outlive the disc. GetDrive adds one for
    // each caller, which the closing counts of the slice test depend on.
    explicit DiscOn(orbx::ICDReader_Internal* drive) : drive_(drive) {}
    orbx::ICDReader_Internal* GetDrive() override
    {
        drive_->AddRef();
        return drive_;
    }

private:
    orbx::ICDReader_Internal* drive_;
};

class TrackOn final : public orbxtest::TrackStub {
public:
    // Borrowed in the same way, with GetDisc adding the caller's reference.
    explicit TrackOn(orbx::ICDR* disc) : disc_(disc) {}
    orbx::ICDRom* GetDisc() override
    {
        disc_->AddRef();
        return disc_;
    }

private:
    orbx::ICDR* disc_;
};

class SessionAt final : public orbxtest::SessionStub {
public:
    std::int64_t GetStart() override { return start; }
    std::int64_t GetLength() override { return length; }
    std::int64_t start = 0;
    std::int64_t length = 0;
};

// Takes over the reference. The characters are copied before the release, since they belong to the
// string object and may go with it.
std::string textOf(orbx::IString* s)
{
    std::string text = s ? s->GetA() : "(null)";
    if (s)
        s->Release();
    return text;
}

TEST(DiscLocators, TheDiscLocatorIsTheDriveAddressAndTheFormatName)
{
    auto drive = orbx::Ref<AddressedDrive>::adopt(new AddressedDrive(2, 1, 0));
    const auto manager = disctest::manager();
    // Several formats share a name: 13, 9 and 14 are all mode2. Numbers with no name of their own,
    // such as 99, fall back to raw and are not refused.
    struct {
        std::int32_t format;
        const char* text;
    } rows[] = {
        {8, "mmcdisc:/2/1/0/mode1"},       {11, "mmcdisc:/2/1/0/raw"},       {13, "mmcdisc:/2/1/0/mode2"},
        {9, "mmcdisc:/2/1/0/mode2"},       {14, "mmcdisc:/2/1/0/mode2"},     {10, "mmcdisc:/2/1/0/mode2form1"},
        {12, "mmcdisc:/2/1/0/mode2form2"}, {-3, "mmcdisc:/2/1/0/audio"},     {0, "mmcdisc:/2/1/0/raw"},
        {-2, "mmcdisc:/2/1/0/raw"},        {7, "mmcdisc:/2/1/0/raw"},        {99, "mmcdisc:/2/1/0/raw"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(textOf(orbx::MakeDiscLocator(drive->reader(), r.format)), r.text) << r.format;

    // Address bytes are signed, and a drive that cannot say where it is gives zeros.
    auto high = orbx::Ref<AddressedDrive>::adopt(new AddressedDrive(0xFF, 3, 1));
    // 0xFF read as a signed byte is -1.
    EXPECT_EQ(orbx::MakeDriveLocator(high->reader()), "mmcdisc:/-1/3/1/");
    auto mute = orbx::Ref<AddressedDrive>::adopt(new AddressedDrive(4, 4, 4, false));
    EXPECT_EQ(orbx::MakeTrackTypeName(mute->reader(), 8), "mmcdisc:/0/0/0/mode1");
}

TEST(DiscLocators, SessionAndTrackSlicesCountBytesOfTheFormatsBlocks)
{
    const auto manager = disctest::manager();
    auto drive = orbx::Ref<AddressedDrive>::adopt(new AddressedDrive(1, 0, 0));
    auto disc = orbx::Ref<DiscOn>::adopt(new DiscOn(drive->reader()));
    // Track and session live on the stack, so the functions must give back exactly what they take
    // from them and never hold on to either.
    TrackOn track(disc.get());
    track.start = 15000;
    track.length = 4500;
    // A slice is the start and the length, each times the block size of the format: 15000 * 2352 =
    // 35280000 and 4500 * 2352 = 10584000 for audio.
    EXPECT_EQ(textOf(orbx::MakeTrackLocator(&track, -3)),
              "embobj:mmcdisc:/1/0/0/audio#flat:slice(35280000,10584000)");
    // Past 2^31 bytes the products stay exact.
    track.start = 1000000;
    track.length = 1;
    EXPECT_EQ(textOf(orbx::MakeTrackLocator(&track, 8)), "embobj:mmcdisc:/1/0/0/mode1#flat:slice(2048000000,2048)");
    track.start = 2000000;
    // The same kind of track in blocks of 2448 bytes: 2000000 * 2448 = 4896000000, more than even
    // an unsigned 32-bit number holds. Such a product has to be formed in 64 bits from the start.
    EXPECT_EQ(textOf(orbx::MakeTrackLocator(&track, 2)), "embobj:mmcdisc:/1/0/0/raw#flat:slice(4896000000,2448)");
    // A format without a block size names an empty slice.
    EXPECT_EQ(textOf(orbx::MakeTrackLocator(&track, 5)), "embobj:mmcdisc:/1/0/0/raw#flat:slice(0,0)");

    SessionAt session;
    session.disc = disc.get();
    // The session begins before block 0, and its offset stays negative: -150 * 2352 = -352800. The
    // length of 2150 blocks gives 5056800.
    session.start = -150;
    session.length = 2150;
    EXPECT_EQ(textOf(orbx::MakeSessionLocator(&session, 0)), "embobj:mmcdisc:/1/0/0/raw#flat:slice(-352800,5056800)");
    EXPECT_EQ(session.count, 1);
    // Every locator made above went from track or session to disc and on to the drive, so one
    // missing release in any of them would show in these counts.
    EXPECT_EQ(disctest::countOf(disc.get()), 1) << "the disc and drive given back";
    EXPECT_EQ(disctest::countOf(drive->reader()), 1);
}

} // namespace
