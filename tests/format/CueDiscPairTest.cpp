// The Wine half of the multi-file CUE pair: a sheet of one BIN per track, as dumping programs
// write it (PREGAP after the data track, an INDEX 00 at the start of the last file, FLAGS),
// named by a disc-image project of orbx.dll and written by the library's writer onto a blank
// CD-R of vor_spti.dll; the disc read again has the sheet's tracks. The same image is saved as
// one CUE sheet with its BIN, which check_cue_disc_pair.sh judges on Linux with cd-info and
// bchunk against the files made here. The drives' enumeration reads machine-wide settings: one
// at a time with the enumeration's tests (CMakeLists.txt).
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ITrack.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IDiscImageProject.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orbx::Ref;
using orbxtest::windowsPath;

constexpr std::size_t kRaw = 2352;
constexpr std::size_t kUser = 2048;

// Sectors of one file: a mode-1 track's raw sectors carry user data that bchunk gives back.
std::vector<char> patterned(std::size_t bytes, unsigned seed)
{
    std::vector<char> out(bytes);
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : out) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return out;
}

bool writeFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return file.good();
}

class CueDiscPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        const char* out = std::getenv("ORBX_CUE_DISC_PAIR_OUT");
        if (!out || !*out)
            GTEST_SKIP() << "run by the multi-file CUE pair, which sets ORBX_CUE_DISC_PAIR_OUT";
        folder = windowsPath(out);
        for (const char* f : {"cdr.img", "saved.cue", "saved.bin"})
            DeleteFileA((folder + "\\" + f).c_str());
        useTargets({orbxtest::kVirtualWriter + "ImmediatePolls=2\nMedium=CD-R\nStatus=blank\nImage=" + folder +
                    "\\cdr.img\n"});
        ASSERT_NO_FATAL_FAILURE(createManager(&errors));
        ASSERT_NO_FATAL_FAILURE(enumerate(1));
    }

    orbxtest::ErrorIds errors;
    std::string folder;
};

TEST_F(CueDiscPair, AOneBinPerTrackSheetGoesOntoABlankCdRAndIntoOneBin)
{
    // Track 1: 300 mode-1 sectors; track 2: 400 audio sectors after a generated pregap of two
    // seconds; track 3: 75 sectors of pregap and 325 of its own, copy permitted.
    const std::vector<char> user = patterned(300 * kUser, 1);
    std::vector<char> data(300 * kRaw, 0);
    for (std::size_t k = 0; k < 300; ++k)
        std::copy(user.begin() + std::ptrdiff_t(k * kUser), user.begin() + std::ptrdiff_t((k + 1) * kUser),
                  data.begin() + std::ptrdiff_t(k * kRaw + 16));
    ASSERT_TRUE(writeFile(folder + "\\multi-1.bin", data));
    ASSERT_TRUE(writeFile(folder + "\\multi-1.user", user));
    ASSERT_TRUE(writeFile(folder + "\\multi-2.bin", patterned(400 * kRaw, 2)));
    ASSERT_TRUE(writeFile(folder + "\\multi-3.bin", patterned(400 * kRaw, 3)));
    const std::string sheet = "FILE \"multi-1.bin\" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n"
                              "FILE \"multi-2.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    PREGAP 00:02:00\r\n"
                              "    INDEX 01 00:00:00\r\nFILE \"multi-3.bin\" BINARY\r\n  TRACK 03 AUDIO\r\n"
                              "    FLAGS DCP\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:01:00\r\n";
    ASSERT_TRUE(writeFile(folder + "\\multi.cue", std::vector<char>(sheet.begin(), sheet.end())));

    void* made = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateDiscImageProject", orbx::iid::Project, &made));
    auto project = Ref<orbx::IProject>::adopt(static_cast<orbx::IProject*>(made));
    auto imageProject = orbx::queryAs<orbx::IDiscImageProject>(project.get(), orbx::iid::DiscImageProject);
    ASSERT_TRUE(imageProject);
    auto component = Ref<orbx::IDiscImageComponent>::adopt(imageProject->GetDiscImageComponent());
    component->SetImageURL(url(folder + "\\multi.cue").get());
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                               orbx::iid::MultiDiscImageCreatorFactory, &made));
    auto factory = Ref<orbx::IDiscImageCreatorFactory>::adopt(static_cast<orbx::IDiscImageCreatorFactory*>(made));
    auto creator = Ref<orbx::IDiscImageCreator>::adopt(factory->Create(project.get(), nullptr));
    ASSERT_TRUE(creator);

    // The disc: the sheet's tracks at the sheet's places.
    {
        auto target = disc(0);
        ASSERT_TRUE(target && creator->CheckTarget(target.get()));
        auto w = writer(creator.get(),
                        options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::EjectAfterWrite, 0}}).get(),
                        target.get());
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->WriteDisc());
        EXPECT_EQ(errors.ids, std::vector<std::int32_t>{});
    }
    // The cue sheet the drive was sent places every index of the sheet (times with the 150
    // blocks before block 0) and marks the data track; the control bits of FLAGS do not reach
    // a recorded disc, whose tracks take their control from their modes.
    struct Entry {
        int data;  // the CTL data bit; -1 for the lead-in and lead-out, not judged
        std::uint8_t tno, index, m, s, f;
    };
    const Entry layout[] = {
        {-1, 0x00, 0, 0, 0, 0},                       // lead-in
        {1, 1, 0, 0, 0, 0},     {1, 1, 1, 0, 2, 0},   // block 0 after the first pregap
        {0, 2, 0, 0, 6, 0},     {0, 2, 1, 0, 8, 0},   // the PREGAP of 150 before block 450
        {0, 3, 0, 0, 13, 25},   {0, 3, 1, 0, 14, 25}, // the file's 75 blocks before 925
        {-1, 0xAA, 1, 0, 18, 50},                     // the lead-out at 1250
    };
    const auto sent = commands(0, 0x5D);
    ASSERT_EQ(sent.size(), 1u) << "one SEND CUE SHEET";
    const std::vector<std::uint8_t> cue = dataOut(0, sent[0]);
    ASSERT_EQ(cue.size(), std::size(layout) * 8);
    for (std::size_t i = 0; i < std::size(layout); ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* e = cue.data() + 8 * i;
        const Entry& want = layout[i];
        EXPECT_EQ((std::vector<int>{want.data < 0 ? -1 : (e[0] & 0x40) ? 1 : 0, e[1], e[2], e[5], e[6], e[7]}),
                  (std::vector<int>{want.data, want.tno, want.index, want.m, want.s, want.f}));
    }

    // The disc read again: its table of contents has the sheet's tracks, each running to the
    // next one's pregap start as the TOC tells (the drive answers no READ SUB-CHANNEL).
    auto written = disc(0);
    ASSERT_TRUE(written);
    struct Row {
        std::int64_t start, toNext;
        bool audio;
    };
    const Row expected[] = {{0, 300 + 150, false}, {450, 400 + 75, true}, {925, 325, true}};
    ASSERT_EQ(written->GetTrackCount(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        auto track = Ref<orbx::ITrack>::adopt(written->GetTrack(i));
        ASSERT_TRUE(track);
        EXPECT_EQ(track->GetTrackNumber(), i + 1);
        EXPECT_EQ(track->GetStart(), expected[i].start);
        EXPECT_EQ(track->GetLength(), expected[i].toNext);
        EXPECT_EQ(track->IsAudio(), expected[i].audio);
    }
    written.reset();

    // The same image in one BIN, for the tools.
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalMultiURLSerializer", orbx::iid::URLSerializer, &made));
    auto serializer = Ref<orbx::IURLSerializer>::adopt(static_cast<orbx::IURLSerializer*>(made));
    auto image = Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(image);
    ASSERT_TRUE(serializer->Save(image.get(), url(folder + "\\saved.cue").get(),
                                 text("fileformat.discimage.cuebin").get(), nullptr));
}

} // namespace
