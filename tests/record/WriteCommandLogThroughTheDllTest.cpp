// The commands a drive receives for one write and verification through orbx.dll, compared
// with a recorded sequence per medium: every CDB in order with its status and sense, the bytes
// each request carried and moved, and a digest of the data the log keeps of each. Whatever
// changes in how requests are sent and waited for, the drive must see the same conversation.
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/LoadedImageCreator.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IURLSerializer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orbx::Ref;

constexpr std::uint32_t kBlock = 2048;
// Enough for several full requests and a short last one on every medium.
constexpr std::uint32_t kImageBlocks = 600;
constexpr int kKeptDataOut = 4096;

struct Medium {
    const char* name;
    const char* lines;
};

void PrintTo(const Medium& medium, std::ostream* out) { *out << medium.name; }

std::uint32_t digest(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t h = 2166136261u;
    for (std::uint8_t b : bytes)
        h = (h ^ b) * 16777619u;
    return h;
}

class WriteCommandLogThroughTheDllPair : public orbxtest::HostOnVirtualDrives,
                                         public ::testing::WithParamInterface<Medium> {
protected:
    void SetUp() override
    {
        std::string source(std::size_t(kImageBlocks) * kBlock, '\0');
        std::uint32_t x = 2024;
        for (char& c : source) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        const std::string sourcePath = scenario.write("source.iso", source);
        useTargets({orbxtest::kVirtualWriter + GetParam().lines + "ImmediatePolls=2\nImage=" +
                    scenario.file("medium.img") + "\n"});
        ASSERT_NO_FATAL_FAILURE(createManager(&feedback));
        ASSERT_NO_FATAL_FAILURE(enumerate(1));
        ASSERT_NO_FATAL_FAILURE(globalSerializer(serializer));
        creator = orbxtest::loadedImageCreator(serializer.get(), url(sourcePath).get(),
                                               text("fileformat.discimage.iso").get(), dll);
        ASSERT_TRUE(creator);
    }
    void TearDown() override
    {
        creator.reset();
        serializer.reset();
        HostOnVirtualDrives::TearDown();
    }

    // One line a command, in the order the drive took them.
    std::string renderedLog() const
    {
        std::ostringstream out;
        for (int i = 0, n = module.logCount(0, 0); i < n; ++i) {
            Logged c{i, {}};
            module.get<int(__cdecl*)(int, int, int, void*)>("VorSpti_GetLogEntry")(0, 0, i, &c.entry);
            char field[64];
            for (int b = 0; b < c.entry.cdbLength; ++b) {
                std::snprintf(field, sizeof field, "%02X", c.entry.cdb[b]);
                out << field;
            }
            std::snprintf(field, sizeof field, " s%u", unsigned(c.entry.status));
            out << field;
            if (c.entry.status) {
                std::snprintf(field, sizeof field, " %X/%02X/%02X", unsigned(c.entry.senseKey), unsigned(c.entry.asc),
                              unsigned(c.entry.ascq));
                out << field;
            }
            out << " out " << c.entry.dataOutLength << " moved " << c.entry.transferred;
            if (c.entry.dataOutKept) {
                std::snprintf(field, sizeof field, " data %08X", unsigned(digest(dataOut(0, c))));
                out << field;
            }
            out << "\n";
        }
        return out.str();
    }

    orbxtest::ErrorIds feedback;
    Ref<orbx::IURLSerializer> serializer;
    Ref<orbxtest::LoadedImageCreator> creator;
};

TEST_P(WriteCommandLogThroughTheDllPair, TheDriveReceivesTheRecordedCommands)
{
    const std::string expectedPath =
        std::string("Z:") + ORBX_SOURCE_DIR + "/tests/record/data/command-log-" + GetParam().name + ".txt";
    std::ifstream in(expectedPath, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    using ClearLog = int(__cdecl*)(int, int);
    using KeepDataOut = int(__cdecl*)(int, int, int);
    module.get<ClearLog>("VorSpti_ClearLog")(0, 0);
    module.get<KeepDataOut>("VorSpti_SetLogDataOutLimit")(0, 0, kKeptDataOut);
    auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1},
                      {orbx::OptionKey::EjectAfterWrite, 0}});
    auto target = disc(0);
    ASSERT_TRUE(target);
    auto w = writer(creator.get(), o.get(), target.get());
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->WriteDisc()) << ::testing::PrintToString(feedback.ids);
    // As a host does: the written disc read again, then compared with the image.
    ASSERT_TRUE(w->ShouldVerify());
    auto written = disc(0);
    ASSERT_TRUE(written);
    ASSERT_TRUE(w->Verify(written.get())) << ::testing::PrintToString(feedback.ids);
    written.reset();
    w.reset();
    target.reset();

    const std::string seen = renderedLog();
    if (const char* folder = std::getenv("ORBX_COMMAND_LOG_OUT"))
        std::ofstream(std::string(folder) + "\\command-log-" + GetParam().name + ".txt", std::ios::binary) << seen;
    ASSERT_FALSE(expected.empty()) << "no recorded sequence at " << expectedPath;
    EXPECT_EQ(seen, expected);
}

const Medium kMedia[] = {
    {"CdR", "Medium=CD-R\nStatus=blank\n"},
    {"DvdMinusR", "Medium=DVD-R\nStatus=blank\n"},
    {"BdR", "Medium=BD-R\nStatus=blank\n"},
};

INSTANTIATE_TEST_SUITE_P(Media, WriteCommandLogThroughTheDllPair, ::testing::ValuesIn(kMedia),
                         [](const ::testing::TestParamInfo<Medium>& info) { return std::string(info.param.name); });

} // namespace
