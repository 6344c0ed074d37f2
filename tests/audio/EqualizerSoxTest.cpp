// Writes what the equaliser stream at preset 1 makes of sox's -3 dBFS sine;
// check_equalized_level.sh has sox compare the levels of input and output on the Linux side.
#include "PcmTestSource.h"

#include "audio/CEqualizerFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace orbx;

TEST(EqualizerSoxPair, WritesTheEqualizedSine)
{
    const char* dir = std::getenv("ORBX_EQUALIZER_SOX_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "sox was not found when the build was configured (or ORBX_EQUALIZER_SOX_DIR unset)";
    std::string base = "Z:" + std::string(dir) + "/sine_m3";
    std::ifstream in(base + ".raw", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

    auto* source = new audiotest::PcmTestSource(std::move(samples));
    CEqualizerFilter filter;
    filter.SetEqualizerData(tavu::P<CEqualizerData>::adopt(new CEqualizerData(tavu::String("half"), 1)));
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    std::ofstream out(base + ".equalized.raw", std::ios::binary);
    std::vector<char> buffer(65536);
    std::size_t written = 0;
    while (!stream->IsEnd()) {
        std::uint32_t n = 0;
        ASSERT_TRUE(stream->Read(buffer.data(), std::uint32_t(buffer.size()), &n, nullptr));
        out.write(buffer.data(), n);
        written += n;
    }
    EXPECT_EQ(written, bytes.size() / 2 * 2);
    ASSERT_TRUE(out.good());
    stream->Release();
    source->Release();
}
