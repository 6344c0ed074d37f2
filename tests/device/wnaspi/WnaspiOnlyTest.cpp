// A library whose folder holds no vor_spti.dll takes WNASPI32.DLL from its folder, never a
// vor_spti.dll from the current folder, and sends that module no time-outs.
#include <gtest/gtest.h>

#include "device/AspiModule.h"
#include "device/ScsiBaseDevice.h"
#include "tests/device/VirtualBus.h"

namespace devtest {
namespace {

TEST(WnaspiOnly, TheOtherModuleIsUsedAndGetsNoTimeOuts)
{
    // The test runs in bin/, where vor_spti.dll lies.
    ASSERT_NE(GetFileAttributesW(L"vor_spti.dll"), INVALID_FILE_ATTRIBUTES);
    VirtualBus bus(L"WNASPI32.DLL");
    ASSERT_TRUE(bus.loaded());
    ASSERT_TRUE(bus.load(cdRomScenario()));
    EXPECT_EQ(GetModuleHandleW(L"vor_spti.dll"), nullptr);
    EXPECT_EQ(AspiModule::instance().makerModule, 0);
    wchar_t loaded[MAX_PATH] = {};
    GetModuleFileNameW(AspiModule::instance().module, loaded, MAX_PATH);
    EXPECT_EQ(std::wstring(loaded), AspiModule::libraryFolder() + L"WNASPI32.DLL");

    ScsiBaseDevice device(&orbx::scsiManager());
    ASSERT_TRUE(device.attach(0, 0, 0)) << device.getErrorText();
    EXPECT_EQ(device.testUnitReady(), 0);
    EXPECT_GE(bus.logCount(), 2);
    EXPECT_EQ(bus.timeout(), 0);
}

} // namespace
} // namespace devtest
