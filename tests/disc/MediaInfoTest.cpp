// Who made a medium and its burst cutting area: the two read-only objects over the media
// driver's records, and the drive object making them from what a virtual medium carries.
#include "DiscTestSupport.h"
#include "DriveObjectSupport.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "disc/CMediaBCAInfo.h"
#include "disc/CMediaManufacturerInfo.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IMediaBCAInfo.h"
#include "orbx/IMediaManufacturerInfo.h"
#include "driver/MediaDriver.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using orbx::Ref;

// Takes over the reference that came with s, so a getter's result can be passed straight in and is
// released here. A null string turns into "(null)", which makes a comparison fail with readable
// text instead of reading through a null pointer.
std::string narrow(orbx::IString* s)
{
    const Ref<orbx::IString> owned = Ref<orbx::IString>::adopt(s);
    return owned ? std::string(owned->GetA()) : std::string("(null)");
}

// The returned Ref owns the new object's first reference, so callers have nothing to release
// themselves.
Ref<orbx::IMediaBCAInfo> bcaOf(std::int32_t discType, std::uint8_t byte2, std::uint8_t byte3, std::uint8_t byte7)
{
    MediaBCARecord record;
    record.discType = discType;
    record.bca[2] = byte2;
    record.bca[3] = byte3;
    record.bca[7] = byte7;
    return Ref<orbx::IMediaBCAInfo>::adopt(new orbx::CMediaBCAInfo(record));
}

TEST(MediaInfo, ABdIsMarkedByBcaBytesTwoThreeAndSevenAndOtherMediaNever)
{
    // byte2, byte3 and byte7 are the raw bytes put into the record; reads2, reads3 and reads7 are
    // what the getters must give back, which differs for byte 2 and for media that are not BD.
    struct Case {
        std::int32_t discType;
        std::uint8_t byte2, byte3, byte7;
        bool marked;
        std::uint8_t reads2, reads3, reads7;
    };
    // Byte 2 of 0x40 has the low nibble 0 and still marks the disc, while 0x41 has 1 and does not.
    // The two last rows repeat the bytes of the marked BD-RE, so the disc type alone turns their
    // result to false.
    const Case cases[] = {
        {kBdR, 0x40, 0x15, 0x02, true, 0x00, 0x15, 0x02},  // byte 2 counts by its low nibble
        {kBdR, 0x40, 0x15, 0x03, false, 0x00, 0x15, 0x03},
        {kBdR, 0x41, 0x15, 0x02, false, 0x01, 0x15, 0x02},
        {kBdRe, 0x00, 0x15, 0x02, true, 0x00, 0x15, 0x02},
        {kCdR, 0x00, 0x15, 0x02, false, 0, 0, 0},  // not a BD: every getter 0
        {kDvdPlusR, 0x00, 0x15, 0x02, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discType);
        const Ref<orbx::IMediaBCAInfo> bca = bcaOf(c.discType, c.byte2, c.byte3, c.byte7);
        EXPECT_EQ(bca->IsMarkedMedium(), c.marked);
        EXPECT_EQ(bca->GetBCAByte2Low(), c.reads2);
        EXPECT_EQ(bca->GetBCAByte3(), c.reads3);
        EXPECT_EQ(bca->GetBCAByte7(), c.reads7);
        // The disc type comes back even for the CD and DVD rows, whose byte getters answer 0.
        EXPECT_EQ(bca->GetDiscType(), c.discType);
    }
}

TEST(MediaInfo, ManufacturerTextsAndSpeedsStayWithinTheRecord)
{
    // The record starts out zeroed, which gives mediaTypeId its end: the three characters of "R01"
    // are copied in below without a terminator.
    MediaManufacturerRecord record{};
    record.discType = kDvdPlusR;
    record.capacity = -5;
    // With every byte of the field set to 'M', the getter has to stop at the field's size. The
    // check below expects exactly 32 characters.
    std::memset(record.manufacturerId, 'M', sizeof record.manufacturerId);  // no zero byte
    std::memcpy(record.mediaTypeId, "R01", 3);
    record.speedCount = 2;
    record.speeds[0] = {2.4, 3324};
    record.speeds[1] = {8.0, 11080};
    record.speeds[2] = {16.0, 22160};  // past the count: not the medium's
    const Ref<orbx::IMediaManufacturerInfo> info =
        Ref<orbx::IMediaManufacturerInfo>::adopt(new orbx::CMediaManufacturerInfo(record));
    EXPECT_EQ(narrow(info->GetManufacturerId()), std::string(32, 'M'));
    EXPECT_EQ(narrow(info->GetMediaId()), "R01");
    EXPECT_EQ(info->GetManufacturerName(), nullptr);
    EXPECT_EQ(info->GetMediumCapacity(), -5);
    EXPECT_EQ(narrow(info->GetDiscTypeName()), "DVD+R");
    ASSERT_EQ(info->GetSpeedCount(), 2u);
    EXPECT_DOUBLE_EQ(info->GetSpeed(1), 8.0);
    EXPECT_EQ(info->GetSpeedValue(0), 3324u);
    // Index 2 is the first past the count of 2. The record does hold 16.0 and 22160 there, so the
    // zeros show that speedCount sets the limit and not the contents; 52 and 1000 lie further out.
    for (std::uint32_t past : {2u, 52u, 1000u}) {
        EXPECT_EQ(info->GetSpeed(past), 0.0) << past;
        EXPECT_EQ(info->GetSpeedValue(past), 0u) << past;
    }
    void* out = nullptr;
    EXPECT_TRUE(info->QueryInterface(orbx::iid::MediaManufacturerInfo, &out));
    EXPECT_EQ(out, info.get());
    // A successful query hands out one more reference to the same object, given back here; the Ref
    // above still holds its own.
    info->Release();
    // out still points at the object from the first query, so finding it null afterwards proves
    // that a refused query overwrites it.
    EXPECT_FALSE(info->QueryInterface(orbx::iid::DiscType, &out));
    EXPECT_EQ(out, nullptr);
}

class MediaInfoOnDrive : public devtest::MmcDriveTest {
protected:
    // Disc and drive are released before the base fixture takes down the manager and bus that they
    // were opened on.
    void TearDown() override
    {
        close();
        devtest::MmcDriveTest::TearDown();
    }
    // Can be called repeatedly: a test closes one medium before opening the next, and TearDown
    // closes again. Clearing the pointers keeps the second call from releasing twice. The disc
    // goes before the drive that made it.
    void close()
    {
        if (disc)
            disc->Release();
        if (drive)
            drive->Release();
        disc = nullptr;
        drive = nullptr;
        reader = nullptr;
    }
    // The disc object over a virtual medium and the drive it was made by.
    orbx::ICDReader_Internal* open(const std::string& medium, const MediaDriver& driver = kMmcDvdDriver)
    {
        // The medium text is appended behind the Image line, so its keys belong to the section of
        // Adapter0.Target0.
        EXPECT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL RW\nImage=t0.img\n" +
                             medium));
        drive = disctest::openWriterDrive(manager, driver);
        if (!drive)
            return nullptr;
        std::int32_t error = -1;
        disc = drive->CreateDisc(1, &error);
        if (!disc)
            return nullptr;
        reader = disc->GetDrive();
        reader->Release();  // the disc keeps it
        return reader;
    }
    // A drive that makes no such object answers null, which survives the cast and gives an empty
    // Ref; the CD-R case relies on this. reader and disc must be set, so open has to have
    // succeeded first.
    Ref<orbx::IMediaManufacturerInfo> manufacturer()
    {
        return Ref<orbx::IMediaManufacturerInfo>::adopt(
            static_cast<orbx::IMediaManufacturerInfo*>(reader->CreateMediaManufacturerInfo(disc->GetDiscType())));
    }
    Ref<orbx::IMediaBCAInfo> bca()
    {
        return Ref<orbx::IMediaBCAInfo>::adopt(
            static_cast<orbx::IMediaBCAInfo*>(reader->CreateMediaBCAInfo(disc->GetDiscType())));
    }

    // drive and disc each hold a reference that close gives back. reader holds none and is good
    // for use just as long as disc lives.
    orbx::ICDWriter* drive = nullptr;
    orbx::ICDR* disc = nullptr;
    orbx::ICDReader_Internal* reader = nullptr;
};

TEST_F(MediaInfoOnDrive, TheDriveReadsTheMakerTheMediumCarries)
{
    ASSERT_TRUE(open("Medium=DVD+R\nMediaManufacturer=MILLENIA\nMediaTypeId=001\n"));
    Ref<orbx::IMediaManufacturerInfo> dvd = manufacturer();
    ASSERT_TRUE(dvd);
    EXPECT_EQ(narrow(dvd->GetManufacturerId()), "MILLENIA");
    EXPECT_EQ(narrow(dvd->GetMediaId()), "001");
    EXPECT_EQ(dvd->GetDiscType(), kDvdPlusR);
    // The info object is let go before close releases the disc and the drive that it came from.
    dvd.reset();
    close();

    ASSERT_TRUE(open("Medium=BD-R\nMediaManufacturer=MAKER1\nMediaTypeId=BR1\n"));
    Ref<orbx::IMediaManufacturerInfo> bd = manufacturer();
    ASSERT_TRUE(bd);
    EXPECT_EQ(narrow(bd->GetManufacturerId()), "MAKER1");
    EXPECT_EQ(narrow(bd->GetMediaId()), "BR1");
    bd.reset();
    close();

    ASSERT_TRUE(open("Medium=CD-R\n"));
    EXPECT_FALSE(manufacturer()) << "a CD carries no maker's structures";
    EXPECT_FALSE(bca());
}

} // namespace

