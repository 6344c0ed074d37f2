// The disc-image writer as a host drives it: orbx.dll loaded, its drives enumerated over
// vor_spti.dll's virtual drives, the writer made by its export, options made by theirs, and a
// creator of the host's own that hands the writer the genisoimage image of the main road
// (src.iso, loaded through the library's own ISO reader). The Wine half of each pair writes the
// image to a virtual DVD+RW, DVD-RAM and BD-RE (the media the writer writes itself), to a blank
// CD-R, DVD-R, DVD+R and BD-R (written by the drive object's own disc write; a CD-R and a
// DVD-R of half its size refuse it, whether the image closes the disc or leaves it open), into
// an ISO file, and into the library's own image file whose reloaded image then goes to a DVD+RW,
// and to two more DVD+RWs with the smallest transfer buffer, padded to the end and not; on
// Linux cmp finds src.iso at the start of each backing file and of the ISO file, and the ISO
// tools find the source tree in them (CMakeLists.txt).
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/LoadedImageCreator.h"
#include "tests/support/UncountedFeedback.h"

#include "core/CInterface_Impl.h"
#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IFileFormat.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/ISessionedDiscImage.h"
#include "platform/vor_spti/VorSptiTestApi.h"
#include "orbx/IOptions.h"
#include "orbx/IOptionsFilter.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using orbx::Ref;
using orbxtest::LoadedImageCreator;

constexpr std::uint64_t kBlock = 2048;

using orbxtest::windowsPath;

using orbxtest::readFile;

// The same sessions as another sessioned image, but left open after writing (the disc is not
// to be closed): the image the library reads from an ISO file asks to close it.
class ImageLeftOpen final : public orbx::CInterface_Impl<orbx::ISessionedDiscImage, orbx::iid::SessionedDiscImage> {
public:
    explicit ImageLeftOpen(Ref<orbx::ISessionedDiscImage> inner) : inner_(std::move(inner)) {}
    bool QueryInterface(std::int32_t n, void** out) override
    {
        if (n != orbx::iid::DiscImage)
            return CInterface_Impl::QueryInterface(n, out);
        AddRef();
        *out = static_cast<orbx::IDiscImage*>(this);
        return true;
    }
    orbx::IInterface* GetBaseDiscId() override { return inner_->GetBaseDiscId(); }
    orbx::IInterface* GetDiscTypeName() override { return inner_->GetDiscTypeName(); }
    orbx::IInterface* GetDiscCategoryName() override { return inner_->GetDiscCategoryName(); }
    bool HasBaseDiscChanged() override { return inner_->HasBaseDiscChanged(); }
    std::int32_t GetSessionCount() override { return inner_->GetSessionCount(); }
    orbx::ISessionData* GetSessionData(std::int32_t i) override { return inner_->GetSessionData(i); }
    orbx::IDiscImageVerifier* GetVerifier(std::int32_t i) override { return inner_->GetVerifier(i); }
    bool GetImageFlag() override { return false; }

private:
    Ref<orbx::ISessionedDiscImage> inner_;
};

// The virtual drives, targets 0 up: formatted media written in place, a little larger than the
// image, whose backing files the test fills with a mark first; blank write-once media; and
// blank write-once media of half the image's size.
struct Medium {
    const char* name;
    const char* medium;
    const char* file;
    bool inPlace = true;
    bool tooSmall = false;
};
constexpr Medium kMedia[] = {
    {"DVD+RW", "DVD+RW", "dvdplusrw.img"},
    {"DVD-RAM", "DVD-RAM", "dvdram.img"},
    {"BD-RE", "BD-RE", "bdre.img"},
    {"DVD+RW after the image file", "DVD+RW", "reloaded.img"},
    {"CD-R", "CD-R", "cdr.img", false},
    {"DVD-R", "DVD-R", "dvdminusr.img", false},
    {"DVD+R", "DVD+R", "dvdplusr.img", false},
    {"BD-R", "BD-R", "bdr.img", false},
    {"CD-R of half the image", "CD-R", "cdr-small.img", false, true},
    {"DVD-R of half the image", "DVD-R", "dvdminusr-small.img", false, true},
    {"DVD+RW padded, smallest buffer", "DVD+RW", "padded.img"},
    {"DVD+RW unpadded, corrected buffer", "DVD+RW", "unpadded.img"},
};
constexpr int kFirstWriteOnce = 4;
constexpr int kFirstTooSmall = 8;
constexpr int kReloadedTarget = 3;
constexpr int kPaddedTarget = 10, kUnpaddedTarget = 11;

class WriterThroughTheDllPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        const char* out = std::getenv("ORBX_WRITER_PAIR_OUT");
        if (!out || std::string(ORBX_MAINROAD_ISO).empty())
            GTEST_SKIP() << "run by the writer's pairs, which set ORBX_WRITER_PAIR_OUT";
        folder = windowsPath(out);
        source = readFile(windowsPath(ORBX_MAINROAD_ISO));
        ASSERT_FALSE(source.empty());
        ASSERT_EQ(source.size() % kBlock, 0u);
        const std::uint64_t blocks = source.size() / kBlock;
        capacity = (blocks + 32) / 32 * 32 + 64;
        std::vector<std::string> targets;
        for (const Medium& m : kMedia) {
            const std::string drive = orbxtest::kVirtualWriter + "Medium=" + m.medium + "\nImmediatePolls=2\nImage=" +
                                      folder + "\\" + m.file + "\n";
            DeleteFileA((folder + "\\" + m.file).c_str());
            if (m.tooSmall) {
                targets.push_back(drive + "Status=blank\nCapacity=" + std::to_string(blocks / 2) + "\n");
                continue;
            }
            if (!m.inPlace) {
                targets.push_back(drive + "Status=blank\n");
                continue;
            }
            std::ofstream(folder + "\\" + m.file, std::ios::binary) << std::string(capacity * kBlock, '\xA5');
            targets.push_back(drive + "Formatted=1\nStatus=complete\nCapacity=" + std::to_string(capacity) + "\n");
        }
        DeleteFileA((folder + "\\image-file.iso").c_str());
        useTargets(targets);
        ASSERT_NO_FATAL_FAILURE(createManager(&messages));
        ASSERT_NO_FATAL_FAILURE(enumerate(std::size(kMedia)));

        ASSERT_NO_FATAL_FAILURE(globalSerializer(serializer));
        creator = orbxtest::loadedImageCreator(serializer.get(), url(windowsPath(ORBX_MAINROAD_ISO)).get(),
                                               text(kIsoFormat).get(), dll);
        ASSERT_TRUE(creator) << "src.iso through the ISO reader";
    }
    void TearDown() override
    {
        creator.reset();
        serializer.reset();
        HostOnVirtualDrives::TearDown();
    }

    // A writer of the library with the host's creator (or the one given), the options and, when
    // given, the disc of target t.
    Ref<orbx::IDiscImageWriter> writer(orbx::IOptions* options, Ref<orbx::ICDR>* disc, std::int32_t t,
                                       orbx::IDiscImageCreator* creator = nullptr)
    {
        if (disc) {
            *disc = this->disc(t);
            EXPECT_TRUE(*disc);
        }
        return HostOnVirtualDrives::writer(creator ? creator : this->creator.get(), options,
                                           disc ? disc->get() : nullptr);
    }
    // Commands of target t that START STOP UNIT sent to open the tray.
    int ejects(int t) const
    {
        int n = 0;
        for (const Logged& c : commands(t, 0x1B))
            n += (c.entry.cdb[4] & 0x03) == 0x02;
        return n;
    }
    // The backing file of target t holds the image at its start.
    void expectImageOn(int t)
    {
        const std::vector<char> medium = readFile(folder + "\\" + kMedia[t].file);
        if (kMedia[t].inPlace) {
            ASSERT_EQ(medium.size(), capacity * kBlock);
        }
        ASSERT_GE(medium.size(), source.size()) << kMedia[t].name;
        EXPECT_TRUE(std::equal(source.begin(), source.end(), medium.begin())) << kMedia[t].name;
    }

    static constexpr const char* kIsoFormat = "fileformat.discimage.iso";
    static constexpr const char* kOwnFormat = "fileformat.discimage.orbx";

    orbxtest::ErrorIds messages;  // the error messages the host sees
    Ref<orbx::IURLSerializer> serializer;
    Ref<LoadedImageCreator> creator;
    std::string folder;
    std::vector<char> source;
    std::uint64_t capacity = 0;
};

TEST_F(WriterThroughTheDllPair, TheWriteThreadPutsTheImageOnEachMediumItWritesInPlace)
{
    struct Case {
        int target;
        bool eject;
    };
    // The options cross the chain (which gives the transfer buffer's size, left to it here):
    // the one asking for the eject opens the tray after the write, the others keep the
    // medium, which is then verified.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(kMedia[c.target].name);
        messages.ids.clear();
        auto o = options({{orbx::OptionKey::WriteDisc, 1},
                          {orbx::OptionKey::Verify, c.eject ? 0 : 1},
                          {orbx::OptionKey::EjectAfterWrite, c.eject ? 1 : 0}});
        Ref<orbx::ICDR> target;
        auto w = writer(o.get(), &target, c.target);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->ShouldWriteDisc());
        ASSERT_TRUE(w->WriteDisc());
        EXPECT_EQ(ejects(c.target), c.eject ? 1 : 0);
        EXPECT_EQ(w->ShouldVerify(), !c.eject);
        if (!c.eject) {
            EXPECT_TRUE(w->Verify(target.get()));
        }
        EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
        w.reset();
        target.reset();
        expectImageOn(c.target);
    }
}

TEST_F(WriterThroughTheDllPair, TheDrivesDiscWritePutsTheImageOnEachBlankWriteOnceMedium)
{
    for (int t = kFirstWriteOnce; t < kFirstTooSmall; ++t) {
        SCOPED_TRACE(kMedia[t].name);
        messages.ids.clear();
        auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1},
                          {orbx::OptionKey::EjectAfterWrite, 0}});
        Ref<orbx::ICDR> target;
        auto w = writer(o.get(), &target, t);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->WriteDisc());
        // The disc object read before the write knows the blank medium: the host reads the
        // written one again.
        EXPECT_TRUE(w->Verify(disc(t).get()));
        EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
        w.reset();
        target.reset();
        expectImageOn(t);
    }
}

// A plan that does not fit is tried finalised; when it does not fit even so, it keeps the
// finalisation the image asked for. Either way it is prepared, and the drive's check refuses it
// with one error and nothing is written: the capacity error, except for an open DVD-R written
// at once, which the virtual drive writes only closed.
TEST_F(WriterThroughTheDllPair, AWriteOncePlanThatDoesNotFitEvenFinalisedIsRefusedByTheDrivesCheck)
{
    auto original = Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage());
    auto sessioned = orbx::queryAs<orbx::ISessionedDiscImage>(original.get(), orbx::iid::SessionedDiscImage);
    ASSERT_TRUE(sessioned && sessioned->GetImageFlag()) << "the ISO file's image asks to close the disc";
    auto open = Ref<ImageLeftOpen>::adopt(new ImageLeftOpen(sessioned));
    auto openCreator = Ref<LoadedImageCreator>::adopt(
        new LoadedImageCreator(Ref<orbx::IDiscImage>(static_cast<orbx::IDiscImage*>(open.get())), dll));
    constexpr int kCdR = kFirstTooSmall, kDvdR = kFirstTooSmall + 1;
    struct Case {
        const char* what;
        orbx::IDiscImageCreator* creator;
        std::int32_t writeMode;  // -1: not set (at once)
        int target;
        bool finalised;
        std::int32_t error;
    };
    const Case cases[] = {
        {"closed, at once", creator.get(), -1, kCdR, true, -34},
        {"closed, at once", creator.get(), -1, kDvdR, true, -34},
        {"open, at once", openCreator.get(), -1, kCdR, false, -34},
        {"open, at once", openCreator.get(), -1, kDvdR, false, -58},
        {"open, track at once", openCreator.get(), 1, kDvdR, false, -34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + kMedia[c.target].name);
        messages.ids.clear();
        auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::EjectAfterWrite, 0}});
        if (c.writeMode >= 0)
            o->SetValue(orbx::keyNumber(orbx::OptionKey::WriteMode), c.writeMode);
        Ref<orbx::ICDR> target;
        auto w = writer(o.get(), &target, c.target, c.creator);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->PrepareTarget());
        auto planned = Ref<orbx::ICDR>::adopt(w->GetTarget());
        ASSERT_TRUE(planned);
        EXPECT_EQ(planned->IsFinalized(), c.finalised);
        EXPECT_LT(planned->GetFreeBlocks(), 0);
        EXPECT_FALSE(w->WriteDisc());
        EXPECT_EQ(messages.ids, std::vector<std::int32_t>{c.error});
        EXPECT_TRUE(commands(c.target, 0x2A).empty()) << "no WRITE (10)";
        EXPECT_TRUE(commands(c.target, 0x53).empty()) << "no RESERVE TRACK";
    }
}

// The transfer buffer's size is what the host gave, the smallest the filter allows, and a
// host's own value passes through the standard filter first; the writer takes it as given.
// A DVD+RW gets zeros up to the end of its area only when the host asks for the padding: the
// other keeps the mark behind the data.
TEST_F(WriterThroughTheDllPair, ADvdPlusRwTakesTheBufferSizeAsGivenAndIsPaddedOnlyWhenAsked)
{
    constexpr std::int32_t kSmallestBuffer = 65536;
    std::int32_t corrected = 0;
    {
        auto disc = this->disc(kUnpaddedTarget);
        ASSERT_TRUE(disc);
        void* made = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateStandardOptionsFilter", static_cast<orbx::IDiscImageCreator*>(creator.get()),
                                   disc.get(), orbx::iid::OptionsFilter, &made));
        auto filter = Ref<orbx::IOptionsFilter>::adopt(static_cast<orbx::IOptionsFilter*>(made));
        EXPECT_FALSE(filter->IsValid(orbx::keyNumber(orbx::OptionKey::BufferSize), 1000));
        ASSERT_TRUE(filter->Correct(orbx::keyNumber(orbx::OptionKey::BufferSize), 1000, &corrected));
        EXPECT_EQ(corrected, kSmallestBuffer);
    }
    struct Case {
        int target;
        std::int32_t bufferSize;
        std::int32_t pad;
    };
    for (const Case& c : {Case{kPaddedTarget, kSmallestBuffer, 1}, Case{kUnpaddedTarget, corrected, 0}}) {
        SCOPED_TRACE(kMedia[c.target].name);
        messages.ids.clear();
        auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::EjectAfterWrite, 0},
                          {orbx::OptionKey::BufferSize, c.bufferSize}, {orbx::OptionKey::PadAreaEnd, c.pad}});
        Ref<orbx::ICDR> target;
        auto w = writer(o.get(), &target, c.target);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->WriteDisc());
        EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
        w.reset();
        target.reset();
        expectImageOn(c.target);
        // Behind the data's last whole ECC block the medium holds zeros or the mark throughout.
        const std::vector<char> medium = readFile(folder + "\\" + kMedia[c.target].file);
        const std::size_t tail = (source.size() / kBlock + 15) / 16 * 16 * kBlock;
        ASSERT_LT(tail, medium.size());
        const char expected = c.pad ? '\0' : '\xA5';
        const auto other = std::find_if(medium.begin() + std::ptrdiff_t(tail), medium.end(),
                                        [&](char b) { return b != expected; });
        EXPECT_EQ(other, medium.end()) << "block " << (other - medium.begin()) / std::ptrdiff_t(kBlock) << " of "
                                       << capacity;
    }
}

TEST_F(WriterThroughTheDllPair, TheImageFileIsTheIsoAndTheOwnFilesReloadedImageGoesOntoADisc)
{
    {
        auto w = writer(options({{orbx::OptionKey::WriteImageFile, 1}}).get(), nullptr, 0);
        ASSERT_TRUE(w);
        auto format = Ref<orbx::IFileFormat>::adopt(serializer->FindFormat(text(kIsoFormat).get()));
        ASSERT_TRUE(format);
        // The format gives the URL its extension.
        w->SetImageFileURL(url(folder + "\\written").get());
        w->SetImageFileFormat(format.get());
        auto chosen = Ref<orbx::IString>::adopt(w->GetImageFileURL());
        EXPECT_EQ(std::string(chosen->GetA()).substr(std::string(chosen->GetA()).size() - 12), "/written.iso");
        ASSERT_TRUE(w->ShouldWriteImageFile());
        ASSERT_TRUE(w->WriteImageFile());
        // The writer deletes a file of its own when it goes: the pair judges a copy.
        ASSERT_TRUE(CopyFileA((folder + "\\written.iso").c_str(), (folder + "\\image-file.iso").c_str(), FALSE));
        EXPECT_EQ(readFile(folder + "\\image-file.iso"), source);
    }
    EXPECT_EQ(GetFileAttributesA((folder + "\\written.iso").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the writer's own file goes with it";

    auto o = options({{orbx::OptionKey::WriteImageFile, 1}, {orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1},
                      {orbx::OptionKey::EjectAfterWrite, 0}});
    Ref<orbx::ICDR> target;
    auto w = writer(o.get(), &target, kReloadedTarget);
    ASSERT_TRUE(w);
    auto format = Ref<orbx::IFileFormat>::adopt(w->GetImageFileFormat());
    ASSERT_TRUE(format);
    auto id = Ref<orbx::IString>::adopt(format->GetId());
    EXPECT_STREQ(id->GetA(), kOwnFormat) << "the writer's default";
    w->SetImageFileURL(url(folder + "\\saved").get());
    w->SetImageFileFormat(format.get());
    ASSERT_TRUE(w->WriteImageFile());
    ASSERT_NE(GetFileAttributesA((folder + "\\saved.vordisc").c_str()), INVALID_FILE_ATTRIBUTES);
    auto reloaded = Ref<orbx::IDiscImage>::adopt(w->GetImage());
    auto original = Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage());
    EXPECT_NE(reloaded.get(), original.get()) << "the writer goes on with the image read back";
    ASSERT_TRUE(w->WriteDisc());
    EXPECT_TRUE(w->Verify(target.get()));
    EXPECT_TRUE(messages.ids.empty()) << "first error " << messages.ids.front();
    reloaded.reset();
    original.reset();
    w.reset();
    target.reset();
    expectImageOn(kReloadedTarget);
}

} // namespace
