// Locators: URIs split into shared nodes of a map, part-by-part chains, and locators that
// can be read as streams.
#include "StreamTestSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "stream/CReadStreamLocatorAutoStream_Impl.h"
#include "stream/CReadStreamLocatorMap_Impl.h"
#include "stream/CReadStreamLocator_Impl.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace orbx;
using namespace streamtest;

namespace {

Ref<IReadStreamLocatorMap> newMap()
{
    return Ref<IReadStreamLocatorMap>::adopt(new CReadStreamLocatorMap_Impl(nullptr));
}

// The part names from the root's child down to the node.
std::vector<std::string> partsOf(IReadStreamLocator* node)
{
    std::vector<std::string> parts;
    Ref<IReadStreamLocator> n(node);
    while (n) {
        Ref<IReadStreamLocator> parent = Ref<IReadStreamLocator>::adopt(n->GetParent());
        if (parent) {
            Ref<IString> name = Ref<IString>::adopt(n->GetName());
            parts.insert(parts.begin(), narrow(name.get()));
        }
        n = parent;
    }
    return parts;
}

Ref<IReadStreamLocator> locate(IReadStreamLocatorMap* map, const char* uri)
{
    return Ref<IReadStreamLocator>::adopt(map->GetLocator(str(uri).get()));
}

TEST(LocatorMap, SplitsBeforeEverySeparator)
{
    Ref<IReadStreamLocatorMap> map = newMap();
    struct Case {
        const char* uri;
        std::vector<std::string> parts;
    } cases[] = {
        {"mmcdisc:/1/0/0/", {"mmcdisc:", "/1", "/0", "/0", "/"}},
        {"embobj:file:///x.img#flat:slice(0,10)", {"embobj:file:", "/", "/", "/x.img", "#flat:slice(0,10)"}},
        {"a//b?q", {"a", "/", "/b", "?q"}},
        {"C:\\d\\e", {"C:", "\\d", "\\e"}},
        {"file:///Z:/d\xC3\xA9j\xC3\xA0/f", {"file:", "/", "/", "/Z:", "/d\xC3\xA9j\xC3\xA0", "/f"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        Ref<IReadStreamLocator> node = locate(map.get(), c.uri);
        ASSERT_TRUE(node) << c.uri;
        EXPECT_EQ(partsOf(node.get()), c.parts) << c.uri;
        Ref<IString> full = Ref<IString>::adopt(node->GetFullName());
        ASSERT_TRUE(full) << c.uri;
        EXPECT_EQ(narrow(full.get()), c.uri);
        // The wide form is the UTF-8 text decoded, as a host reads the name.
        wchar_t wide[64] = {};
        MultiByteToWideChar(CP_UTF8, 0, c.uri, -1, wide, 64);
        EXPECT_EQ(std::wstring(full->GetW()), wide) << c.uri;
    }
}

TEST(LocatorMap, URIsWithACommonFrontShareItsNodes)
{
    Ref<IReadStreamLocatorMap> map = newMap();
    Ref<IReadStreamLocator> b = locate(map.get(), "file:///C:/a/b.iso");
    Ref<IReadStreamLocator> c = locate(map.get(), "file:///C:/a/c.iso");
    Ref<IReadStreamLocator> pb = Ref<IReadStreamLocator>::adopt(b->GetParent());
    Ref<IReadStreamLocator> pc = Ref<IReadStreamLocator>::adopt(c->GetParent());
    EXPECT_NE(b.get(), c.get());
    EXPECT_EQ(pb.get(), pc.get());
    EXPECT_EQ(partsOf(pb.get()), (std::vector<std::string>{"file:", "/", "/", "/C:", "/a"}));
    EXPECT_EQ(locate(map.get(), "file:///C:/a/b.iso").get(), b.get());
}

TEST(LocatorMap, ReleasingTheOnlyHolderFreesTheUnsharedBranch)
{
    Ref<IReadStreamLocatorMap> map = newMap();
    Ref<IReadStreamLocator> keep = locate(map.get(), "file:///C:/a");
    auto holders = [&] {
        std::int32_t n = keep->AddRef();
        keep->Release();
        return n;
    };
    std::int32_t alone = holders();
    {
        Ref<IReadStreamLocator> deep = locate(map.get(), "file:///C:/a/x/y/z");
        EXPECT_EQ(holders(), alone + 1) << "the branch below holds the node";
    }
    EXPECT_EQ(holders(), alone) << "the branch is gone with its only holder";
    Ref<IReadStreamLocator> again = locate(map.get(), "file:///C:/a/x");
    Ref<IReadStreamLocator> up = Ref<IReadStreamLocator>::adopt(again->GetParent());
    EXPECT_EQ(up.get(), keep.get());
    map->SetFlags(4);
    EXPECT_EQ(map->GetFlags(), 5u);
}

// A folder of many files: each URI gives its own node again while held, a released one
// leaves its siblings as they were, and the same URI then gives a node of the same name.
TEST(LocatorMap, ManySiblingsAreEachFoundAgainAndLeaveAloneWhenReleased)
{
    Ref<IReadStreamLocatorMap> map = newMap();
    auto uri = [](int i) { return "file:///C:/many/File " + std::to_string(i) + ".dat"; };
    std::vector<Ref<IReadStreamLocator>> held;
    for (int i = 0; i < 3000; ++i)
        held.push_back(locate(map.get(), uri(i).c_str()));
    for (int i = 0; i < 3000; i += 3)
        held[i].reset();
    for (int i = 0; i < 3000; ++i) {
        Ref<IReadStreamLocator> again = locate(map.get(), uri(i).c_str());
        if (held[i]) {
            EXPECT_EQ(again.get(), held[i].get()) << uri(i);
        }
        Ref<IString> full = Ref<IString>::adopt(again->GetFullName());
        EXPECT_EQ(narrow(full.get()), uri(i));
    }
    Ref<IReadStreamLocator> folder = Ref<IReadStreamLocator>::adopt(held[1]->GetParent());
    EXPECT_EQ(partsOf(folder.get()), (std::vector<std::string>{"file:", "/", "/", "/C:", "/many"}));
}

TEST(LocatorMap, NodesOutliveTheirMap)
{
    Ref<IReadStreamLocatorMap> map = newMap();
    Ref<IReadStreamLocator> node = locate(map.get(), "mmcdisc:/1/0/0/");
    map.reset();
    Ref<IString> full = Ref<IString>::adopt(node->GetFullName());
    EXPECT_EQ(narrow(full.get()), "mmcdisc:/1/0/0/");
}

// Threads that take and drop the same branch over and over meet nodes whose last reference
// is going on another thread: such a node is replaced, never handed out again.
TEST(LocatorMap, ThreadsTakingAndDroppingOneBranchGetLiveNodes)
{
    Ref<IReadStreamLocatorMap> map = newMap();
    auto churn = [&] {
        for (int i = 0; i < 20000; ++i) {
            Ref<IReadStreamLocator> node = locate(map.get(), "file:///C:/a/b");
            Ref<IString> full = Ref<IString>::adopt(node->GetFullName());
            if (narrow(full.get()) != "file:///C:/a/b")
                ADD_FAILURE() << narrow(full.get());
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    Ref<IReadStreamLocator> a = locate(map.get(), "file:///C:/a/b");
    Ref<IReadStreamLocator> b = locate(map.get(), "file:///C:/a/b");
    EXPECT_EQ(a.get(), b.get());
}

TEST(ReadStreamLocator, PartsAreEscapedUnlessKeptAndJoinedWithoutSeparators)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        const char* part;
    } cases[] = {
        {"My Disc", 0, "My%20Disc"},
        {"My Disc", kLocatorKeepName, "My Disc"},
        {"C:\\dir\\", 0, "C:/dir/"},
        {"\xc3\xa9", 0, "%c3%a9"},
    };
    for (const Case& c : cases) {
        Ref<IReadStreamLocator> l = Ref<IReadStreamLocator>::adopt(
            new CReadStreamLocator_Impl(str(c.name).get(), nullptr, nullptr, c.flags));
        Ref<IString> name = Ref<IString>::adopt(l->GetName());
        EXPECT_EQ(narrow(name.get()), c.part) << c.name;
    }
    Ref<IReadStreamLocator> dir = Ref<IReadStreamLocator>::adopt(
        new CReadStreamLocator_Impl(str("file:///C:/dir/").get(), nullptr, nullptr, 0));
    Ref<IReadStreamLocator> file = Ref<IReadStreamLocator>::adopt(
        new CReadStreamLocator_Impl(str("a.iso").get(), dir.get(), nullptr, 0));
    Ref<IString> full = Ref<IString>::adopt(file->GetFullName());
    EXPECT_EQ(narrow(full.get()), "file:///C:/dir/a.iso");
}

TEST(ReadStreamLocatorAutoStream, ReadsTheFileItNames)
{
    TempDir dir;
    std::wstring path = dir.write(L"auto.bin", 5000);
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    Ref<IString> url = Ref<IString>::adopt(manager->PathToFileUrl(wstr(path).get()));
    Ref<IReadStreamLocatorMap> map = newMap();
    Ref<IReadStreamLocator> locator = Ref<IReadStreamLocator>::adopt(map->GetLocator(url.get()));
    Ref<IReadStream> s = Ref<IReadStream>::adopt(manager->CreateReadStreamLocatorAutoStream(locator.get(), nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetSize(), 5000u);
    std::vector<unsigned char> out(6000);
    EXPECT_EQ(s->Read(out.data(), 6000), 5000u);
    out.resize(5000);
    EXPECT_EQ(out, pattern(5000));
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->GetPosition(), 0u);
    void* side = nullptr;
    EXPECT_FALSE(s->QueryInterface(31, &side));

    // The named kind: a part below a parent, also a stream.
    Ref<IString> folderUrl = Ref<IString>::adopt(manager->PathToFileUrl(wstr(dir.path() + L"\\").get()));
    Ref<IReadStreamLocator> folder = Ref<IReadStreamLocator>::adopt(
        manager->CreateReadStreamLocator(folderUrl.get(), nullptr, kLocatorKeepName, nullptr, nullptr));
    Ref<IReadStreamLocator> named = Ref<IReadStreamLocator>::adopt(
        manager->CreateReadStreamLocator(str("auto.bin").get(), folder.get(), kLocatorAutoStream, nullptr, nullptr));
    Ref<IReadStream> namedStream = queryAs<IReadStream>(named.get(), 12);
    ASSERT_TRUE(namedStream);
    EXPECT_EQ(namedStream->GetSize(), 5000u);
    EXPECT_TRUE(queryAs<IReadStreamLocator>(named.get(), 31));
}

TEST(ReadStreamLocatorAutoStream, ASourceNothingOpensIsEmpty)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    Ref<IReadStreamLocator> nowhere = Ref<IReadStreamLocator>::adopt(
        new CReadStreamLocator_Impl(str("nosuchscheme:/x").get(), nullptr, nullptr, kLocatorKeepName));
    Ref<IReadStream> s = Ref<IReadStream>::adopt(manager->CreateReadStreamLocatorAutoStream(nowhere.get(), nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetSize(), 0u);
    EXPECT_TRUE(s->IsEOF());
    unsigned char b;
    EXPECT_EQ(s->Read(&b, 1), 0u);
}

// A locator whose name can be changed under the stream that reads it: a source that opens
// while the stream is made and no longer later, as a file deleted or a disc taken out.
class MovingLocator final : public CInterface_Impl<IReadStreamLocator, 31> {
public:
    std::string name;
    IReadStreamLocator* GetParent() override { return nullptr; }
    IString* GetName() override { return GetFullName(); }
    IString* GetFullName() override
    {
        Ref<IString> s = str(name.c_str());
        s->AddRef();
        return s.get();
    }
};

// A source that cannot be opened again when a read needs it fails the stream, which is
// then at its end, so that a reader that reads until the end or a failure stops; Rewind
// lets it try again.
TEST(ReadStreamLocatorAutoStream, ASourceThatNoLongerOpensFailsTheStream)
{
    TempDir dir;
    std::wstring path = dir.write(L"gone.bin", 5000);
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    Ref<MovingLocator> locator = Ref<MovingLocator>::adopt(new MovingLocator);
    locator->name = narrow(Ref<IString>::adopt(manager->PathToFileUrl(wstr(path).get())).get());
    Ref<IReadStream> s = Ref<IReadStream>::adopt(manager->CreateReadStreamLocatorAutoStream(locator.get(), nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetSize(), 5000u);
    EXPECT_FALSE(s->HasFailed());

    locator->name = "nosuchscheme:/x";
    std::vector<unsigned char> out(5000);
    EXPECT_EQ(s->Read(out.data(), 5000), 0u);
    EXPECT_TRUE(s->HasFailed());
    EXPECT_TRUE(s->IsEOF());

    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_FALSE(s->IsEOF());
    locator->name = narrow(Ref<IString>::adopt(manager->PathToFileUrl(wstr(path).get())).get());
    EXPECT_EQ(s->Read(out.data(), 5000), 5000u);
    EXPECT_EQ(out, pattern(5000));
}

} // namespace
