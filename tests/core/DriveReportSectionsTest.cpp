// The "orbx:devices" section over drive records of the test's own: which capability query
// each disc type goes to, what a failed or missing query leaves, the speeds in kB/s, and the
// devices that are not CD/DVD drives. The manager runs its enumeration over virtual drives
// whose driver records the test chooses.
#include "EnumerationFixture.h"

#include "core/CManager_Impl.h"
#include "orbx/IManagerCallbacks.h"
#include "orbx/IString.h"
#include "driver/DriveControl.h"
#include "orbx/DriveInfo.h"
#include "driver/DriverContext.h"
#include "orbx/ReaderCaps.h"
#include "orbx/WriterCaps.h"

#include "tinyxml.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace enumtest;
using orbx::CManager_Impl;

std::map<DriverContext*, int> gOpen;
std::map<int, std::uint8_t> gTypes;  // peripheral type by target

bool readsCd(MediaObject*, ReaderCaps* caps)
{
    caps->read = 1;
    caps->maxSpeed = 40.9;  // a factor: 40.9 x 176 kB/s
    caps->readAudio = 1;
    caps->readCDText = 1;
    caps->jitterOverlap = 3;
    return true;
}
bool refuses(MediaObject*, ReaderCaps*) { return false; }
bool writes(MediaObject*, WriterCaps* caps)
{
    caps->write = 1;
    caps->maxSpeed = 8.0;
    caps->tao = 1;
    caps->daoRawMs = 1;
    return true;
}

DriverContext* fakeOpen(const MediaDriver*, std::uint16_t, std::uint16_t target, orbx::IManager*, orbx::IProperties*)
{
    auto* context = new DriverContext;
    gOpen[context] = target;
    return context;
}
void fakeClose(DriverContext* context)
{
    gOpen.erase(context);
    delete context;
}
bool fakeInfo(DriverContext* context, DriveInfo* out)
{
    *out = DriveInfo{};
    const int target = gOpen[context];
    out->deviceType = gTypes[target];
    out->target = static_cast<std::uint8_t>(target);
    out->hostAdapter = 0xFF;  // shown signed
    out->maxTransferLength = 65536;
    std::strcpy(out->vendorProduct, "EMUDRV  FAKE            ");
    std::strcpy(out->name, target == 0 ? "WRITER-DRV" : "READER-DRV");
    return true;
}

// A reader of CDs whose other read-only types refuse the query, without any write query; a
// writer of every writeable type; a record for the device of another type. Each opens the tray
// its own way, which the mapping report shows by its place in the list of alternatives.
struct Records {
    Records()
    {
        cdRead.getReaderCaps = readsCd;
        otherRead.getReaderCaps = refuses;
        written.getWriterCaps = writes;
        written.getReaderCaps = readsCd;
        for (MediaDriver* r : {&reader, &writer, &other}) {
            r->open = fakeOpen;
            r->close = fakeClose;
            r->getDeviceInfo = fakeInfo;
        }
        writer.openTray = OpenTray;
        reader.openTray = OpenTrayAlways;
        SetDriverName(reader.name, "READ-DRV");
        SetDriverName(writer.name, "WRITE-DRV");
        for (int dt = 0; dt < 20; ++dt) {
            reader.tables[dt] = dt <= 2 ? &cdRead : &otherRead;
            writer.tables[dt] = &written;
            other.tables[dt] = &otherRead;
        }
    }
    MediaOpTable cdRead{}, otherRead{}, written{};
    MediaDriver reader{}, writer{}, other{};
};
const Records gRecords;

class LogPath final : public orbx::IManagerCallbacks {
public:
    explicit LogPath(std::string p) : path(std::move(p)) {}
    const char* GetLogFilePath() override { return path.c_str(); }
    std::uint32_t GetTempPath(std::uint32_t, wchar_t*) override { return 0; }
    std::uint32_t GetTempFileName(const wchar_t*, const wchar_t*, std::uint32_t, wchar_t*) override { return 0; }
    std::string path;
};

class DriveReportSectionsPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTypes = {{0, 5}, {1, 0}, {2, 5}};
        manager = new CManager_Impl(nullptr, &callbacks);
        manager->setDriverSelector([](std::uint16_t, std::uint16_t target, orbx::IManager*, orbx::IProperties*,
                                      TiXmlElement*) -> const MediaDriver* {
            return target == 0 ? &gRecords.writer : target == 1 ? &gRecords.other : &gRecords.reader;
        });
    }
    void TearDown() override
    {
        manager->ReleaseDevices(nullptr);
        manager->Release();
    }
    // The "orbxdriver:p" of a device as "dt id=value" lines.
    static std::vector<std::string> capabilities(const TiXmlElement* device)
    {
        std::vector<std::string> lines;
        const TiXmlElement* caps = device->FirstChildElement("orbx:capabilities");
        for (const TiXmlElement* p = caps ? caps->FirstChildElement() : nullptr; p; p = p->NextSiblingElement())
            lines.push_back(std::string(p->Attribute("dt")) + " " + p->Attribute("id") + "=" + p->Attribute("value"));
        return lines;
    }
    static std::vector<std::string> childNames(const TiXmlElement* e)
    {
        std::vector<std::string> names;
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            names.push_back(c->Value());
        return names;
    }

    ScenarioFolder folder;
    LogPath callbacks{folder.file("log.txt")};
    MachineSettings settings;
    CManager_Impl* manager = nullptr;
};

TEST_F(DriveReportSectionsPair, EachDiscTypeIsAskedOfTheReaderOrTheWriter)
{
    folder.use(scenario({kDvdWriter, kOtherDevice, kCdReader}));
    manager->SetExtendedDriveSearch(1);  // keeps the device of another type as a drive
    orbx::IString* text = manager->CreateSystemInfoReport(0x40);
    ASSERT_NE(text, nullptr);
    TiXmlDocument document;
    document.Parse(text->GetA());
    text->Release();
    ASSERT_FALSE(document.Error());
    EXPECT_EQ(manager->GetDriveCount(), 3);
    const TiXmlElement* devices = document.RootElement()->FirstChildElement("orbx:devices");
    ASSERT_NE(devices, nullptr);
    std::vector<const TiXmlElement*> device;
    for (const TiXmlElement* d = devices->FirstChildElement("orbx:device"); d; d = d->NextSiblingElement())
        device.push_back(d);
    ASSERT_EQ(device.size(), 3u);

    // The writer: every writeable type from its write query, the CD extras for CD-R and CD-RW;
    // the read-only types from its read query.
    const std::vector<std::string> written = capabilities(device[0]);
    const std::vector<std::string> cdR = {
        "CD-R Caps_Write=1", "CD-R Caps_WriteMaxSpeed=1408", "CD-R Caps_Simulate=0", "CD-R Caps_WriteTAO=1",
        "CD-R Caps_WriteDAO=0", "CD-R Caps_SimulateDAO=0", "CD-R Caps_WriteBurnProof=0", "CD-R Caps_WriteSAO=0",
        "CD-R Caps_WriteREALSAO=0", "CD-R Caps_SimulateREALSAO=0", "CD-R Caps_WriteDAOSubChannel=0",
        "CD-R Caps_WriteDAORAW=0", "CD-R Caps_WriteDAORAWMS=1"};
    ASSERT_GE(written.size(), 7 + cdR.size());
    EXPECT_EQ(std::vector<std::string>(written.begin() + 7, written.begin() + 7 + long(cdR.size())), cdR);
    EXPECT_EQ(written.size(), 7 + 5 * 2 + 2 * 13 + 12 * 10u) << "CD extras only for the three CD types";
    EXPECT_NE(std::find(written.begin(), written.end(), "DVD-R Caps_WriteMaxSpeed=11080"), written.end());
    EXPECT_NE(std::find(written.begin(), written.end(), "BD-ROM Caps_ReadMaxSpeed=183886"), written.end());

    // The device of another type: connection and identification only.
    EXPECT_EQ(childNames(device[1]), (std::vector<std::string>{"orbx:connection", "orbx:identification"}));
    EXPECT_STREQ(device[1]->FirstChildElement("orbx:identification")->Attribute("type"), "0");

    // The reader: CD-ROM with its extras, "Caps_Read" 0 where its query fails, nothing where it
    // has no write query.
    const std::vector<std::string> expected = {
        "CD-ROM Caps_Read=1", "CD-ROM Caps_ReadMaxSpeed=7198", "CD-ROM Caps_ReadAudio=1",
        "CD-ROM Caps_ReadAudioCorrect=0", "CD-ROM Caps_ReadSubChannel=0", "CD-ROM Caps_ReadCDText=1",
        "CD-ROM Caps_JitterCorrectionOverlap=3", "DVD-ROM Caps_Read=0", "DVD-R DL (LJ) Caps_Read=0",
        "BD-ROM Caps_Read=0", "BD-R (RR) Caps_Read=0", "HDDVD-ROM Caps_Read=0"};
    EXPECT_EQ(capabilities(device[2]), expected);
    const TiXmlElement* connection = device[2]->FirstChildElement("orbx:connection");
    EXPECT_STREQ(connection->Attribute("host"), "-1");
    EXPECT_STREQ(connection->Attribute("target"), "2");
    EXPECT_STREQ(connection->Attribute("transfersize"), "65536");
    EXPECT_EQ(childNames(device[2]),
              (std::vector<std::string>{"orbx:connection", "orbx:identification", "orbx:capabilities", "orbx:driver"}));
    EXPECT_STREQ(device[2]->FirstChildElement("orbx:driver")->Attribute("default-driver-name"), "READER-DRV");
    EXPECT_STREQ(device[0]->FirstChildElement("orbx:driver")->Attribute("default-driver-name"), "WRITER-DRV");

    // Each mapping is its own drive's record, also past the device without one.
    for (const auto& [index, position] : {std::pair<int, const char*>{0, "0"}, {2, "1"}}) {
        SCOPED_TRACE(index);
        const TiXmlElement* mapping =
            device[size_t(index)]->FirstChildElement("orbx:driver")->FirstChildElement("orbxdriver:mapping");
        ASSERT_NE(mapping, nullptr);
        const TiXmlElement* p = mapping->FirstChildElement("orbxdriver:p");
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->Attribute("id"), "OpenTray");
        EXPECT_STREQ(p->Attribute("value"), position);
    }
}

} // namespace
