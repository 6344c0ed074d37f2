// The audio-CD creator as a host drives it: orbx.dll loaded, its drives enumerated over
// vor_spti.dll's virtual drives, the audio project, the creator and the writer made by the
// library's exports. The creator judges each disc in the drives; the image of three WAV files
// that sox made goes into a CUE sheet and its BIN, and onto a blank CD-R by the writer, whose
// cue sheet the command log keeps and whose medium READ CD reads back. On Linux cd-info and
// bchunk judge the sheet, sox's samples and cmp the tracks and the medium (CMakeLists.txt).
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IEnum.h"
#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/IDiscTypeMask.h"
#include "disc/SectorFormat.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMediaDiscImageCreator.h"
#include "platform/vor_spti/VorSptiTestApi.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IOptions.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using orbx::Ref;

constexpr std::uint32_t kBlock = 2352;
constexpr std::int32_t kCdR = 1;
constexpr std::int32_t kCdRw = 2;
constexpr std::int32_t kDvdMinusR = 5;

using orbxtest::windowsPath;

std::string programFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

// The messages of the manager's feedback, as the host sees them; the write's block-write
// thread and read-ahead filler post beside the caller, so the record is locked.
class Messages final : public orbxtest::UncountedFeedback {
public:
    struct Seen {
        std::int32_t context1, context2, id;
        std::int32_t placeholderDT = -99, bareDT = -99;
        std::string text = {};  // "MESSAGE" of a plain message (59)
    };
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id, orbx::IProperties* props) override
    {
        Seen m{c1, c2, id};
        if (props) {
            props->GetIntA("%_DT%", &m.placeholderDT);
            props->GetIntA("DT", &m.bareDT);
            orbx::IInterface* message = nullptr;
            if (id == 59 && props->GetInterfaceA("MESSAGE", &message) && message) {
                m.text = static_cast<orbx::IString*>(message)->GetA();
                message->Release();
            }
        }
        const std::lock_guard<std::mutex> hold(lock_);
        seen.push_back(m);
        return true;
    }

    std::vector<std::int32_t> errors() const
    {
        std::vector<std::int32_t> ids;
        for (const Seen& m : seen)
            if (m.id < 0)
                ids.push_back(m.id);
        return ids;
    }

    std::vector<Seen> seen;

private:
    std::mutex lock_;
};

// The virtual drives, targets 0 up: the discs the creator judges, then a blank CD-R that the
// writer writes.
struct Target {
    const char* name;
    const char* medium;
};
constexpr Target kTargets[] = {
    {"blank DVD-R", "Medium=DVD-R\nStatus=blank\n"},
    {"CD-R holding a session", "Medium=CD-R\nStatus=appendable\nTracks=1\n"
                               "[Adapter0.Target1.Track1]\nSession=1\nStart=0\nSize=300\n"},
    {"finalized CD-R", "Medium=CD-R\nStatus=complete\nTracks=1\n"
                       "[Adapter0.Target2.Track1]\nSession=1\nStart=0\nSize=300\n"},
    {"blank CD-R", "Medium=CD-R\nStatus=blank\n"},
    {"blank CD-RW", "Medium=CD-RW\nStatus=blank\n"},
    {"CD-RW holding a session", "Medium=CD-RW\nStatus=appendable\nTracks=1\n"
                                "[Adapter0.Target5.Track1]\nSession=1\nStart=0\nSize=300\n"},
    {"blank CD-R to write", "Medium=CD-R\nStatus=blank\n"},
};
constexpr int kWriteTarget = 6;

// The three segments and their pauses: track 1 keeps the standard pregap, track 2 follows
// without one, track 3 after 3 s.
struct Segment {
    const char* file;
    double pause;
};
constexpr Segment kSegments[] = {{"seg1.wav", -1.0}, {"seg2.wav", 0.0}, {"seg3.wav", 3.0}};

class AudioCDThroughTheDllPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        const char* out = std::getenv("ORBX_AUDIO_CD_PAIR_OUT");
        if (out) {
            folder = windowsPath(out);
            // What an earlier run left must not be judged as this run's.
            for (const char* file : {"img.cue", "img.bin", "medium.bin"})
                DeleteFileA((folder + "\\" + file).c_str());
        }
        std::vector<std::string> targets;
        for (int t = 0; t < int(std::size(kTargets)); ++t) {
            const std::string image = t == kWriteTarget && out ? folder + "\\medium.img"
                                                               : scenario.file("t" + std::to_string(t) + ".img");
            DeleteFileA(image.c_str());
            targets.push_back(orbxtest::kVirtualWriter + "ImmediatePolls=2\nImage=" + image + "\n" +
                              kTargets[t].medium);
        }
        useTargets(targets);
        ASSERT_NO_FATAL_FAILURE(createManager(&messages));
        dll.call<void>("ORBX_Audio_SetManager", static_cast<void*>(manager));
        ASSERT_GT(dll.call<int>("ORBX_Audio_LoadDefaultPlugins", text(programFolder()).get()), 0) << "orbxWAV.dll";
        ASSERT_NO_FATAL_FAILURE(enumerate(std::size(kTargets)));

        void* made = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateAudioProject", orbx::iid::Project, &made));
        project = Ref<orbx::IProject>::adopt(static_cast<orbx::IProject*>(made));
        auto components = Ref<orbx::IEnum>::adopt(project->EnumComponents(text("Audio").get()));
        ASSERT_TRUE(components && components->HasMore());
        audio = Ref<orbx::IAudioComponent>::adopt(
            static_cast<orbx::IAudioComponent*>(components->Next(orbx::iid::AudioComponent)));
        ASSERT_TRUE(audio);
        factory = Ref<orbx::IDiscImageCreatorFactory>::adopt(
            dll.call<orbx::IDiscImageCreatorFactory*>("ORBX_Audio_CreateAudioCDDiscImageCreatorFactory"));
        ASSERT_TRUE(factory);
    }
    void TearDown() override
    {
        factory.reset();
        audio.reset();
        project.reset();
        HostOnVirtualDrives::TearDown();
    }

    // The project's creator, reporting to the manager's status device.
    Ref<orbx::IMediaDiscImageCreator> creator()
    {
        return Ref<orbx::IMediaDiscImageCreator>::adopt(
            static_cast<orbx::IMediaDiscImageCreator*>(factory->Create(project.get(), nullptr)));
    }
    // The commands of target t with that operation code, with the data each carried out.
    std::vector<std::vector<std::uint8_t>> dataOutOf(int t, std::uint8_t opcode) const
    {
        std::vector<std::vector<std::uint8_t>> found;
        for (const Logged& c : commands(t, opcode))
            found.push_back(dataOut(t, c));
        return found;
    }
    static bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file.good();
    }

    Messages messages;
    Ref<orbx::IProject> project;
    Ref<orbx::IAudioComponent> audio;
    Ref<orbx::IDiscImageCreatorFactory> factory;
    std::string folder;
};

TEST_F(AudioCDThroughTheDllPair, EachDiscInAVirtualDriveIsJudgedWithTheReasonOfARefusal)
{
    auto segment = Ref<orbx::IAudioSegment>::adopt(audio->InsertSegment(-1, text("file:///C:/absent.wav").get(), false));
    ASSERT_TRUE(segment);
    segment->SetDuration(10.0);
    auto judge = creator();
    ASSERT_TRUE(judge);
    struct Row {
        int target;
        std::int32_t discType;
        bool accepted;
        std::int32_t message;  // 0: none
        bool needsErase;
    };
    const Row rows[] = {
        {0, kDvdMinusR, false, -82, false}, {1, kCdR, false, -78, false}, {2, kCdR, false, -77, false},
        {3, kCdR, true, 0, false},          {4, kCdRw, true, 0, false},   {5, kCdRw, true, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(kTargets[r.target].name);
        auto target = disc(r.target);
        ASSERT_TRUE(target);
        ASSERT_EQ(target->GetDiscType(), r.discType);
        messages.seen.clear();
        dll.call<void>("ORBX_SetLastError", std::int32_t(0), static_cast<void*>(nullptr));
        EXPECT_EQ(judge->CheckTarget(target.get()), r.accepted);
        EXPECT_EQ(judge->NeedsErase(target.get()), r.needsErase);
        EXPECT_EQ(dll.call<std::int32_t>("ORBX_GetLastError"), r.message);
        if (r.message == 0) {
            EXPECT_TRUE(messages.seen.empty());
            continue;
        }
        ASSERT_EQ(messages.seen.size(), 1u);
        const Messages::Seen& m = messages.seen[0];
        EXPECT_EQ(m.context1, 31);
        EXPECT_EQ(m.context2, 1);
        EXPECT_EQ(m.id, r.message);
        EXPECT_EQ(m.placeholderDT, r.discType);
        EXPECT_EQ(m.bareDT, r.discType);
        auto properties = Ref<orbx::IProperties>::adopt(dll.call<orbx::IProperties*>("ORBX_GetLastErrorProperties"));
        std::int32_t dt = -1;
        ASSERT_TRUE(properties && properties->GetIntA("DT", &dt));
        EXPECT_EQ(dt, r.discType);
    }
}

// The Wine half of the pair: the image as img.cue and img.bin, then on the blank CD-R, whose
// cue sheet must mark every audio entry as audio without pre-emphasis and whose medium READ
// CD reads back into medium.bin for cmp.
TEST_F(AudioCDThroughTheDllPair, TheImageOfThreeWavFilesBecomesACueSheetAndACdR)
{
    const char* wavs = std::getenv("ORBX_AUDIO_CD_PAIR_WAVS");
    if (folder.empty() || !wavs || !*wavs)
        GTEST_SKIP() << "run by the audio CD pair, which sets ORBX_AUDIO_CD_PAIR_OUT and the folder of sox's WAV files";
    for (const Segment& s : kSegments) {
        auto segment = Ref<orbx::IAudioSegment>::adopt(
            audio->InsertSegment(-1, url(windowsPath(wavs) + "\\" + s.file).get(), true));
        ASSERT_TRUE(segment) << s.file;
        segment->SetPause(s.pause);
    }
    auto made = creator();
    ASSERT_TRUE(made);
    auto image = Ref<orbx::IDiscImage>::adopt(made->CreateDiscImage());
    ASSERT_TRUE(image);

    void* registry = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalMultiURLSerializer", orbx::iid::URLSerializer, &registry));
    auto serializer = Ref<orbx::IURLSerializer>::adopt(static_cast<orbx::IURLSerializer*>(registry));
    ASSERT_TRUE(serializer->Save(image.get(), url(folder + "\\img.cue").get(), text("fileformat.discimage.cuebin").get(),
                                 nullptr));
    image.reset();

    auto target = disc(kWriteTarget);
    ASSERT_TRUE(target);
    auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::EjectAfterWrite, 0}});
    auto writer = this->writer(made.get(), o.get(), target.get());
    ASSERT_TRUE(writer && !HasFailure());
    ASSERT_TRUE(writer->WriteDisc());
    EXPECT_EQ(messages.errors(), std::vector<std::int32_t>{});
    // The session's track table, told once: each track's start without the 150 blocks before
    // block 0, its end and length, and its pregap (the disc's first track always 00:02:00),
    // the same layout as the cue sheet below; the total counts every pregap but the first.
    std::vector<std::string> tables;
    for (const Messages::Seen& m : messages.seen)
        if (m.id == 59 && m.text.rfind("TOC\n", 0) == 0)
            tables.push_back(m.text);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0], "TOC\nTrack\tStart\tEnd\tLength\tPregap\tPostgap\n"
                         "00\t00000\t00300\t00300\t00150\t00000\n"
                         "01\t00300\t00698\t00398\t00000\t00000\n"
                         "02\t00923\t01261\t00338\t00225\t00000\n"
                         "Length:1261\n");
    writer.reset();
    target.reset();

    // The sheet lays out the image's tracks (times from 00:00:00, 150 blocks before block 0),
    // and every entry is audio (CTL 0: two channels, no pre-emphasis, copy not permitted) of
    // ADR 1 and CD-DA data.
    struct Entry {
        std::uint8_t tno, index, m, s, f;
    };
    const Entry layout[] = {
        {0x00, 0, 0, 0, 0},                                 // lead-in
        {1, 0, 0, 0, 0},    {1, 1, 0, 2, 0},                // track 1 after its pregap of 150
        {2, 1, 0, 6, 0},                                    // block 300, no pregap
        {3, 0, 0, 11, 23},  {3, 1, 0, 14, 23},              // 225 blocks of pause before 923
        {0xAA, 1, 0, 18, 61},                               // the lead-out at 1261
    };
    const auto sheets = dataOutOf(kWriteTarget, 0x5D);
    ASSERT_EQ(sheets.size(), 1u) << "one SEND CUE SHEET";
    ASSERT_EQ(sheets[0].size(), std::size(layout) * 8);
    for (std::size_t i = 0; i < std::size(layout); ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* e = sheets[0].data() + 8 * i;
        EXPECT_EQ(e[0], 0x01) << "CTL/ADR";
        EXPECT_EQ(e[3] & 0xF0, 0x00) << "CD-DA";
        EXPECT_EQ((std::vector<int>{e[1], e[2], e[5], e[6], e[7]}),
                  (std::vector<int>{layout[i].tno, layout[i].index, layout[i].m, layout[i].s, layout[i].f}));
    }

    // The written disc read again, all its audio blocks through READ CD.
    module.get<int(__cdecl*)(int, int)>("VorSpti_ClearLog")(0, kWriteTarget);
    auto written = disc(kWriteTarget);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->GetTrackCount(), 3);
    auto blocks = Ref<orbx::IBlockReadStream>::adopt(written->CreateDiscReadStream(orbx::sector_format::Audio));
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->GetBlockSize(), kBlock);
    std::vector<std::uint8_t> medium(std::size_t(blocks->GetBlockCount()) * kBlock);
    std::size_t at = 0;
    while (at < medium.size()) {
        const std::uint64_t got = blocks->Read(medium.data() + at, std::min<std::uint64_t>(64, (medium.size() - at) / kBlock));
        if (got == 0 || blocks->HasFailed())
            break;
        at += std::size_t(got);
    }
    ASSERT_EQ(at, medium.size());
    EXPECT_FALSE(dataOutOf(kWriteTarget, 0xBE).empty()) << "read by READ CD";
    ASSERT_TRUE(writeFile(folder + "\\medium.bin", medium));
}

// The creator's list as a host reaches it, emptied and given masks of its own, then tried on
// the discs of the enumerated drives: a category mask against blank discs of either family and
// discs holding data, a type mask that leaves writable and erasable open.
TEST_F(AudioCDThroughTheDllPair, ACreatorsMasksTestTheDiscsInTheVirtualDrives)
{
    auto made = creator();
    ASSERT_TRUE(made);
    auto list = Ref<orbx::IAcceptableDiscTypes>::adopt(made->GetAcceptableDiscTypes());
    ASSERT_TRUE(list);
    constexpr int kJudged = 6;  // targets 0 to 5: DVD-R, CD-R with data, finalized CD-R, blank CD-R, CD-RW, CD-RW with data
    struct Mask {
        const char* type;
        const char* category;
        std::int32_t blank, writable, erasable;
        bool accepts[kJudged];
    };
    const Mask masks[] = {
        {nullptr, "CD", 1, 1, -1, {false, false, false, true, true, false}},
        {"CD-RW", nullptr, 0, -1, -1, {false, false, false, false, false, true}},
    };
    std::vector<Ref<orbx::ICDR>> discs;
    for (int t = 0; t < kJudged; ++t) {
        discs.push_back(disc(t));
        ASSERT_TRUE(discs.back()) << kTargets[t].name;
    }
    for (const Mask& mask : masks) {
        SCOPED_TRACE(mask.type ? mask.type : mask.category);
        list->RemoveAllMasks();
        list->AddMask(mask.type, mask.category, mask.blank, mask.writable, mask.erasable, -1);
        for (int t = 0; t < kJudged; ++t)
            EXPECT_EQ(list->AcceptsDisc(discs[t].get(), nullptr), mask.accepts[t]) << kTargets[t].name;
    }

    // The type mask now in the list, asked about a type name alone.
    auto masksNow = Ref<orbx::IEnum>::adopt(list->EnumMasks());
    ASSERT_TRUE(masksNow && masksNow->GetCount() == 1);
    auto cdRw = Ref<orbx::IDiscTypeMask>::adopt(static_cast<orbx::IDiscTypeMask*>(masksNow->Next(orbx::iid::DiscTypeMask)));
    ASSERT_TRUE(cdRw);
    EXPECT_TRUE(cdRw->MatchesDiscType(text("cd-rw").get(), false));
    EXPECT_FALSE(cdRw->MatchesDiscType(text("cd-rw").get(), true)) << "the mask asks for a disc holding data";
}

} // namespace
