// The URL of a disc's file system as the library's file-system enumerator is asked for it: the
// roots tried below each data track, the last session first, and nothing asked of audio.
#include "VirtualDiscFixture.h"

#include "orbx/IFilesystemEnumerator.h"
#include "orbx/IMultiFilesystemEnumerator.h"
#include "orbx/IString.h"
#include "orbx/IFilesystemObject.h"

#include <string>
#include <vector>

namespace {

using orbx::Ref;

// Session 1 ends at 2000, session 2's data track starts at 13400.
constexpr char kTwoDataSessions[] = "Medium=CD-R\nStatus=complete\nTracks=2\n"
                                    "[T.Track1]\nSession=1\nStart=0\nSize=2000\n"
                                    "[T.Track2]\nSession=2\nStart=13400\nSize=300\n";

// Logs every URL it is asked for and answers a folder for those ending in `folderAt`.
class UrlLog final : public orbx::IFilesystemEnumerator {
public:
    explicit UrlLog(std::string folderAt) : folderAt_(std::move(folderAt)) {}
    // The log is a member of the fixture and not a heap object, so the counts are constant and a
    // Release by the enumerator can never delete it.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::FilesystemEnumerator) ? this : nullptr;
        return *out != nullptr;
    }
    orbx::IFilesystemCursor* OpenCursor(orbx::IString*) override { return nullptr; }
    orbx::IFilesystemObject* GetObject(orbx::IString* url) override
    {
        const std::string text = url->GetA();
        // Noted before the answer is decided, so URLs that lead nowhere appear in the list as
        // well, in the order they were asked.
        asked.push_back(text);
        // The length is compared first because the subtraction is unsigned and would wrap around
        // for a URL shorter than the ending. A URL ending in "joliet/" gets a folder, one ending
        // in "udf/" gets null.
        if (text.size() >= folderAt_.size() && text.compare(text.size() - folderAt_.size(), folderAt_.size(), folderAt_) == 0)
            return new Folder;
        return nullptr;
    }
    std::vector<std::string> asked;

private:
    class Folder final : public orbx::IFilesystemObject {
    public:
        std::int32_t AddRef() override { return ++count_; }
        std::int32_t Release() override
        {
            // The new count is kept in a local, since count_ no longer exists after the delete.
            const std::int32_t n = --count_;
            if (n == 0)
                delete this;
            return n;
        }
        bool QueryInterface(std::int32_t, void** out) override
        {
            *out = nullptr;
            return false;
        }
        orbx::IString* GetName() override { return nullptr; }
        orbx::FileTimeValue* GetTime(orbx::FileTimeValue* result, std::int32_t) override { return result; }
        orbx::IString* GetURI() override { return nullptr; }
        std::uint64_t GetSize() override { return 0; }
        // Being a folder is the one positive answer this object gives; names, times and sizes stay
        // empty.
        bool IsFolder() override { return true; }
        bool IsEnd() override { return false; }
        orbx::IFilesystemObject* Clone() override { return nullptr; }

    private:
        // The object starts with one reference, which passes to whoever receives it from
        // GetObject.
        std::int32_t count_ = 1;
    };
    std::string folderAt_;
};

class DiscFilesystemUrl : public disctest::VirtualDisc {
protected:
    void TearDown() override
    {
        // The enumerator holds a bare pointer to log_, so it must be removed while the manager
        // still exists and before the fixture's members are destroyed.
        if (registered_)
            enumerators()->RemoveFilesystemEnumerator(&log_);
        disctest::VirtualDisc::TearDown();
    }
    UrlLog& urls()
    {
        // Registers on first use and only once. The tests call this after creating the disc, so
        // the list holds just the requests made from then on.
        if (!registered_) {
            enumerators()->AddFilesystemEnumerator(&log_);
            registered_ = true;
        }
        return log_;
    }
    // The locator of the disc in this drive for a sector format, as the disc gives it.
    static std::string locator(orbx::ICDR* disc, std::int32_t format)
    {
        auto text = Ref<orbx::IString>::adopt(disc->GetLocator(format));
        // A disc without a locator for the format gives an empty string. The text is copied into
        // the result before the reference is released.
        return text ? text->GetA() : "";
    }

private:
    Ref<orbx::IMultiFilesystemEnumerator> enumerators()
    {
        return orbx::queryAs<orbx::IMultiFilesystemEnumerator>(manager, orbx::iid::MultiFilesystemEnumerator);
    }
    // With this ending the UDF root is refused and the Joliet root accepted, which forces the
    // search past its first attempt.
    UrlLog log_{"joliet/"};
    bool registered_ = false;
};

TEST_F(DiscFilesystemUrl, AModeOneTrackAtZeroIsAskedForUdfFirstAndGivesTheJolietRoot)
{
    bus.folder.write("t0.img", std::string(100 * 2048, '\0'));
    open("Medium=CD-ROM\nTracks=1\n[T.Track1]\nStart=0\nSize=100\nType=data\nBlockSize=2048\n", "VIRTUAL CD");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    UrlLog& log = urls();
    const std::string base = "embobj:" + locator(disc.get(), 8) + "#fs@0:/";
    // Spelling out the full text once keeps a wrong locator from passing unnoticed, since the
    // later checks build their expectation from the same call.
    EXPECT_EQ(base, "embobj:mmcdisc:/0/0/0/mode1#fs@0:/");
    auto url = Ref<orbx::IString>::adopt(disc->GetFilesystemURL());
    ASSERT_TRUE(url);
    EXPECT_STREQ(url->GetA(), (base + "joliet/").c_str());
    // Exactly two requests: the search stops at the first root that answers with a folder.
    ASSERT_EQ(log.asked, (std::vector<std::string>{base + "udf/", base + "joliet/"}));
}

TEST_F(DiscFilesystemUrl, AnAudioDiscAsksNothing)
{
    open("Medium=CD-ROM\nTracks=1\n[T.Track1]\nStart=0\nSize=100\nType=audio\nBlockSize=2352\n", "VIRTUAL CD");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    UrlLog& log = urls();
    EXPECT_EQ(disc->GetFilesystemURL(), nullptr);
    // Null alone could also mean that every root was tried in vain; the empty list shows that no
    // URL was formed for the audio track.
    EXPECT_TRUE(log.asked.empty());
}

TEST_F(DiscFilesystemUrl, OfTwoDataSessionsTheLastIsAskedFirst)
{
    open(kTwoDataSessions);
    auto disc = create(0);
    ASSERT_TRUE(disc);
    UrlLog& log = urls();
    auto url = Ref<orbx::IString>::adopt(disc->GetFilesystemURL());
    ASSERT_TRUE(url);
    // The number after "#fs@" is the track's start in bytes: 13400 blocks of 2048 make 27443200.
    const std::string last = "embobj:" + locator(disc.get(), 8) + "#fs@" + std::to_string(13400 * 2048) + ":/";
    EXPECT_STREQ(url->GetA(), (last + "joliet/").c_str());
    ASSERT_FALSE(log.asked.empty());
    // Only the first request is pinned. It belongs to session 2, and so does the URL returned
    // above, so the later session wins although session 1 holds a data track too.
    EXPECT_EQ(log.asked.front(), last + "udf/");
}

} // namespace
