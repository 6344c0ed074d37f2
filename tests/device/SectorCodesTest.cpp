// Raw CD sectors built in place: the header's address, the mode-1 sectors of a real image and
// of the virtual drive's own encoder, the mode-2 form-1 parity over a zero header, scrambling
// that leaves the sync alone and undoes itself, and the vector form against the plain one.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "device/ScsiManager.h"
#include "device/SectorCodes.h"
#include "drives/ScsiCDRom.h"
#include "tests/device/VirtualBus.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(const std::uint8_t* from, std::size_t count) { return Bytes(from, from + count); }

TEST(RawSectorHeader, SyncAndTheBcdAddressOfLbaPlus150)
{
    struct Case {
        std::int32_t lba;
        std::uint8_t m, s, f;
    };
    for (const Case& c : {Case{0, 0x00, 0x02, 0x00}, Case{-150, 0x00, 0x00, 0x00},
                          Case{(99 * 60 + 59) * 75 + 74 - 150, 0x99, 0x59, 0x74}, Case{4350, 0x01, 0x00, 0x00},
                          Case{74, 0x00, 0x02, 0x74}}) {
        std::uint8_t sector[kRawSectorBytes];
        std::memset(sector, 0xA5, sizeof sector);
        WriteSectorHeader(sector, c.lba, 2);
        EXPECT_EQ(bytes(sector, 12), (Bytes{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
        EXPECT_EQ(bytes(sector + 12, 4), (Bytes{c.m, c.s, c.f, 2})) << c.lba;
        EXPECT_EQ(sector[16], 0xA5) << "nothing after the header";
    }
}

TEST(RawSectorEncoding, ModeOneZeroSectorEqualsTheVirtualDrivesRawSector)
{
    devtest::VirtualBus bus;
    ASSERT_TRUE(bus.load(devtest::cdRomScenario()));
    ScsiCDRom drive(&orbx::scsiManager());
    ASSERT_TRUE(drive.attach(0, 0, 0)) << drive.getErrorText();
    for (std::int32_t lba : {0, 17, 299}) {
        // MMC-6 6.19 READ CD: one whole sector, any type.
        const std::uint8_t cdb[12] = {0xBE, 0, 0, 0, static_cast<std::uint8_t>(lba >> 8), static_cast<std::uint8_t>(lba),
                                      0, 0, 1, 0xF8, 0, 0};
        ASSERT_EQ(drive.executeCdb(12, cdb, kRawSectorBytes, 0), 0);
        std::uint8_t sector[kRawSectorBytes] = {};
        WriteSectorHeader(sector, lba, 1);
        EncodeMode1Sector(sector);
        EXPECT_EQ(bytes(sector, kRawSectorBytes), bytes(drive.getTransferBuffer(), kRawSectorBytes)) << lba;
        EXPECT_EQ(bytes(sector + 2068, 8), Bytes(8, 0));
    }
}

TEST(RawSectorEncoding, ReproducesEveryModeOneSectorOfARealImage)
{
    std::ifstream in(ORBX_TESTDATA_DIR "/libcdio/isofs-m1.bin", std::ios::binary);
    const std::string bin((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bin.empty()) << "isofs-m1.bin is missing from the shared test data";
    ASSERT_EQ(bin.size() % kRawSectorBytes, 0u);
    std::size_t mode1 = 0;
    for (std::size_t i = 0; i < bin.size() / kRawSectorBytes; ++i) {
        const auto* real = reinterpret_cast<const std::uint8_t*>(bin.data()) + i * kRawSectorBytes;
        if (real[15] != 1)
            continue;
        ++mode1;
        std::uint8_t mine[kRawSectorBytes] = {};
        std::memcpy(mine + 16, real + 16, 2048);
        WriteSectorHeader(mine, static_cast<std::int32_t>(i), 1);
        EncodeMode1Sector(mine);
        ASSERT_EQ(bytes(mine, kRawSectorBytes), bytes(real, kRawSectorBytes)) << "sector " << i;
    }
    EXPECT_GT(mode1, 100u);
}

TEST(RawSectorEncoding, ModeTwoFormOneKeepsItsHeaderAndHasTheParityOfAZeroHeader)
{
    std::uint8_t sector[kRawSectorBytes];
    for (std::size_t i = 0; i < sizeof sector; ++i)
        sector[i] = static_cast<std::uint8_t>(i * 7 + 3);
    WriteSectorHeader(sector, 1234, 2);
    const std::uint8_t subheader[8] = {1, 2, 0x08, 0, 1, 2, 0x08, 0};
    std::memcpy(sector + 16, subheader, 8);
    std::uint8_t zeroHeader[kRawSectorBytes];
    std::memcpy(zeroHeader, sector, sizeof sector);
    std::memset(zeroHeader + 12, 0, 4);

    EncodeMode2Form1Sector(sector);
    EncodeMode2Form1Sector(zeroHeader);
    EXPECT_EQ(bytes(sector + 12, 4), (Bytes{0x00, 0x18, 0x34, 0x02})) << "the header stays";
    EXPECT_EQ(bytes(sector + 2072, 280), bytes(zeroHeader + 2072, 280)) << "EDC, P and Q as for a zero header";
    const std::uint32_t edc = ComputeSectorEdc(sector + 16, 2056);
    EXPECT_EQ(sector[2072] | sector[2073] << 8 | sector[2074] << 16 | std::uint32_t(sector[2075]) << 24, edc);
    EXPECT_NE(bytes(sector + 2076, 172), Bytes(172, 0));
}

TEST(RawSectorEncoding, ScramblingSkipsTheSyncAndUndoesItself)
{
    std::uint8_t sector[kRawSectorBytes];
    for (std::size_t i = 0; i < sizeof sector; ++i)
        sector[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    const Bytes before = bytes(sector, sizeof sector);
    ScrambleSector(sector);
    EXPECT_EQ(bytes(sector, 12), bytes(before.data(), 12));
    EXPECT_NE(bytes(sector + 12, 2340), bytes(before.data() + 12, 2340));
    // ECMA-130 Annex B: the sequence starts 0x01, 0x80 (register preset to 1, LSB first).
    EXPECT_EQ(sector[12] ^ before[12], 0x01);
    EXPECT_EQ(sector[13] ^ before[13], 0x80);
    ScrambleSector(sector);
    EXPECT_EQ(bytes(sector, sizeof sector), before);
}

// The form in use is process-wide: every test of the comparison leaves the default behind.
class SectorCodeForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On this project's machines both vector widths are there and are compared.
        UseSectorCodeForm(SectorCodeForm::Vector256);
        widest_ = SectorParityForm();
        if (widest_ == SectorCodeForm::Plain && !SectorEdcIsVector())
            GTEST_SKIP() << "this processor has no vector form of the codes";
    }
    void TearDown() override { UseSectorCodeForm(SectorCodeForm::Vector256); }

    // Every vector form this processor has (the EDC's comes with the 128-bit one).
    std::vector<SectorCodeForm> vectorForms() const
    {
        std::vector<SectorCodeForm> forms;
        for (SectorCodeForm f : {SectorCodeForm::Vector128, SectorCodeForm::Vector256})
            if (f <= widest_)
                forms.push_back(f);
        return forms;
    }

    // The sector as the given form completes it.
    static Bytes encoded(SectorCodeForm form, const Bytes& input, std::int32_t lba, int kind)
    {
        UseSectorCodeForm(form);
        Bytes sector = input;
        WriteSectorHeader(sector.data(), lba, kind == 1 ? 1 : 2);
        if (kind == 1)
            EncodeMode1Sector(sector.data());
        else if (kind == 21)
            EncodeMode2Form1Sector(sector.data());
        else
            EncodeMode2Form2Sector(sector.data());
        return sector;
    }

    SectorCodeForm widest_ = SectorCodeForm::Plain;
};

TEST_F(SectorCodeForms, ANarrowerFormCanBeForcedAndTheWidestComesBack)
{
    UseSectorCodeForm(SectorCodeForm::Plain);
    EXPECT_EQ(SectorParityForm(), SectorCodeForm::Plain);
    EXPECT_FALSE(SectorEdcIsVector());
    UseSectorCodeForm(SectorCodeForm::Vector128);
    EXPECT_LE(SectorParityForm(), SectorCodeForm::Vector128);
    UseSectorCodeForm(SectorCodeForm::Vector256);
    EXPECT_EQ(SectorParityForm(), widest_);
}

TEST_F(SectorCodeForms, VectorFormGivesThePlainFormsBytesForRandomSectorsOfEveryModeAndAddress)
{
    std::mt19937 random(2352);
    // Addresses of the pregap, the first sector, each BCD digit's carry and the last of 99:59:74;
    // random data fills every byte, so that stale parity or header bytes would show.
    const std::int32_t addresses[] = {-150, -1, 0, 9, 74, 75, 4349, 4350, 44999, 333000, (99 * 60 + 59) * 75 + 74 - 150};
    for (int kind : {1, 21, 22}) {
        for (std::int32_t lba : addresses) {
            for (int round = 0; round < 40; ++round) {
                Bytes input(kRawSectorBytes);
                for (std::uint8_t& b : input)
                    b = static_cast<std::uint8_t>(random());
                // The submode's form bit as the encoder of a track reads it.
                input[18] = static_cast<std::uint8_t>(kind == 22 ? input[18] | 0x20 : input[18] & ~0x20);
                const Bytes plain = encoded(SectorCodeForm::Plain, input, lba, kind);
                for (SectorCodeForm form : vectorForms())
                    ASSERT_EQ(encoded(form, input, lba, kind), plain)
                        << "form " << int(form) << ", kind " << kind << ", lba " << lba << ", round " << round;
            }
        }
    }
}

TEST_F(SectorCodeForms, VectorParityOfEdgePatternsEqualsThePlainParity)
{
    // All-zero and all-one sectors and a single set byte at each end of the P and Q areas.
    struct Case {
        const char* name;
        std::uint8_t fill;
        std::size_t one;
    };
    for (const Case& c : {Case{"zeros", 0x00, 0}, Case{"ones", 0xFF, 0}, Case{"first byte", 0x00, 12},
                          Case{"last P byte", 0x00, 12 + 2063}, Case{"last Q byte", 0x00, 12 + 2235}}) {
        Bytes sector(kRawSectorBytes, c.fill);
        if (c.one)
            sector[c.one] = 0x80;
        UseSectorCodeForm(SectorCodeForm::Plain);
        Bytes plain = sector;
        ComputeSectorEcc(plain.data());
        for (SectorCodeForm form : vectorForms()) {
            UseSectorCodeForm(form);
            Bytes vector = sector;
            ComputeSectorEcc(vector.data());
            EXPECT_EQ(vector, plain) << c.name << ", form " << int(form);
        }
    }
}

TEST_F(SectorCodeForms, VectorEdcEqualsThePlainEdcForEveryLength)
{
    // Below the 64 bytes a fold needs, whole folds, and every tail after them.
    std::mt19937 random(2064);
    Bytes data(kRawSectorBytes);
    for (std::uint8_t& b : data)
        b = static_cast<std::uint8_t>(random());
    for (std::uint32_t length = 0; length <= 2340; ++length) {
        const std::uint32_t offset = length % 7;  // unaligned starts too
        UseSectorCodeForm(SectorCodeForm::Plain);
        const std::uint32_t plain = ComputeSectorEdc(data.data() + offset, length);
        UseSectorCodeForm(SectorCodeForm::Vector128);
        ASSERT_EQ(ComputeSectorEdc(data.data() + offset, length), plain) << "length " << length;
    }
}

} // namespace
