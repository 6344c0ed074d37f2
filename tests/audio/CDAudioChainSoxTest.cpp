// Writes what the CD-audio chain makes of sox's WAV files: the 2352-byte blocks of one
// second, and the sines normalised by the built-in normaliser and by the tonekit one at the
// target 80. check_cda_chain.sh judges them with sox and cmp on the Linux side. Each test
// runs in a process of its own (the built-in normaliser replaces the tonekit one in the
// process's plug-in manager).
#include "PluginManTestSupport.h"

#include "audio/CDAudioStream.h"
#include "audio/CNormalize_Filter_Impl.h"
#include "audio/CPluginMan.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace orbx;

namespace {

class CDAudioChainSoxPair : public audiotest::AudioManagerTest {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("ORBX_CHAIN_SOX_DIR");
        if (!dir || !*dir)
            GTEST_SKIP() << "sox was not found when the build was configured (or ORBX_CHAIN_SOX_DIR unset)";
        dir_ = dir;
        AudioManagerTest::SetUp();
        CPluginMan::instance().LoadDefaultPlugins(text(audiotest::programFolder()).get());
    }
    Ref<IString> source(const std::string& name) { return text("file:///Z:" + dir_ + "/" + name + ".wav"); }
    std::string output(const std::string& name) { return "Z:" + dir_ + "/" + name; }

    void writeNormalized(const char* suffix, double target)
    {
        for (const char* name : {"sine_m3", "sine_m20"}) {
            SCOPED_TRACE(name);
            CDAudioStreamOptions options;
            options.normalizeTarget = target;
            Ref<IReadStream> stream =
                Ref<IReadStream>::adopt(CreateCDAudioReadStream(source(name).get(), CDAudioStreamFlags::Normalize, options, nullptr));
            ASSERT_TRUE(stream);
            std::ofstream out(output(std::string(name) + suffix), std::ios::binary);
            std::vector<char> buffer(65536);
            while (std::uint32_t n = stream->Read(buffer.data(), std::uint32_t(buffer.size())))
                out.write(buffer.data(), n);
            ASSERT_TRUE(out.good());
        }
    }

    std::string dir_;
};

} // namespace

TEST_F(CDAudioChainSoxPair, WritesTheBlocksOfOneSecond)
{
    Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(
        CreateCDAudioBlockStream(source("one_second").get(), 0, CDAudioStreamOptions{}, 2352, nullptr));
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->GetBlockCount(), 300u);
    std::vector<char> all(std::size_t(blocks->GetSizeInBytes()));
    std::uint64_t at = 0;
    while (std::uint64_t n = blocks->Read(all.data() + at, 75))
        at += n;
    EXPECT_EQ(at, all.size());
    std::ofstream(output("one_second.blocks.raw"), std::ios::binary).write(all.data(), std::streamsize(at));
}

TEST_F(CDAudioChainSoxPair, WritesTheSinesNormalizedByTheBuiltInRule)
{
    // In place of the tonekit normaliser, as a host's filter of that name would be.
    EXPECT_EQ(CPluginMan::instance().RegisterFilterPlugin(new CNormalize_Filter_Impl), 2);
    writeNormalized(".chain_builtin.raw", 89.0);
}

TEST_F(CDAudioChainSoxPair, WritesTheSinesNormalizedByTonekitTo80)
{
    writeNormalized(".chain_tonekit.raw", 80.0);
}
