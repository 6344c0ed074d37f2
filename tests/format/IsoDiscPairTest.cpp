// The Wine half of the pair over a virtual DVD-ROM: genisoimage's in.iso is the pressed disc in
// a drive of vor_spti.dll. ReadIsoImage reads the disc by its "mmcdisc:" URL through the
// program's manager, and WriteIsoImage stores it as disc.iso beside in.iso for cmp to judge;
// the library's serializers, of which only the ISO one takes the URL, load it again as a host
// would and save it as disc.cue and disc.bin, whose track bchunk gives back.
// The manager's first disc request enumerates the drives, which reads machine-wide settings,
// so this runs one at a time with the enumeration's tests (CMakeLists.txt).
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "disc/SectorFormat.h"
#include "format/CLibraryURLSerializer.h"
#include "orbx/IMultiURLSerializer.h"
#include "orbx/IURLSerializer.h"
#include "format/IsoImageFile.h"
#include "format/SerializerRegistries.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace orbx;
using namespace imagefiletest;
using formattest::str;
using formattest::wstr;

namespace {

// The drives' waits move only the module's clock, so that no wait passes real time.
devtest::VirtualBus* g_bus = nullptr;
void busSleep(std::uint32_t ms)
{
    if (g_bus)
        g_bus->advanceClock(ms);
}

TEST(IsoDiscPair, TheMode1DiscOfADvdRomDriveIsWrittenBackAsItsImageAndAsACueSheet)
{
    const char* dir = std::getenv("ORBX_ISO_PAIR_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "genisoimage was missing at configure time";
    std::wstring folder = L"Z:";
    for (const char* p = dir; *p; ++p)
        folder += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    const Bytes original = readAll(folder + L"\\in.iso");
    ASSERT_FALSE(original.empty());
    const auto blocks = std::int32_t(original.size() / 2048);

    devtest::VirtualBus bus;
    ASSERT_TRUE(bus.loaded());
    g_bus = &bus;
    const tavu::win32::SleepFunction previousSleep = tavu::win32::setSleepFunction(busSleep);
    writeAll(std::wstring(bus.folder.path().begin(), bus.folder.path().end()) + L"\\dvd.img", original);
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=2\n"
                         "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=DVD WRITER\nRevision=1.00\nMedium=none\n"
                         "[Adapter0.Target1]\nVendor=EMUDRV\nProduct=DVD DRIVE\nRevision=1.00\n"
                         "Medium=DVD-ROM\nImage=dvd.img\n"));

    Ref<ISessionedDiscImage> image =
        Ref<ISessionedDiscImage>::adopt(ReadIsoImage(str("mmcdisc:/0/1/0/mode1").get(), nullptr));
    ASSERT_TRUE(image);
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> descriptor = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    EXPECT_EQ(descriptor->GetTrackLength(0), blocks);
    Ref<IBlockReadStream> raw = Ref<IBlockReadStream>::adopt(session->GetStream());
    EXPECT_EQ(raw->GetBlockCount(), std::uint64_t(150 + blocks));

    const std::wstring out = folder + L"\\disc.iso";
    DeleteFileW(out.c_str());
    Ref<IString> url = Ref<IString>::adopt(ProjectManager()->PathToFileUrl(wstr(out.c_str()).get()));
    EXPECT_TRUE(WriteIsoImage(url.get(), image.get(), nullptr));
    EXPECT_EQ(readAll(out), original);

    // Of the library's serializers only the ISO one probes a drive's URL; it opens the disc and
    // finds whole sectors.
    IURLSerializer* members[4] = {};
    ASSERT_TRUE(CreateLibraryURLSerializers(members));
    Ref<IMultiURLSerializer> registry = Ref<IMultiURLSerializer>::adopt(CreateMultiURLSerializer());
    for (IURLSerializer* s : members)
        registry->AddSerializer(s);
    Ref<IString> disc = str("mmcdisc:/0/1/0/mode1");
    std::array<double, 4> scores{};
    for (std::size_t i = 0; i < 4; ++i)
        scores[i] = members[i]->CanLoad(disc.get(), nullptr);
    EXPECT_EQ(scores, (std::array<double, 4>{0.0, 0.0, 1.0, 0.0}));
    Ref<ISessionedDiscImage> loaded = Ref<ISessionedDiscImage>::adopt(
        static_cast<ISessionedDiscImage*>(registry->Load(disc.get(), iid::SessionedDiscImage, nullptr, nullptr)));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetSessionCount(), 1);
    Ref<ISessionData> loadedSession = Ref<ISessionData>::adopt(loaded->GetSessionData(0));
    Ref<ISessionDescriptor> loadedDescriptor = Ref<ISessionDescriptor>::adopt(loadedSession->GetDescriptor());
    ASSERT_EQ(loadedDescriptor->GetTrackCount(), 1);
    EXPECT_EQ(loadedDescriptor->GetTrackMode(0), track_type::Mode1);
    EXPECT_EQ(loadedDescriptor->GetTrackLength(0), blocks);

    const std::wstring sheet = folder + L"\\disc.cue";
    DeleteFileW(sheet.c_str());
    DeleteFileW((folder + L"\\disc.bin").c_str());
    Ref<IString> sheetUrl = Ref<IString>::adopt(ProjectManager()->PathToFileUrl(wstr(sheet.c_str()).get()));
    EXPECT_TRUE(registry->Save(loaded.get(), sheetUrl.get(), str("fileformat.discimage.cuebin").get(), nullptr));
    EXPECT_EQ(readAll(folder + L"\\disc.bin").size(), std::size_t(blocks) * 2352) << "one raw sector per block";

    loadedDescriptor = nullptr;
    loadedSession = nullptr;
    loaded = nullptr;
    registry = nullptr;
    for (IURLSerializer* s : members)
        s->Release();
    raw = nullptr;
    session = nullptr;
    image = nullptr;
    tavu::win32::setSleepFunction(previousSleep);
    g_bus = nullptr;
}

} // namespace
