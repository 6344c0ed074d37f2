// The tonekit normalising stream over a missing or failing module. CTest runs a copy of this
// program from a folder holding one variant of tonekit.dll (or none) and names the variant in
// ORBX_TONEKIT_VARIANT; run from the build's own folder the test skips.
#include "PcmTestSource.h"

#include "audio/CNormalizeEx_Filter_Impl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace orbx;

TEST(TonekitVariantPair, NormalizeStreamOverTheVariant)
{
    const char* variant = std::getenv("ORBX_TONEKIT_VARIANT");
    if (!variant || !*variant)
        GTEST_SKIP() << "run from a variant's folder by CTest";
    const std::string name = variant;
    auto* source = new audiotest::PcmTestSource(std::vector<std::int16_t>(44100, 1000));
    CNormalizeEx_Filter_Impl filter;
    EXPECT_EQ(filter.IsAvailable(), name != "absent");
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    ASSERT_NE(stream, nullptr);
    // init answering 1 leaves the stream sound until its pass.
    EXPECT_EQ(stream->HasFailed(), name != "init_fails");
    EXPECT_FALSE(stream->RunPass(0, nullptr, nullptr));
    EXPECT_EQ(static_cast<CNormalizeEx_Filter_Impl::CSoundStream_Impl*>(stream)->gain(), 67500);
    stream->Release();
    source->Release();
}
