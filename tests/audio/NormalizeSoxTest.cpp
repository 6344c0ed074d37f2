// Writes what the built-in normalising stream makes of sox's sines at two levels;
// check_normalized_level.sh has sox measure the result on the Linux side.
#include "PcmTestSource.h"

#include "audio/CNormalize_Filter_Impl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace orbx;

TEST(NormalizeSoxPair, WritesTheNormalizedSines)
{
    const char* dir = std::getenv("ORBX_NORMALIZE_SOX_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "sox was not found when the build was configured (or ORBX_NORMALIZE_SOX_DIR unset)";
    for (const char* name : {"sine_m3", "sine_m20"}) {
        SCOPED_TRACE(name);
        std::string base = "Z:" + std::string(dir) + "/" + name;
        std::ifstream in(base + ".raw", std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

        auto* source = new audiotest::PcmTestSource(std::move(samples));
        CNormalize_Filter_Impl filter;
        IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
        ASSERT_TRUE(stream->RunPass(0, nullptr, nullptr));
        std::ofstream out(base + ".normalized.raw", std::ios::binary);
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
}
