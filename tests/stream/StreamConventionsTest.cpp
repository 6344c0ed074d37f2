// What every stream shares: the status device it keeps, and how a filtered message still
// leaves an error as the thread's last error.
#include "StreamTestSupport.h"
#include "TestStreams.h"

#include "orbx/OrbxExports.h"
#include "stream/CBackupOnErrorStream.h"
#include "stream/CNullStream.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace streamtest;

namespace {

std::int32_t referencesOf(IInterface* object)
{
    std::int32_t n = object->AddRef();
    object->Release();
    return n - 1;
}

TEST(StreamConventions, AGivenStatusDeviceIsHeldForTheStreamsLife)
{
    Ref<RecordingStatusDevice> device = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    std::int32_t before = referencesOf(device.get());
    {
        Ref<IReadStream> s = Ref<IReadStream>::adopt(new CNullStream(device.get(), 1, 10));
        EXPECT_EQ(referencesOf(device.get()), before + 1);
        EXPECT_FALSE(s->Skip(11));
        EXPECT_EQ(device->count(-21), 1);
    }
    EXPECT_EQ(referencesOf(device.get()), before);
}

TEST(StreamConventions, WithoutOneTheDefaultStatusDeviceIsHeld)
{
    IStatusDevice* fallback = ORBX_GetDefaultStatusDevice();
    ASSERT_NE(fallback, nullptr);
    std::int32_t before = referencesOf(fallback);
    {
        Ref<IReadStream> s = Ref<IReadStream>::adopt(new CNullStream(nullptr, 1, 10));
        EXPECT_EQ(referencesOf(fallback), before + 1);
    }
    EXPECT_EQ(referencesOf(fallback), before);
    fallback->Release();
}

TEST(StreamConventions, FilteredErrorsStillBecomeTheLastErrorButFilteredNoticesDoNot)
{
    Ref<RecordingStatusDevice> device = Ref<RecordingStatusDevice>::adopt(new RecordingStatusDevice);
    device->filtered = {-21, 42};
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new CNullStream(device.get(), 1, 10));
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(s->Skip(11));
    EXPECT_TRUE(device->ids.empty());
    EXPECT_EQ(ORBX_GetLastError(), -21);

    Ref<IReadStream> primary = Ref<IReadStream>::adopt(new FlakyStream(pattern(100), 10));
    Ref<IReadStream> zeros = Ref<IReadStream>::adopt(new CNullStream(nullptr, 1, 100));
    Ref<IReadStream> backup = Ref<IReadStream>::adopt(new CBackupOnErrorStream(device.get(), primary.get(), zeros.get(), 0));
    unsigned char b[20];
    ORBX_SetLastError(-7, nullptr);
    EXPECT_EQ(backup->Read(b, 20), 20u);
    EXPECT_TRUE(device->ids.empty());
    EXPECT_EQ(ORBX_GetLastError(), -7);
}

} // namespace
