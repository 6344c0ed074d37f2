// The library's four URL serializers: their scores, the formats they list and the way they
// hand loads and saves on, each member asked on its own and all four in a registry.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "format/CLibraryURLSerializer.h"
#include "orbx/IFileFormat.h"
#include "orbx/IMultiURLSerializer.h"
#include "format/SerializerRegistries.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace orbx;
using namespace imagefiletest;
using formattest::str;
using formattest::take;

namespace {

// Asks four URL serializers for load and save scores, format lists, loads and saves, and compares
// the answers with literal expectations. The fixture fills an array of members and adds the same
// objects to a registry, so a test can question one member by index or the four together. Rows of
// scores read in member order: .vordisc, cue sheet, ISO, project. Images to be saved are built in
// memory over null block streams, and the probe and output files are deleted at the end of the
// test that makes them.
constexpr const char* kCueId = "fileformat.discimage.cuebin";
constexpr const char* kIsoId = "fileformat.discimage.iso";

std::string urlOf(const std::wstring& path)
{
    Ref<IString> p = formattest::wstr(path.c_str());
    return take(ProjectManager()->PathToFileUrl(p.get()));
}

// A one-session (or more) image over zero blocks with tracks of the given modes.
Ref<ISessionedDiscImage> imageOf(const std::vector<std::int32_t>& modes, int sessions = 1)
{
    Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    // Sessions are built alike: track i starts at block 10 * i and is 10 blocks long, and the
    // first track alone has a pregap of 150. For modes {1, 3} the tracks start at 0 and 10, and
    // the stream has 150 + 20 = 170 blocks. With sessions = 0 the loop does not run and the image
    // stays without a session.
    for (int s = 0; s < sessions; ++s) {
        Ref<CSessionDesc_Impl> d = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
        d->SetTrackCount(std::uint32_t(modes.size()));
        for (std::size_t i = 0; i < modes.size(); ++i) {
            d->SetTrackMode(std::uint32_t(i), modes[i]);
            d->SetPregap(std::uint32_t(i), i == 0 ? 150 : 0);
            d->SetTrackStart(std::uint32_t(i), std::int32_t(10 * i));
            d->SetTrackLength(std::uint32_t(i), 10);
        }
        Ref<IBlockReadStream> zeros = Ref<IBlockReadStream>::adopt(
            ProjectManager()->CreateNullBlockStream(2352, 150 + 10 * modes.size(), nullptr));
        Ref<ISessionData> data = Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), zeros.get()));
        image->AddSession(data.get(), nullptr);
    }
    // The returned Ref takes a reference of its own, because the local one gives up its reference
    // on return.
    return Ref<ISessionedDiscImage>(image.get());
}

// Takes over the caller's reference to the enumerator; a null enumerator gives an empty list. An
// entry that comes back null is recorded under a marker name instead of being skipped, so a
// comparison of lists still shows it.
std::vector<std::string> namesOf(IEnum* formats)
{
    Ref<IEnum> e = Ref<IEnum>::adopt(formats);
    std::vector<std::string> names;
    while (e && e->HasMore()) {
        Ref<IFileFormat> f = Ref<IFileFormat>::adopt(static_cast<IFileFormat*>(e->Next(iid::FileFormat)));
        names.push_back(f ? take(f->GetName()) : "<not a format>");
    }
    return names;
}

class LibrarySerializers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateLibraryURLSerializers(members_));
        registry_ = Ref<IMultiURLSerializer>::adopt(CreateMultiURLSerializer());
        for (IURLSerializer* s : members_)
            registry_->AddSerializer(s);
    }
    void TearDown() override
    {
        // The registry goes first, while the members are still held here. The members are plain
        // pointers carrying the references handed out in SetUp, so they have to be released by
        // hand.
        registry_.reset();
        for (IURLSerializer* s : members_)
            s->Release();
    }

    // Gives the scores in member order. Without an id a null string is passed on, which leaves the
    // judgement to the URL and, where that has no point, to the content.
    std::array<double, 4> canLoad(const std::string& url, const char* id = nullptr)
    {
        std::array<double, 4> scores{};
        Ref<IString> u = str(url.c_str());
        Ref<IString> f = id ? str(id) : nullptr;
        for (std::size_t i = 0; i < 4; ++i)
            scores[i] = members_[i]->CanLoad(u.get(), f.get());
        return scores;
    }

    // The names the registry lists from all members.
    std::vector<std::string> loadFormats(std::int32_t n) { return namesOf(registry_->GetLoadFormats(n)); }
    std::vector<std::string> saveFormats(IInterface* o) { return namesOf(registry_->GetSaveFormats(o)); }

    IURLSerializer* members_[4] = {};
    Ref<IMultiURLSerializer> registry_;
};

TEST_F(LibrarySerializers, ScoresByFormatIdExtensionOrContent)
{
    using S = std::array<double, 4>;
    // Extensions match whatever their case. The member whose extension fits answers 1.0, except
    // that .img earns only 0.9 from the ISO member; the rest stay at 0.1, so they remain
    // candidates with a low score. A format id is stricter and gives 0.0 to the members it does
    // not name.
    const struct {
        std::string url;
        const char* id;
        S scores;
    } cases[] = {
        {"file:///C:/images/Disc.CUE", nullptr, S{0.1, 1.0, 0.1, 0.1}},
        {"file:///C:/images/disc.img", nullptr, S{0.1, 0.1, 0.9, 0.1}},
        {"FILE:///C:/images/disc.Iso", nullptr, S{0.1, 0.1, 1.0, 0.1}},
        {"file:///C:/images/disc.vordisc", nullptr, S{1.0, 0.1, 0.1, 0.1}},
        {"file:///C:/images/disc.VORPRJ", nullptr, S{0.1, 0.1, 0.1, 1.0}},
        // The text after the last point, even one in a folder name.
        {"file:///C:/my.images/disc", nullptr, S{0.1, 0.1, 0.1, 0.1}},
        // A format id alone decides.
        {"file:///C:/images/Disc.CUE", kIsoId, S{0.0, 0.0, 1.0, 0.0}},
        {"file:///C:/images/disc.iso", "FILEFORMAT.DISCIMAGE.CUEBIN", S{0.0, 1.0, 0.0, 0.0}},
        {"file:///C:/images/disc.iso", "fileformat.other", S{0.0, 0.0, 0.0, 0.0}},
        // Only the ISO member takes other schemes; with no point it opens the URL.
        {"mmcdisc:/1/0/0/", nullptr, S{0.0, 0.0, 0.0, 0.0}},
        {"mmcdisc:/1/0/0/disc.iso", nullptr, S{0.0, 0.0, 1.0, 0.0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canLoad(c.url, c.id), c.scores) << c.url << " " << (c.id ? c.id : "");

    // Without a point the content decides: a sheet, an image of whole sectors, neither.
    const std::wstring sheet = pathOf(L"serializer_probe_sheet");
    const std::wstring iso = pathOf(L"serializer_probe_iso");
    writeAll(sheet, {'F', 'I', 'L', 'E', ' ', 'x', '\n'});
    // 4096 bytes are two whole sectors of 2048. The file holds nothing but zeros, so the size is
    // what earns the ISO member its score.
    writeAll(iso, Bytes(4096, 0));
    EXPECT_EQ(canLoad(urlOf(sheet)), (S{0.0, 1.0, 0.0, 0.0}));
    EXPECT_EQ(canLoad(urlOf(iso)), (S{0.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(canLoad(urlOf(pathOf(L"serializer_probe_missing"))), (S{0.0, 0.0, 0.0, 0.0}));
    DeleteFileW(sheet.c_str());
    DeleteFileW(iso.c_str());
}

TEST_F(LibrarySerializers, FormatsListedForLoadingAndSaving)
{
    // The registry lists its members' formats by name.
    const std::vector<std::string> all{"CUE/BIN", "ISO", "Vortanix Disc-Image", "Vortanix Project"};
    const std::vector<std::string> images{"CUE/BIN", "ISO", "Vortanix Disc-Image"};
    const std::vector<std::string> project{"Vortanix Project"};
    // The number passed is the interface a load would have to deliver, and it narrows the list; 0
    // narrows nothing. Only the .vordisc format can deliver a fragmented image, and an interface
    // that no member loads gives an empty list.
    const struct {
        std::int32_t n;
        std::vector<std::string> names;
    } loads[] = {{0, all},          {iid::DiscImage, images}, {iid::SessionedDiscImage, images},
                 {iid::FragmentedDiscImage, {"Vortanix Disc-Image"}},  {iid::Project, project},
                 {iid::DataProject, project}, {iid::AudioProject, project}, {iid::DiscImageProject, project},
                 {iid::Enum, {}}};
    for (const auto& c : loads)
        EXPECT_EQ(loadFormats(c.n), c.names) << c.n;

    EXPECT_EQ(saveFormats(nullptr), all);
    // The object decides the list. One track of mode 3 drops ISO even beside a track of mode 1, a
    // second session leaves only .vordisc, and an image without sessions drops ISO but keeps
    // CUE/BIN. A null object, as above, drops nothing.
    EXPECT_EQ(saveFormats(imageOf({1}).get()), images);
    EXPECT_EQ(saveFormats(imageOf({3}).get()), (std::vector<std::string>{"CUE/BIN", "Vortanix Disc-Image"}));
    EXPECT_EQ(saveFormats(imageOf({1, 3}).get()), (std::vector<std::string>{"CUE/BIN", "Vortanix Disc-Image"}));
    EXPECT_EQ(saveFormats(imageOf({1}, 2).get()), (std::vector<std::string>{"Vortanix Disc-Image"}));
    EXPECT_EQ(saveFormats(imageOf({}, 0).get()), (std::vector<std::string>{"CUE/BIN", "Vortanix Disc-Image"}));
    EXPECT_EQ(saveFormats(str("not an image").get()), std::vector<std::string>{});

    Ref<IString> id = str(kCueId);
    // Each call makes a new format object, so two formats have to be compared by id and not by
    // pointer. A member answers null for another member's id and for a null id.
    Ref<IFileFormat> one = Ref<IFileFormat>::adopt(members_[1]->FindFormat(id.get()));
    Ref<IFileFormat> two = Ref<IFileFormat>::adopt(members_[1]->FindFormat(id.get()));
    ASSERT_TRUE(one && two);
    EXPECT_NE(one.get(), two.get());
    EXPECT_EQ(take(one->GetId()), kCueId);
    EXPECT_EQ(namesOf(one->GetExtensions()).size(), 1u);
    EXPECT_FALSE(Ref<IFileFormat>::adopt(members_[0]->FindFormat(id.get())));
    EXPECT_FALSE(Ref<IFileFormat>::adopt(members_[1]->FindFormat(nullptr)));
}

TEST_F(LibrarySerializers, SavesAreJudgedByTheFormatIdAndFailInTheWriter)
{
    const std::wstring path = pathOf(L"serializer_two_sessions");
    const std::string url = urlOf(path + L".cue");
    Ref<IString> u = str(url.c_str());
    Ref<IString> cue = str(kCueId);
    Ref<ISessionedDiscImage> two = imageOf({1}, 2);
    // CanSave goes by format id, URL scheme and kind of object, not by the number of sessions. It
    // therefore promises 1.0 for an image that the same member leaves out of its save formats; the
    // refusal comes from Save, which must leave neither the sheet nor the .bin behind.
    EXPECT_EQ(members_[1]->CanSave(two.get(), u.get(), cue.get()), 1.0);
    EXPECT_EQ(namesOf(members_[1]->GetSaveFormats(two.get())), std::vector<std::string>{});
    EXPECT_EQ(registry_->CanSave(two.get(), u.get(), cue.get()), 1.0);
    EXPECT_FALSE(registry_->Save(two.get(), u.get(), cue.get(), nullptr));
    EXPECT_FALSE(exists(path + L".cue") || exists(path + L".bin"));

    // No format id: no member saves (the extension is not looked at).
    Ref<ISessionedDiscImage> one = imageOf({1});
    EXPECT_EQ(registry_->CanSave(one.get(), u.get(), nullptr), 0.0);
    EXPECT_FALSE(registry_->Save(one.get(), u.get(), nullptr, nullptr));
    EXPECT_FALSE(exists(path + L".cue"));
    // Objects the member does not save, and other schemes at the file members.
    Ref<IString> drive = str("mmcdisc:/1/0/0/x.cue");
    // The image and the id are ones this member accepts, so the scheme alone brings the score to
    // zero.
    EXPECT_EQ(members_[1]->CanSave(one.get(), drive.get(), cue.get()), 0.0);
    EXPECT_EQ(members_[1]->CanSave(str("text").get(), u.get(), cue.get()), 0.0);
    EXPECT_EQ(members_[1]->CanSave(nullptr, u.get(), cue.get()), 0.0);

    // The same image and URL that were refused without an id are saved once the id is given. One
    // save makes two files, so both are deleted below.
    ASSERT_TRUE(registry_->Save(one.get(), u.get(), cue.get(), nullptr));
    EXPECT_TRUE(exists(path + L".cue") && exists(path + L".bin"));
    DeleteFileW((path + L".cue").c_str());
    DeleteFileW((path + L".bin").c_str());
}

TEST_F(LibrarySerializers, LoadsHandTheReadersObjectAsTheInterfaceAsked)
{
    const char* dir = ORBX_TESTDATA_DIR "/libcdio/cdda.cue";
    // The test data path is written with forward slashes and no drive. The prefix and the loop
    // turn it into a path on drive Z:, where Wine maps the Unix root by default.
    std::wstring path = L"Z:" + std::wstring(dir, dir + std::strlen(dir));
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    Ref<IString> u = str(urlOf(path).c_str());
    Ref<IInterface> image = Ref<IInterface>::adopt(registry_->Load(u.get(), iid::SessionedDiscImage, nullptr, nullptr));
    ASSERT_TRUE(image);
    // The cast needs no query, because Load was asked for this interface and returns the pointer
    // as that one.
    EXPECT_EQ(static_cast<ISessionedDiscImage*>(image.get())->GetSessionCount(), 1);
    EXPECT_TRUE(Ref<IInterface>::adopt(registry_->Load(u.get(), iid::DiscImage, nullptr, nullptr)));
    // The sheet's image is no fragmented image; another member's id loads nothing.
    EXPECT_FALSE(Ref<IInterface>::adopt(registry_->Load(u.get(), iid::FragmentedDiscImage, nullptr, nullptr)));
    EXPECT_FALSE(Ref<IInterface>::adopt(members_[1]->Load(u.get(), iid::SessionedDiscImage, str(kIsoId).get(), nullptr)));
    EXPECT_FALSE(Ref<IInterface>::adopt(members_[1]->Load(str("mmcdisc:/1/0/0/").get(), iid::SessionedDiscImage,
                                                          nullptr, nullptr)));
}

} // namespace
