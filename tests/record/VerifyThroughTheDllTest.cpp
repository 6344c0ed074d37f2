// The verification after a write as a host meets it: orbx.dll loaded, its drives enumerated
// over vor_spti.dll's virtual drives, images read from files by the library's serializer and
// written by its writer. An audio CUE/BIN written to a blank CD-R has nothing to compare and
// says so; a data image written to a CD-R still verifies, and so does the data track of a mixed
// CD, whose verification fails naming a block of it that reads back changed; after a DVD+RW is
// written in place, the writer's disc object reads the written disc and answers for it.
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/LoadedImageCreator.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using orbx::Ref;
using orbxtest::LoadedImageCreator;

constexpr std::uint64_t kBlock = 2048, kRawBlock = 2352;
constexpr std::uint64_t kImageBlocks = 300;     // 4 seconds: the shortest track a CD takes
constexpr std::uint64_t kInPlaceCapacity = 1024;
constexpr std::int32_t kNothingToCompare = -121;
constexpr std::int32_t kVerificationFailed = -87;
// The verification compares the disc with the image in pieces of at most this many blocks.
constexpr std::int32_t kPieceBlocks = 256;
constexpr std::int32_t kDvdPlusRw = 8;

// Blocks whose bytes differ from block to block, so that a misplaced block shows.
std::string patternBytes(std::uint64_t blocks, std::uint64_t blockSize)
{
    std::string bytes(blocks * blockSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i / blockSize * 7 + i) & 0xFF);
    return bytes;
}

// The error messages with the block they name (-1: none).
// The verify pass's read-ahead filler and the write's block-write thread post beside the
// caller: the record is locked.
class BlockErrors final : public orbxtest::UncountedFeedback {
public:
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties* p) override
    {
        std::int32_t lba = -1;
        if (id < 0) {
            if (!p || !p->GetIntA("LBA", &lba))
                lba = -1;
            const std::lock_guard<std::mutex> hold(lock_);
            ids.push_back(id);
            lbas.push_back(lba);
        }
        return true;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ids.clear();
        lbas.clear();
    }

    std::vector<std::int32_t> ids, lbas;

private:
    std::mutex lock_;
};

// The targets: a blank CD-R for the audio CD, a blank CD-R for the data image, a formatted
// DVD+RW written in place, a blank CD-R for the mixed CD.
enum Target { kAudioCdR, kDataCdR, kInPlace, kMixedCdR, kTargetCount };

class WriterVerifyThroughTheDllPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        const std::string base = orbxtest::kVirtualWriter + "ImmediatePolls=2\n";
        useTargets({base + "Medium=CD-R\nStatus=blank\nImage=" + scenario.file("audio-cdr.img") + "\n",
                    base + "Medium=CD-R\nStatus=blank\nImage=" + scenario.file("data-cdr.img") + "\n",
                    base + "Medium=DVD+RW\nFormatted=1\nStatus=complete\nCapacity=" + std::to_string(kInPlaceCapacity) +
                        "\nImage=" + scenario.file("dvdplusrw.img") + "\n",
                    base + "Medium=CD-R\nStatus=blank\nImage=" + scenario.file("mixed-cdr.img") + "\n"});
        scenario.write("dvdplusrw.img", std::string(kInPlaceCapacity * kBlock, '\xA5'));
        scenario.write("audio.bin", patternBytes(kImageBlocks, kRawBlock));
        scenario.write("audio.cue", "FILE \"audio.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
        data = patternBytes(kImageBlocks, kBlock);
        scenario.write("data.iso", data);
        // A data track, then an audio track after the pregap a change of mode takes.
        scenario.write("mixed.cue", "FILE \"data.iso\" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n"
                                    "FILE \"audio.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    PREGAP 00:02:00\r\n"
                                    "    INDEX 01 00:00:00\r\n");
        ASSERT_NO_FATAL_FAILURE(createManager(&messages));
        ASSERT_NO_FATAL_FAILURE(enumerate(kTargetCount));
        ASSERT_NO_FATAL_FAILURE(globalSerializer(serializer));
    }
    void TearDown() override
    {
        serializer.reset();
        HostOnVirtualDrives::TearDown();
    }

    // A writer of the image in the file (read as the host reads it, by the serializer's own
    // choice of format) onto target t, asked to write and to verify, the image created.
    Ref<orbx::IDiscImageWriter> writerOf(const std::string& name, Target t)
    {
        auto loaded = Ref<orbx::IInterface>::adopt(
            serializer->Load(url(scenario.file(name)).get(), orbx::iid::DiscImage, nullptr, nullptr));
        auto image = orbx::queryAs<orbx::IDiscImage>(loaded.get(), orbx::iid::DiscImage);
        EXPECT_TRUE(image) << name;
        if (!image)
            return {};
        creator = Ref<LoadedImageCreator>::adopt(new LoadedImageCreator(image, dll));
        auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1},
                          {orbx::OptionKey::EjectAfterWrite, 0}});
        target = disc(t);
        EXPECT_TRUE(target);
        return writer(creator.get(), o.get(), target.get());
    }
    std::int32_t lastError() const { return dll.call<std::int32_t>("ORBX_GetLastError"); }

    BlockErrors messages;
    Ref<orbx::IURLSerializer> serializer;
    Ref<LoadedImageCreator> creator;
    Ref<orbx::ICDR> target;
    std::string data;
};

TEST_F(WriterVerifyThroughTheDllPair, AnAudioCdIsWrittenButHasNothingToVerify)
{
    auto w = writerOf("audio.cue", kAudioCdR);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->WriteDisc());
    EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
    EXPECT_FALSE(w->ShouldVerify()) << "the audio session has no verifier";
    auto written = disc(kAudioCdR);
    ASSERT_TRUE(written);
    EXPECT_FALSE(w->Verify(written.get())) << "a verification that compares nothing is no pass";
    EXPECT_EQ(messages.ids, std::vector<std::int32_t>{kNothingToCompare});
    EXPECT_EQ(lastError(), kNothingToCompare);
}

TEST_F(WriterVerifyThroughTheDllPair, ADataImageOnACdRStillVerifies)
{
    auto w = writerOf("data.iso", kDataCdR);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->WriteDisc());
    EXPECT_TRUE(w->ShouldVerify());
    auto written = disc(kDataCdR);
    ASSERT_TRUE(written);
    EXPECT_TRUE(w->Verify(written.get()));
    EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
}

// The data track of a mixed CD is compared with its image: a block of it that reads back
// changed fails the verification, whose message names the first block of the piece holding it.
TEST_F(WriterVerifyThroughTheDllPair, AChangedBlockInTheDataTrackOfAMixedCdFailsTheVerification)
{
    auto w = writerOf("mixed.cue", kMixedCdR);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->WriteDisc());
    EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
    auto written = disc(kMixedCdR);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->GetTrackCount(), 2);
    EXPECT_TRUE(w->ShouldVerify());
    ASSERT_TRUE(w->Verify(written.get())) << "first error " << messages.ids.front();

    constexpr std::int32_t kChanged = 77;
    const std::string saved = scenario.file("changed.ini");
    using Save = int(__cdecl*)(const char*);
    ASSERT_TRUE(module.get<Save>("VorSpti_SaveScenario")(saved.c_str()));
    WritePrivateProfileStringA("Adapter0.Target3", "ReadFlip", std::to_string(kChanged).c_str(), saved.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, saved.c_str());
    ASSERT_TRUE(module.load(saved));
    messages.clear();
    written = disc(kMixedCdR);
    ASSERT_TRUE(written);
    EXPECT_FALSE(w->Verify(written.get()));
    EXPECT_EQ(lastError(), kVerificationFailed);
    ASSERT_EQ(messages.ids, std::vector<std::int32_t>{kVerificationFailed});
    EXPECT_LE(messages.lbas.front(), kChanged);
    EXPECT_GT(messages.lbas.front() + kPieceBlocks, kChanged);
}

// The writer's disc object is the host's too (GetTarget): after the write it knows the
// written disc, and a verification against it reads that disc.
TEST_F(WriterVerifyThroughTheDllPair, AfterAWriteInPlaceTheWritersDiscAnswersForTheWrittenDisc)
{
    auto w = writerOf("data.iso", kInPlace);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->WriteDisc());
    auto working = Ref<orbx::ICDR>::adopt(w->GetTarget());
    ASSERT_TRUE(working);
    EXPECT_TRUE(working->IsAttached());
    EXPECT_EQ(working->GetDiscType(), kDvdPlusRw);
    EXPECT_EQ(working->GetSessionCount(), 1);
    EXPECT_EQ(working->GetTrackCount(), 1);
    EXPECT_FALSE(working->IsBlank());
    EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
    EXPECT_TRUE(w->ShouldVerify());
    EXPECT_TRUE(w->Verify(working.get()));
    EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
    const std::vector<char> medium = orbxtest::readFile(scenario.file("dvdplusrw.img"));
    ASSERT_GE(medium.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), medium.begin()));
}

} // namespace
