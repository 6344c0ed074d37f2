// Volume directories filled from host folders that the tests make in the prefix's temporary
// folder, copied from other volume directories, and searched by path.
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "orbx/IVolume.h"
#include "image/CPopulateDirectory_Impl.h"
#include "orbx/IPopulateDirectory.h"
#include "orbx/IPopulateDirectoryCallback.h"
#include "orbx/ISearchDirectory.h"
#include "orbx/IStringToInterfaceMap.h"
#include "orbx/PopulateExports.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using orbx::IDirectory;
using orbx::INode;
using orbx::IString;
using orbx::Ref;

// A null string gives an empty one, so a missing name and an empty name look the same to the
// tests.
std::string narrow(IString* s) { return s ? s->GetA() : std::string(); }
// GetName hands out a reference; adopting it releases the string once its characters have been
// copied. The node itself must not be null.
std::string nameOf(INode* n)
{
    Ref<IString> s = Ref<IString>::adopt(n->GetName());
    return narrow(s.get());
}
// A node counts as a directory when it answers the Directory interface; the reference gained by
// the query is dropped again at once.
bool isDirectory(INode* n) { return static_cast<bool>(orbx::queryAs<IDirectory>(n, orbx::iid::Directory)); }

// Widens each byte on its own with no decoding, so the input has to be ASCII. Names outside ASCII
// are written as wide literals where the tests need them.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A folder tree of the host, removed again at the end.
class HostTree {
public:
    // The process id keeps apart test programs running side by side, and the counter keeps apart
    // several trees of one process. A folder left over under the same name makes CreateDirectoryW
    // report ERROR_ALREADY_EXISTS, and the loop moves on to the next number; any other error ends
    // the loop.
    HostTree()
    {
        static std::atomic<int> counter{0};
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        do
            root_ = std::wstring(temp) + L"orbx_pop_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                    std::to_wstring(counter++);
        while (!CreateDirectoryW(root_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
    }
    // The tree is a local of a test body, so it is deleted before TearDown releases the volume.
    // Files whose data comes from the host must therefore be read before the test body ends.
    ~HostTree() { remove(root_); }
    const std::wstring& root() const { return root_; }
    std::wstring path(const std::string& relative) const
    {
        std::wstring p = root_ + L"\\" + wide(relative);
        std::replace(p.begin(), p.end(), L'/', L'\\');
        return p;
    }
    // CreateDirectoryW makes the last part of a path and no parents, so a test has to create "src"
    // before "src/d1". The result is not checked here.
    void folder(const std::string& relative) const { CreateDirectoryW(longForm(path(relative)).c_str(), nullptr); }
    // The folder must exist already; a file of the same name is emptied and written again. A
    // failed ASSERT_NE returns from this helper but not from the test that called it.
    void file(const std::string& relative, const std::string& bytes) const
    {
        HANDLE h = CreateFileW(longForm(path(relative)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }

private:
    // The prefix lifts the MAX_PATH limit, without which the tree of the path limit test could be
    // neither made nor deleted. It also turns off path normalisation, so the path must be absolute
    // and free of forward slashes.
    static std::wstring longForm(const std::wstring& p) { return L"\\\\?\\" + p; }
    // Works from the bottom up, because RemoveDirectoryW refuses a folder that still has entries.
    // When the folder cannot be listed, the removal is still tried.
    static void remove(const std::wstring& dir)
    {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(longForm(dir + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = fd.cFileName;
                // Following "." would list the same folder again without end, and ".." would lead
                // the deletion out of the tree.
                if (name == L"." || name == L"..")
                    continue;
                const std::wstring full = dir + L"\\" + name;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    remove(full);
                else
                    DeleteFileW(longForm(full).c_str());
            } while (FindNextFileW(h, &fd));
            // An open search handle can keep the folder from going away, and a folder that stays
            // would in turn keep its parent from being removed, so the handle is closed first.
            FindClose(h);
        }
        RemoveDirectoryW(longForm(dir).c_str());
    }
    std::wstring root_;
};

// What the run told the host, with answers that the test sets.
class Callback final : public orbx::IPopulateDirectoryCallback {
public:
    // The object lives on the stack of a test, so the count is constant and nothing here deletes
    // it. It has to outlive the call it is passed to.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    // Number 0 is the one interface answered; other numbers get a null pointer and false.
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 ? this : nullptr;
        return *out != nullptr;
    }
    void OnBegin() override { events.push_back("begin"); }
    void OnEnd() override { events.push_back("end"); }
    void OnEnterDirectory(IDirectory* d) override { entered.push_back(nameOf(d)); }
    // Notes the clash as the name plus which of the two nodes is proposed to stay, told by
    // comparing pointers: "same.txt:new" for a file, "d:existing" for a directory that is merged.
    // The cancel is raised here so that a test can place it right after a clash without counting
    // polls.
    bool ShouldReplace(INode* existing, INode* survivor) override
    {
        clashes.push_back(nameOf(existing) + (existing == survivor ? ":existing" : ":new"));
        if (cancelAfterClash)
            cancelled = true;
        return replace;
    }
    // Polls count from 1 and a cancel sticks: with cancelAtPoll = 3 the first two polls answer
    // false, the third and later ones true. With 0 the count has no effect, and the answer is
    // whatever cancelled holds.
    bool IsCancelled() override
    {
        ++cancelPolls;
        if (cancelAtPoll > 0 && cancelPolls >= cancelAtPoll)
            cancelled = true;
        return cancelled;
    }
    // Matches the bare name and not the path, so one entry in skip applies at whatever depth the
    // name turns up. The question is noted before it is answered, hence skipAsked also holds the
    // skipped names.
    bool SkipFile(IString* name) override
    {
        skipAsked.push_back(narrow(name));
        return skip.count(narrow(name)) > 0;
    }

    std::vector<std::string> events, entered, clashes, skipAsked;
    std::set<std::string> skip;
    // With these defaults a clash goes the way the run proposes and nothing is cancelled.
    bool replace = true, cancelled = false, cancelAfterClash = false;
    int cancelPolls = 0, cancelAtPoll = 0;
};

// Each test gets a new manager, the populate and search objects, and an empty volume whose root
// directory is the usual target. The helpers turn directory trees into plain strings that can be
// compared whole.
class Population : public ::testing::Test {
protected:
    // The manager comes first, since the other objects are created from it. A failed ASSERT in
    // here makes the test framework skip the test body but still run TearDown, which copes with
    // members that were not set.
    void SetUp() override
    {
        void* out = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(orbx::iid::Manager, &out));
        manager = Ref<orbx::IManager>::adopt(static_cast<orbx::IManager*>(out));
        populate = Ref<orbx::IPopulateDirectory>::adopt(ORBX_CreatePopulateDirectory(manager.get()));
        search = Ref<orbx::ISearchDirectory>::adopt(ORBX_CreateSearchDirectory(manager.get()));
        ASSERT_TRUE(populate && search);
        filesystem =
            Ref<orbx::CISOFilesystem>::adopt(static_cast<orbx::CISOFilesystem*>(ORBX_CreateIsoFilesystem(manager.get(), 0x19)));
        volume = Ref<orbx::IVolume>::adopt(filesystem->CreateVolume(nullptr));
        root = Ref<IDirectory>::adopt(volume->GetRootDirectory());
        ASSERT_TRUE(root);
    }
    // The references are dropped here in the reverse order of their creation. Left to the
    // fixture's destructor, they would be released after ORBX_Cleanup had already run.
    void TearDown() override
    {
        root.reset();
        volume.reset();
        filesystem.reset();
        search.reset();
        populate.reset();
        manager.reset();
        ORBX_Cleanup();
    }
    // The string returned by text or wtext is a temporary that lives to the end of the full
    // expression, so calling get() on it inside an argument list is valid for the duration of that
    // call, but the pointer must not be kept.
    Ref<IString> text(const std::string& s) { return Ref<IString>::adopt(manager->CreateString(s.c_str(), -1)); }
    Ref<IString> wtext(const std::wstring& s) { return Ref<IString>::adopt(manager->CreateStringWUTF8(s.c_str(), -1)); }
    // callback and useCallback are separate on purpose: a callback passed with useCallback false
    // still hears begin and end and is asked about clashes, but is not told of entered folders.
    // The locator map is null here; tests that need one call PopulateFromFolder themselves.
    std::uint16_t fill(const std::wstring& hostPath, IDirectory* target, std::uint32_t flags, Callback* callback,
                       bool useCallback = true)
    {
        return populate->PopulateFromFolder(wtext(hostPath).get(), target, flags, callback, nullptr,
                                            useCallback ? 1 : 0);
    }
    // Every node under d as "dir/" and "dir/file", sorted.
    static std::vector<std::string> listing(IDirectory* d, const std::string& prefix = "")
    {
        std::vector<std::string> all;
        Ref<orbx::IEnum> children = Ref<orbx::IEnum>::adopt(d->EnumChildren(3));
        while (children && children->HasMore()) {
            Ref<INode> n = Ref<INode>::adopt(static_cast<INode*>(children->Next(orbx::iid::Node)));
            if (!n)
                continue;
            const std::string name = prefix + nameOf(n.get());
            if (isDirectory(n.get())) {
                all.push_back(name + "/");
                // The queried directory is a temporary, and it stays alive until the recursive
                // call has returned.
                auto sub = listing(orbx::queryAs<IDirectory>(n.get(), orbx::iid::Directory).get(), name + "/");
                all.insert(all.end(), sub.begin(), sub.end());
            } else {
                all.push_back(name);
            }
        }
        // Sorting makes the result independent of the order in which the directory enumerates its
        // children. The order goes by byte value, and expected lists must follow it: '%' is 0x25
        // and '/' is 0x2F, so "d%2f/" comes before "d/".
        std::sort(all.begin(), all.end());
        return all;
    }
    // Looks at direct children and compares names exactly, including case. No match gives an empty
    // reference, so a test that dereferences the result at once relies on the node being there.
    Ref<INode> child(IDirectory* d, const std::string& name)
    {
        Ref<orbx::IEnum> children = Ref<orbx::IEnum>::adopt(d->EnumChildren(3));
        while (children && children->HasMore()) {
            Ref<INode> n = Ref<INode>::adopt(static_cast<INode*>(children->Next(orbx::iid::Node)));
            if (n && nameOf(n.get()) == name)
                return n;
        }
        return {};
    }
    // The result is empty both when there is no such child and when the child is a file, because a
    // file does not answer the Directory interface.
    Ref<IDirectory> subdirectory(IDirectory* d, const std::string& name)
    {
        Ref<INode> n = child(d, name);
        return n ? orbx::queryAs<IDirectory>(n.get(), orbx::iid::Directory) : Ref<IDirectory>();
    }
    static std::string contents(INode* n)
    {
        Ref<orbx::IFile> f = orbx::queryAs<orbx::IFile>(n, orbx::iid::File);
        Ref<orbx::IReadStream> s = f ? Ref<orbx::IReadStream>::adopt(f->GetSource()) : Ref<orbx::IReadStream>();
        if (!s)
            return "<none>";
        std::string b(std::size_t(s->GetSize()), '\0');
        // The stream may have been read before and stand at its end, so it is taken back to the
        // start before the exact read of its full size.
        s->Rewind();
        if (!b.empty() && !s->ReadExact(b.data(), std::uint32_t(b.size())))
            return "<unreadable>";
        return b;
    }

    Ref<orbx::IManager> manager;
    Ref<orbx::IPopulateDirectory> populate;
    Ref<orbx::ISearchDirectory> search;
    Ref<orbx::CISOFilesystem> filesystem;
    Ref<orbx::IVolume> volume;
    Ref<IDirectory> root;
};

// src/{a.txt, d1/{x.txt, d11/y.txt}, d2/z.txt}
void makeSource(const HostTree& host)
{
    // The four files differ in their contents, so a node that reads the wrong host file is
    // noticed.
    host.folder("src");
    host.file("src/a.txt", "alpha");
    host.folder("src/d1");
    host.file("src/d1/x.txt", "ex");
    host.folder("src/d1/d11");
    host.file("src/d1/d11/y.txt", "why");
    host.folder("src/d2");
    host.file("src/d2/z.txt", "zed");
}

// The order of OnEnterDirectory shows that the run goes breadth first: d11 lies in d1, yet it is
// entered after both d1 and d2. A depth-first run could give d1, d11, d2 and would fail the last
// check.
TEST_F(Population, TheIncludedFolderBecomesOneDirectoryFilledLevelByLevel)
{
    HostTree host;
    makeSource(host);
    WIN32_FILE_ATTRIBUTE_DATA a{};
    ASSERT_TRUE(GetFileAttributesExW(host.path("src/d1/d11/y.txt").c_str(), GetFileExInfoStandard, &a));
    Callback cb;
    EXPECT_EQ(fill(host.path("src/*.*"), root.get(), orbx::PopulateIncludeFolder, &cb), 0);
    EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"src/", "src/a.txt", "src/d1/", "src/d1/d11/",
                                                             "src/d1/d11/y.txt", "src/d1/x.txt", "src/d2/",
                                                             "src/d2/z.txt"}));
    EXPECT_EQ(cb.events, (std::vector<std::string>{"begin", "end"}));
    // The target, the folder, both of its sub-folders in either order, then theirs.
    ASSERT_EQ(cb.entered.size(), 5u);
    // The root directory of a volume has an empty name, so the target shows up as "".
    EXPECT_EQ(cb.entered[0], "");
    EXPECT_EQ(cb.entered[1], "src");
    EXPECT_EQ(std::set<std::string>(cb.entered.begin() + 2, cb.entered.begin() + 4),
              (std::set<std::string>{"d1", "d2"}));
    EXPECT_EQ(cb.entered[4], "d11");

    Ref<IDirectory> d11 = Ref<IDirectory>::adopt(search->FindDirectory(root.get(), text("src/d1/d11").get(), 0));
    ASSERT_TRUE(d11);
    Ref<INode> y = child(d11.get(), "y.txt");
    ASSERT_TRUE(y);

    // Times from the search data: last write to index 0, creation to 1, last access to 2
    // (as they were before the run opened the file).
    auto ns = [](const FILETIME& f) { return ((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 100; };
    // FILETIME counts units of 100 ns, hence the factor 100 for nanoseconds. A present-day value
    // is about 1.3e17, and the product of about 1.3e19 fits an unsigned 64-bit integer (1.8e19)
    // but would not fit a signed one.
    orbx::ZonedTime t[3];
    for (int i = 0; i < 3; ++i)
        y->GetTime(&t[i], i);
    EXPECT_EQ(t[0].utc, ns(a.ftLastWriteTime));
    EXPECT_EQ(t[1].utc, ns(a.ftCreationTime));
    EXPECT_EQ(t[2].utc, ns(a.ftLastAccessTime));
    EXPECT_EQ(contents(y.get()), "why") << "the file reads the host file through its locator";
    EXPECT_FALSE(y->IsLocked()) << "nodes are marked only when asked";
}

// A system without the wide search: the narrow one gives the same tree, its names taken from
// the ANSI code page (a name of the code page's letters outside ASCII included) and each file
// read from its own host file; only a name the code page cannot hold differs.
bool noWideSearch(void**, void**) { return false; }

TEST_F(Population, TheNarrowSearchGivesTheSameTreeAndNames)
{
    // The letter é is in code page 1252, so the narrow search can return it there. Under other
    // code pages this part of the test is left out.
    const bool latin = GetACP() == 1252;
    HostTree host;
    makeSource(host);
    if (latin) {
        HANDLE h = CreateFileW((host.root() + L"\\src\\d2\\caf\u00E9.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, "latte", 5, &written, nullptr);
        CloseHandle(h);
    }
    // A name the code page cannot hold shows which search ran: only the wide one keeps it.
    CloseHandle(CreateFileW((host.root() + L"\\src\\d1\\\u03A9mega.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            0, nullptr));
    const std::vector<std::string> expected = {"src/", "src/a.txt", "src/d1/", "src/d1/d11/", "src/d1/d11/y.txt",
                                               "src/d1/x.txt", "src/d2/", "src/d2/z.txt"};
    // Each pass fills a volume of its own; in a shared one the second pass would clash with the
    // nodes of the first.
    for (const bool narrowSearch : {false, true}) {
        SCOPED_TRACE(narrowSearch ? "narrow search" : "wide search");
        const orbx::WideFolderSearchLookup previous =
            narrowSearch ? orbx::SetWideFolderSearchLookup(noWideSearch) : nullptr;
        auto made = Ref<orbx::IVolume>::adopt(filesystem->CreateVolume(nullptr));
        Ref<IDirectory> top = Ref<IDirectory>::adopt(made->GetRootDirectory());
        Callback cb;
        const std::uint16_t result = fill(host.path("src/*.*"), top.get(), orbx::PopulateIncludeFolder, &cb);
        // The lookup is put back before any check of this pass runs. A failing ASSERT leaves the
        // test at once and would otherwise leave the replaced lookup in force for the tests that
        // follow.
        if (narrowSearch)
            orbx::SetWideFolderSearchLookup(previous);
        EXPECT_EQ(result, 0);
        std::vector<std::string> got = listing(top.get());
        Ref<IDirectory> d2 = Ref<IDirectory>::adopt(search->FindDirectory(top.get(), text("src/d2").get(), 0));
        ASSERT_TRUE(d2);
        if (latin) {
            // The name is compared in its wide form here, because child() compares the narrow
            // form, which depends on how é is converted.
            Ref<orbx::IEnum> children = Ref<orbx::IEnum>::adopt(d2->EnumChildren(3));
            bool found = false;
            while (children && children->HasMore()) {
                Ref<INode> n = Ref<INode>::adopt(static_cast<INode*>(children->Next(orbx::iid::Node)));
                Ref<IString> name = n ? Ref<IString>::adopt(n->GetName()) : Ref<IString>();
                if (name && std::wstring(name->GetW()) == L"caf\u00E9.txt") {
                    found = true;
                    EXPECT_EQ(contents(n.get()), "latte");
                }
            }
            EXPECT_TRUE(found) << "the name outside ASCII as the host has it";
        }
        Ref<IDirectory> d1 = Ref<IDirectory>::adopt(search->FindDirectory(top.get(), text("src/d1").get(), 0));
        ASSERT_TRUE(d1);
        bool omega = false;
        Ref<orbx::IEnum> inD1 = Ref<orbx::IEnum>::adopt(d1->EnumChildren(3));
        while (inD1 && inD1->HasMore()) {
            Ref<INode> n = Ref<INode>::adopt(static_cast<INode*>(inD1->Next(orbx::iid::Node)));
            Ref<IString> name = n ? Ref<IString>::adopt(n->GetName()) : Ref<IString>();
            // Once found, the flag stays true for the rest of the loop. The other names in d1 do
            // not matter here; they are checked through the listing below.
            omega = omega || (name && std::wstring(name->GetW()) == L"\u03A9mega.txt");
        }
        EXPECT_EQ(omega, !narrowSearch);
        // The other names, apart from the two looked at above.
        got.erase(std::remove_if(got.begin(), got.end(),
                                 [](const std::string& e) {
                                     // The narrow search puts some other character in place of the
                                     // omega, so the entry is recognised by the rest of its name.
                                     // The test of the top bit drops the é name in whatever
                                     // encoding it was listed. Removal keeps the order, so what
                                     // remains is still sorted like expected.
                                     return e.find("mega.txt") != std::string::npos ||
                                            std::any_of(e.begin(), e.end(), [](char c) { return (c & 0x80) != 0; });
                                 }),
                  got.end());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(contents(child(d2.get(), "z.txt").get()), "zed");
    }
}

TEST_F(Population, WithoutTheFolderFlagTheContentsGoStraightIntoTheTarget)
{
    HostTree host;
    makeSource(host);
    Callback cb;
    // The run enters four directories here, the target, d1, d2 and d11, but with useCallback false
    // none of them is reported.
    EXPECT_EQ(fill(host.path("src/*.*"), root.get(), 0, &cb, false), 0);
    EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"a.txt", "d1/", "d1/d11/", "d1/d11/y.txt", "d1/x.txt",
                                                             "d2/", "d2/z.txt"}));
    EXPECT_TRUE(cb.entered.empty()) << "OnEnterDirectory only with use callback";
}

TEST_F(Population, FlagsLeaveOutSubfoldersMarkNodesAndTheCallbackSkipsFiles)
{
    HostTree host;
    makeSource(host);
    host.file("src/b.txt", "beta");
    {
        Callback cb;
        // The sub-folders are left out altogether, not added as empty directories, and the target
        // is the one directory entered.
        EXPECT_EQ(fill(host.path("src/*.*"), root.get(), orbx::PopulateNoSubfolders, &cb), 0);
        EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"a.txt", "b.txt"}));
        EXPECT_EQ(cb.entered, (std::vector<std::string>{""}));
    }
    // Later runs get directories of their own, so that the a.txt and b.txt already in the root
    // cannot clash with the new ones.
    Ref<IDirectory> marked = Ref<IDirectory>::adopt(root->AddDirectory(text("marked").get()));
    Callback cb;
    cb.skip = {"x.txt", "a.txt"};
    // The pattern is applied to folders as well: d1 and d2 do not match *.txt, so they are neither
    // added nor entered. That is why x.txt is in skip and yet SkipFile is not asked about it.
    EXPECT_EQ(fill(host.path("src/*.txt"), marked.get(), orbx::PopulateMarkNodes, &cb), 0);
    EXPECT_EQ(listing(marked.get()), (std::vector<std::string>{"b.txt"})) << "the pattern chose the files";
    EXPECT_EQ(std::set<std::string>(cb.skipAsked.begin(), cb.skipAsked.end()),
              (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(child(marked.get(), "b.txt")->IsLocked());

    Callback all;
    all.skip = {"x.txt"};
    Ref<IDirectory> tree = Ref<IDirectory>::adopt(root->AddDirectory(text("tree").get()));
    // With "*" the folders match and are entered, and skipping works below the top level too:
    // d1/x.txt is missing from the listing while d1/d11/y.txt is there.
    EXPECT_EQ(fill(host.path("src/*"), tree.get(), orbx::PopulateMarkNodes, &all), 0);
    EXPECT_EQ(listing(tree.get()), (std::vector<std::string>{"a.txt", "b.txt", "d1/", "d1/d11/", "d1/d11/y.txt", "d2/",
                                                             "d2/z.txt"}));
    EXPECT_TRUE(subdirectory(tree.get(), "d1")->IsLocked()) << "folders are marked too";
    EXPECT_FALSE(tree->IsLocked()) << "the target is not added";
}

// One way to settle a clash of two files. Without a callback the field answer is not used.
struct ClashCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits or underscores.
    const char* what;
    bool withCallback, answer;
    const char* stays;  // contents of same.txt after the second run
};

// Population already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PopulationClash : public Population, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(PopulationClash, TheLaterFileReplacesUnlessTheCallbackKeepsTheEarlier)
{
    HostTree host;
    host.folder("one");
    host.file("one/same.txt", "first");
    host.folder("two");
    host.file("two/same.txt", "second");
    host.file("two/other.txt", "other");
    // The first run puts same.txt into the root, so the second run meets it there and has to
    // settle the clash.
    ASSERT_EQ(fill(host.path("one/*.*"), root.get(), 0, nullptr), 0);
    Callback cb;
    cb.replace = GetParam().answer;
    EXPECT_EQ(fill(host.path("two/*.*"), root.get(), 0, GetParam().withCallback ? &cb : nullptr), 0);
    // One same.txt whichever way the clash goes: the loser is gone from the directory and does not
    // stay beside the winner.
    EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"other.txt", "same.txt"}));
    EXPECT_EQ(contents(child(root.get(), "same.txt").get()), GetParam().stays);
    if (GetParam().withCallback) {
        EXPECT_EQ(cb.clashes, (std::vector<std::string>{"same.txt:new"})) << "asked with the new node as survivor";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PopulationClash,
                         ::testing::Values(ClashCase{"NoCallback", false, true, "second"},
                                           ClashCase{"CallbackReplaces", true, true, "second"},
                                           ClashCase{"CallbackKeeps", true, false, "first"}),
                         [](const auto& info) { return std::string(info.param.what); });

// For directories the existing node is the proposed survivor, the reverse of the file case.
// Agreeing to that keeps d with its old child and adds the new one to it; had d been replaced,
// keep.txt would be gone.
TEST_F(Population, AFolderMeetingADirectoryIsMergedIntoIt)
{
    HostTree host;
    host.folder("src");
    host.folder("src/d");
    host.file("src/d/new.txt", "n");
    Ref<IDirectory> d = Ref<IDirectory>::adopt(root->AddDirectory(text("d").get()));
    Ref<orbx::IReadStream> data = Ref<orbx::IReadStream>::adopt(manager->CreateNullStream(3, nullptr));
    Ref<orbx::IFile> keep = Ref<orbx::IFile>::adopt(d->AddFile(text("keep.txt").get(), data.get()));
    Callback cb;
    EXPECT_EQ(fill(host.path("src/*.*"), root.get(), 0, &cb), 0);
    EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"d/", "d/keep.txt", "d/new.txt"}));
    EXPECT_EQ(cb.clashes, (std::vector<std::string>{"d:existing"}));
    EXPECT_EQ(subdirectory(root.get(), "d").get() != nullptr, true);
}

// The result is the same 1 that a cancelled run gives, but here the callback hears neither begin
// nor end.
TEST_F(Population, ANullTargetFailsWithoutTellingTheCallback)
{
    HostTree host;
    Callback cb;
    EXPECT_EQ(fill(host.path("*.*"), nullptr, 0, &cb), 1);
    EXPECT_TRUE(cb.events.empty());
}

TEST_F(Population, CancellingEndsTheRunWithOne)
{
    HostTree host;
    makeSource(host);
    Callback cb;
    cb.cancelAtPoll = 3;  // before the run's first folder, then inside it
    // The cancel is seen by a poll of the run itself and gives 1; a cancel found after a clash
    // gives 2, as the next test shows. OnEnd is called even so.
    EXPECT_EQ(fill(host.path("src/*.*"), root.get(), 0, &cb), 1);
    EXPECT_EQ(cb.events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(cb.entered, (std::vector<std::string>{""})) << "no folder after the cancel";
}

TEST_F(Population, ACancelAfterASettledClashEndsTheRunAfterTheFolderWithTwo)
{
    HostTree host;
    host.folder("one");
    host.file("one/same.txt", "first");
    host.folder("two");
    host.file("two/same.txt", "second");
    host.file("two/later.txt", "l");
    host.folder("two/sub");
    host.file("two/sub/deep.txt", "d");
    ASSERT_EQ(fill(host.path("one/*.*"), root.get(), 0, nullptr), 0);
    Callback cb;
    cb.replace = false;
    // ShouldReplace raises the cancel while it answers about same.txt. The answer still counts, so
    // the earlier file with "first" stays.
    cb.cancelAfterClash = true;
    // Without use callback the run itself does not poll: only the clash's check stops it.
    EXPECT_EQ(fill(host.path("two/*.*"), root.get(), 0, &cb, false), 2);
    EXPECT_EQ(contents(child(root.get(), "same.txt").get()), "first");
    EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"later.txt", "same.txt", "sub/"}))
        << "the folder is read to its end, its sub-folder not entered";
    EXPECT_EQ(cb.events, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(Population, AFolderWhosePathReachesTheLimitIsAddedButNotEntered)
{
    HostTree host;
    // root\src\deep\ is 258 units: entered; root\src\deep\deeper\ is past the limit.
    const std::string deep(258 - host.root().size() - 6, 'l');
    // The 6 stands for the separators and "src" around the long name: "\src\" before it and one
    // "\" after it. With a root of 60 units, deep has 258 - 60 - 6 = 192 letters, and 60 + 5 + 192
    // + 1 = 258. The next level adds 8 letters and a separator, which makes 267.
    const std::string deeper(8, 'x');
    host.folder("src");
    host.folder("src/ok");
    host.file("src/ok/f.txt", "f");
    host.folder("src/" + deep);
    host.folder("src/" + deep + "/" + deeper);
    host.file("src/" + deep + "/" + deeper + "/lost.txt", "x");
    Callback cb;
    // The folder that is not entered makes the result 1, although the rest of the tree is still
    // filled.
    EXPECT_EQ(fill(host.path("src/*.*"), root.get(), 0, &cb), 1);
    Ref<IDirectory> d = subdirectory(root.get(), deep);
    ASSERT_TRUE(d) << "entered: its path stays below the limit";
    Ref<IDirectory> past = subdirectory(d.get(), deeper);
    ASSERT_TRUE(past) << "the folder past the limit is still added";
    // The host folder holds lost.txt, so an empty directory here proves that its contents were not
    // read.
    EXPECT_TRUE(listing(past.get()).empty());
    EXPECT_EQ(listing(subdirectory(root.get(), "ok").get()), (std::vector<std::string>{"f.txt"}))
        << "the run goes on";
}

// A host's locator map: notes every URI it is asked for and answers with a locator of that
// URI, or of the URI given for it in redirect.
class RecordingMap final : public orbx::IReadStreamLocatorMap {
public:
    // Holds the manager as a plain pointer without a reference; the fixture's manager outlives the
    // map, which is a local of the test.
    explicit RecordingMap(orbx::IManager* manager) : manager_(manager) {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 ? this : nullptr;
        return *out != nullptr;
    }
    std::uint32_t GetFlags() override { return 1; }
    void SetFlags(std::uint32_t) override {}
    // The URI is noted as it was asked, before any redirect. The new locator is returned as a
    // plain pointer, so its reference passes to the caller.
    orbx::IReadStreamLocator* GetLocator(IString* uri) override
    {
        std::string asked = narrow(uri);
        asks.push_back(asked);
        // Replaces the end of the URI: with the pair "/a.txt" and "/b.txt", ".../src/a.txt"
        // becomes ".../src/b.txt". The size check must come first, because the unsigned
        // subtraction would wrap for a URI shorter than the ending. A later pair sees the result
        // of the earlier ones.
        for (const auto& [from, to] : redirect)
            if (asked.size() >= from.size() && asked.compare(asked.size() - from.size(), from.size(), from) == 0)
                asked.replace(asked.size() - from.size(), from.size(), to);
        Ref<IString> name = Ref<IString>::adopt(manager_->CreateString(asked.c_str(), -1));
        return manager_->CreateReadStreamLocator(name.get(), nullptr, 1, nullptr, nullptr);
    }

    std::vector<std::string> asks;
    std::vector<std::pair<std::string, std::string>> redirect;

private:
    orbx::IManager* manager_;
};

TEST_F(Population, EveryLocatorComesFromTheMapByItsEscapedFullName)
{
    HostTree host;
    host.folder("src");
    host.file("src/a.txt", "alpha");
    host.file("src/b.txt", "beta");
    // This name has three characters that mean something in a URL. Without escaping, "%41" would
    // be read as "A" and everything from "#" on would be taken for a fragment.
    host.file("src/p%41 #.txt", "percent");
    host.folder("src/sub");
    host.file("src/sub/c.txt", "gamma");
    RecordingMap map(manager.get());
    map.redirect = {{"/a.txt", "/b.txt"}};
    EXPECT_EQ(populate->PopulateFromFolder(wtext(host.path("src/*.*")).get(), root.get(), 0, nullptr, &map, 0), 0);
    // front() on an empty vector is undefined, so the test has to stop here when nothing was
    // asked.
    ASSERT_FALSE(map.asks.empty());
    const std::string folder = map.asks.front();
    // rfind with position 0 looks at the start of the string alone, so it serves as a starts-with
    // test.
    EXPECT_EQ(folder.rfind("file:///", 0), 0u) << folder;
    EXPECT_EQ(folder.substr(folder.size() - 5), "/src/") << "the folder's URL is asked first";
    std::set<std::string> below;
    for (auto it = map.asks.begin() + 1; it != map.asks.end(); ++it) {
        ASSERT_EQ(it->rfind(folder, 0), 0u) << *it;
        below.insert(it->substr(folder.size()));
    }
    // Expected escapes: "%" gives %25, the space %20 and "#" %23, so "p%41 #.txt" becomes
    // "p%2541%20%23.txt". A folder's URL ends in a slash. A set is used because the order of the
    // entries depends on the host.
    EXPECT_EQ(below, (std::set<std::string>{"a.txt", "b.txt", "p%2541%20%23.txt", "sub/", "sub/c.txt"}));
    // One ask for the folder and five for its entries. The set above would hide a repeated ask,
    // the count does not.
    EXPECT_EQ(map.asks.size(), 6u) << "one ask per entry";
    // The redirect gives a.txt the data of b.txt. Had the run asked the map but opened the host
    // file by itself, this would read "alpha".
    EXPECT_EQ(contents(child(root.get(), "a.txt").get()), "beta") << "the file is read through the map's locator";
    EXPECT_EQ(contents(child(root.get(), "p%41 #.txt").get()), "percent");
    EXPECT_EQ(contents(child(subdirectory(root.get(), "sub").get(), "c.txt").get()), "gamma");
}

// Copies between volume directories.
class Copying : public Population {
protected:
    // The base fixture must be set up first, since it creates the root that both directories are
    // added to. Source then holds top.txt and sub/inner.txt; top.txt also gets a time and the lock
    // mark so that a copy can be checked for them.
    void SetUp() override
    {
        Population::SetUp();
        source = Ref<IDirectory>::adopt(root->AddDirectory(text("source").get()));
        target = Ref<IDirectory>::adopt(root->AddDirectory(text("target").get()));
        Ref<IDirectory> sub = Ref<IDirectory>::adopt(source->AddDirectory(text("sub").get()));
        add(source.get(), "top.txt", "top");
        add(sub.get(), "inner.txt", "inner");
        const orbx::ZonedTime when{3600ll * 1000000000, 130000000000000000ull};
        Ref<INode> top = child(source.get(), "top.txt");
        top->SetTime(1, &when);
        top->SetLocked(true);
    }
    void add(IDirectory* d, const char* name, const std::string& bytes)
    {
        // The string is stored before the stream is made, because the stream is given a pointer
        // into the stored copy and not into the parameter.
        keep.push_back(bytes);
        Ref<orbx::IReadStream> s = Ref<orbx::IReadStream>::adopt(
            manager->CreateBufferReadStream(keep.back().data(), std::uint32_t(keep.back().size()), nullptr));
        Ref<orbx::IFile> f = Ref<orbx::IFile>::adopt(d->AddFile(text(name).get(), s.get()));
    }
    // These two references belong to the volume's tree, so they have to go before the base class
    // releases the volume and calls ORBX_Cleanup.
    void TearDown() override
    {
        source.reset();
        target.reset();
        Population::TearDown();
    }
    // A deque leaves its elements in place on push_back; a vector would move them when it grows,
    // and the characters of short strings would move with them. As a member it also outlives
    // TearDown, which releases the streams.
    std::deque<std::string> keep;  // the streams read the strings where they lie
    Ref<IDirectory> source, target;
};

TEST_F(Copying, TheTreeIsCopiedWithItsFilesAddedAnewOrSharedAsTheFlagSays)
{
    for (std::uint32_t flags : {0u, orbx::CopyFileData}) {
        SCOPED_TRACE(flags);
        // Each pass copies into a directory named after the flag value, "0" for the first, so the
        // passes do not clash. The same name is expected as the first entry of entered.
        Ref<IDirectory> into = Ref<IDirectory>::adopt(target->AddDirectory(text(std::to_string(flags)).get()));
        Callback cb;
        EXPECT_EQ(populate->CopyDirectory(source.get(), into.get(), flags, &cb), 0);
        EXPECT_EQ(listing(into.get()), (std::vector<std::string>{"sub/", "sub/inner.txt", "top.txt"}));
        Ref<INode> top = child(into.get(), "top.txt");
        EXPECT_EQ(contents(top.get()), "top");
        orbx::ZonedTime t;
        top->GetTime(&t, 1);
        EXPECT_EQ(t.utc, 130000000000000000ull) << "times go with the file";
        // The lock mark is checked when CopyFileData is set; for the other pass the test states no
        // expectation.
        if (flags & orbx::CopyFileData) {
            EXPECT_TRUE(top->IsLocked()) << "and so does its flag";
        }
        EXPECT_EQ(cb.entered, (std::vector<std::string>{std::to_string(flags), "sub"}));
    }
    EXPECT_EQ(listing(source.get()), (std::vector<std::string>{"sub/", "sub/inner.txt", "top.txt"}))
        << "the source keeps its tree";
}

TEST_F(Copying, WithoutRecursionSubdirectoriesStayEmpty)
{
    // Unlike PopulateNoSubfolders, which leaves sub-folders out, CopyNoRecursion still adds the
    // sub-directory itself.
    EXPECT_EQ(populate->CopyDirectory(source.get(), target.get(), orbx::CopyNoRecursion, nullptr), 0);
    EXPECT_EQ(listing(target.get()), (std::vector<std::string>{"sub/", "top.txt"}));
}

TEST_F(Copying, ACancelDuringTheCopyGivesTwoAndOnEntryOne)
{
    Callback inside;
    inside.cancelAtPoll = 2;  // the check on entry passes, the first sub-directory's does not
    EXPECT_EQ(populate->CopyDirectory(source.get(), target.get(), 0, &inside), 2);
    // Even top.txt is missing, so sub-directories are handled before files: the cancel at the
    // first sub-directory comes before any file is copied.
    EXPECT_TRUE(listing(target.get()).empty());
    EXPECT_EQ(inside.events, (std::vector<std::string>{"begin", "end"}));

    Callback nested;
    nested.cancelAtPoll = 4;  // entry, the sub-directory, the nested entry: cancelled there
    Ref<IDirectory> other = Ref<IDirectory>::adopt(root->AddDirectory(text("other").get()));
    EXPECT_EQ(populate->CopyDirectory(source.get(), other.get(), 0, &nested), 2);
    // sub was added before the cancel, but neither inner.txt nor top.txt arrived, so a cancel
    // inside the nested copy also ends the outer one.
    EXPECT_EQ(listing(other.get()), (std::vector<std::string>{"sub/"}));

    Callback onEntry;
    // The cancel is already set when the copy starts, so the very first poll reports it and the
    // result is 1 instead of 2.
    onEntry.cancelled = true;
    EXPECT_EQ(populate->CopyDirectory(source.get(), target.get(), 0, &onEntry), 1);
    EXPECT_EQ(onEntry.events, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(Copying, ClashesInTheTargetAreSettledAsInAPopulation)
{
    add(target.get(), "top.txt", "old");
    Callback keepOld;
    keepOld.replace = false;
    // The target has no sub yet, so top.txt is the one clash of this copy, and its kept file gives
    // the result 1.
    EXPECT_EQ(populate->CopyDirectory(source.get(), target.get(), orbx::CopyFileData, &keepOld), 1)
        << "the last clash's answer";
    EXPECT_EQ(contents(child(target.get(), "top.txt").get()), "old");
    // This time sub and inner.txt exist in the target as well, from the copy before. With no
    // callback the files are replaced and the directory is merged.
    EXPECT_EQ(populate->CopyDirectory(source.get(), target.get(), orbx::CopyFileData, nullptr), 0);
    EXPECT_EQ(contents(child(target.get(), "top.txt").get()), "top");
    EXPECT_EQ(listing(target.get()), (std::vector<std::string>{"sub/", "sub/inner.txt", "top.txt"}))
        << "the second copy merged sub into the first one's";
}

TEST_F(Population, ResolveDuplicateClearsTheEntryFirstAndKeepsTheMapInStep)
{
    // The map is built while the root is still empty, so "d" can get into it through
    // ResolveDuplicate alone.
    Ref<orbx::IStringToInterfaceMap> names = Ref<orbx::IStringToInterfaceMap>::adopt(populate->BuildNameMap(root.get()));
    // Kept as a plain pointer, because ResolveDuplicate takes the address of the pointer and may
    // exchange the node behind it. The reference that comes with it is released by hand at the
    // end.
    INode* first = root->AddDirectory(text("d").get());
    EXPECT_EQ(populate->ResolveDuplicate(root.get(), &first, names.get(), nullptr), 0);
    // The directory accepts a second child of the same name; it is ResolveDuplicate that brings
    // the two back to one.
    INode* second = root->AddDirectory(text("d").get());
    INode* given = second;
    EXPECT_EQ(populate->ResolveDuplicate(root.get(), &second, names.get(), nullptr), 0);
    EXPECT_NE(second, given) << "merged: the caller now holds the existing directory";
    Ref<INode> inMap = Ref<INode>::adopt(static_cast<INode*>(names->Get(text("d").get(), orbx::iid::Node)));
    // Pointers to different interfaces of one object may differ, so both sides are queried for
    // interface 0 before they are compared.
    EXPECT_EQ(orbx::queryAs<orbx::IInterface>(inMap.get(), 0).get(), orbx::queryAs<orbx::IInterface>(second, 0).get());
    EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"d/"}));
    // After the merge both pointers refer to the same directory, but each holds its own reference,
    // so both are released.
    second->Release();
    first->Release();
    // A null directory gives an empty map and not a null pointer.
    Ref<orbx::IStringToInterfaceMap> empty = Ref<orbx::IStringToInterfaceMap>::adopt(populate->BuildNameMap(nullptr));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Get(text("d").get(), 0), nullptr);
}

// A path to look up below a root that holds a/c and B.
struct SearchCase {
    const char* path;
    // With 1 the missing parts of the path are created, with 0 the search just looks.
    std::uint32_t flags;
    const char* found;  // name of the directory reached, null for none
};

class Searching : public Population, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Searching, FindsOrCreatesThePathsDirectory)
{
    Ref<IDirectory> a = Ref<IDirectory>::adopt(root->AddDirectory(text("a").get()));
    Ref<IDirectory> b = Ref<IDirectory>::adopt(root->AddDirectory(text("B").get()));
    Ref<IDirectory> c = Ref<IDirectory>::adopt(a->AddDirectory(text("c").get()));
    // Three entries at this point: "a/", "a/c/" and "B/". A search that fails must leave that
    // number unchanged, which matters most for the failing case that has the create flag set.
    const std::size_t before = listing(root.get()).size();
    Ref<IDirectory> found =
        Ref<IDirectory>::adopt(search->FindDirectory(root.get(), text(GetParam().path).get(), GetParam().flags));
    if (!GetParam().found) {
        EXPECT_FALSE(found);
        EXPECT_EQ(listing(root.get()).size(), before);
        return;
    }
    ASSERT_TRUE(found);
    // The name compared is the stored one and not the one asked for: looking for "b" must give
    // "B", which shows that the existing directory was reached and no new one made.
    EXPECT_EQ(nameOf(found.get()), GetParam().found);
}

// The cases cover both separators, names in another case, "." and a trailing slash, which change
// nothing, and "..", which goes up one level. Going above the start fails even with the create
// flag: in "a/../../a" the second ".." leaves the root. "b/x/y" finds B and creates x and y below
// it.
INSTANTIATE_TEST_SUITE_P(Paths, Searching,
                         ::testing::Values(SearchCase{"a/../b", 0, "B"}, SearchCase{"A\\C", 0, "c"},
                                           SearchCase{"./a/./c/", 0, "c"}, SearchCase{"..", 0, nullptr},
                                           SearchCase{"a/../../a", 1, nullptr}, SearchCase{"a/missing", 0, nullptr},
                                           SearchCase{"a/../new", 1, "new"}, SearchCase{"b/x/y", 1, "y"}));

TEST_F(Population, CreatingAPathLeavesItFindable)
{
    Ref<IDirectory> made = Ref<IDirectory>::adopt(search->FindDirectory(root.get(), text("x/y/z").get(), 1));
    ASSERT_TRUE(made);
    EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"x/", "x/y/", "x/y/z/"}));
    // The second lookup has the create flag off and the names in another case, so it can succeed
    // only by finding the directories made before.
    Ref<IDirectory> again = Ref<IDirectory>::adopt(search->FindDirectory(root.get(), text("X/Y/Z").get(), 0));
    EXPECT_EQ(orbx::queryAs<orbx::IInterface>(again.get(), 0).get(), orbx::queryAs<orbx::IInterface>(made.get(), 0).get());
}

// The Wine half of the pair: the host tree that CMake made, populated into a new volume's
// root and built to an ISO file for the ISO tools on Linux.
class PopulationPair : public Population {};

TEST_F(PopulationPair, AHostTreeBuiltIntoAVolume)
{
    // Both paths come from the environment, and the test fails when either is missing.
    const char* tree = std::getenv("ORBX_POPULATE_TREE");
    const char* out = std::getenv("ORBX_POPULATE_OUT");
    ASSERT_TRUE(tree && out);
    // Wine maps Z: to the root of the Linux file system by default, so a tree at /tmp/t is reached
    // as Z:\tmp\t\*.*.
    std::wstring hostPath = L"Z:" + wide(tree) + L"\\*.*";
    std::replace(hostPath.begin(), hostPath.end(), L'/', L'\\');
    volume->SetLabel(text("POPULATED").get());
    EXPECT_EQ(fill(hostPath, root.get(), 0, nullptr), 0);
    // The volume is built first, and the content stream is then taken from the built volume.
    ASSERT_TRUE(volume->Build(0));
    Ref<orbx::IReadStream> content = Ref<orbx::IReadStream>::adopt(volume->GetContentStream());
    ASSERT_TRUE(content);
    std::string path = std::string("Z:") + out;
    std::replace(path.begin(), path.end(), '/', '\\');
    // Removes the output of an earlier run, so that an ISO file found afterwards comes from this
    // one. The result is ignored, as the file often does not exist.
    DeleteFileA(path.c_str());
    EXPECT_TRUE(manager->WriteStreamToFile(content.get(), text(path).get(), 0, nullptr));
}

} // namespace

namespace {

// Needs the tree with a link back up that CMake made on Linux.
class PopulationLoopPair : public Population {};

// Following the link would go through a/up/a/up and so on until the path grew too long, and that
// gives the result 1, as the path limit test shows. The expected 0 means that the link itself was
// recognised.
TEST_F(PopulationLoopPair, ALinkBackUpIsAddedEmptyAndNotEntered)
{
    const char* tree = std::getenv("ORBX_POPULATE_LOOP");
    ASSERT_NE(tree, nullptr);
    std::wstring hostPath = L"Z:" + wide(tree) + L"\\*.*";
    std::replace(hostPath.begin(), hostPath.end(), L'/', L'\\');
    Callback cb;
    EXPECT_EQ(fill(hostPath, root.get(), 0, &cb), 0);
    EXPECT_EQ(listing(root.get()), (std::vector<std::string>{"a/", "a/f.txt", "a/up/"}));
    EXPECT_EQ(cb.entered, (std::vector<std::string>{"", "a"}));
}

// Needs the tree of URL-meaningful names that CMake made on Linux.
class PopulationNamesPair : public Population {};

TEST_F(PopulationNamesPair, EachFileIsReadFromItsOwnHostFile)
{
    const char* tree = std::getenv("ORBX_POPULATE_NAMES");
    ASSERT_NE(tree, nullptr);
    std::wstring hostPath = L"Z:" + wide(tree) + L"\\*.*";
    std::replace(hostPath.begin(), hostPath.end(), L'/', L'\\');
    const std::wstring katze = L"K\u00e4tzchen.txt";
    // The host file holds its own name as UTF-8, where ä is the two bytes C3 A4, so the contents
    // are compared with these bytes and not with the converted name.
    const std::string katzeUtf8 = "K\xc3\xa4tzchen.txt";
    for (bool withMap : {false, true}) {
        SCOPED_TRACE(withMap ? "through the manager's locator map" : "without a map");
        Ref<IDirectory> into = Ref<IDirectory>::adopt(root->AddDirectory(text(withMap ? "map" : "plain").get()));
        // Without a map the reference is empty and get() passes null, so one call serves both
        // passes.
        Ref<orbx::IReadStreamLocatorMap> map =
            withMap ? Ref<orbx::IReadStreamLocatorMap>::adopt(manager->CreateReadStreamLocatorMap())
                    : Ref<orbx::IReadStreamLocatorMap>();
        EXPECT_EQ(populate->PopulateFromFolder(wtext(hostPath).get(), into.get(), 0, nullptr, map.get(), 0), 0);
        std::vector<std::string> names = listing(into.get());
        // The narrow form of this name depends on the code page, so it is taken out of the list
        // here and looked up separately below.
        names.erase(std::remove(names.begin(), names.end(), narrow(wtext(katze).get())), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"50% off;1.txt", "c:d.txt", "d%2f/", "d%2f/in.txt", "d/", "d/in.txt",
                                                   "h", "h#1.txt", "q", "q?.txt", "x%41.txt", "xA.txt"}));
        // The search lists "q?.txt", but no file of that name can be opened here: its stream
        // finds no data, where the name cut at its '?' read those of "q".
        EXPECT_EQ(contents(child(into.get(), "q?.txt").get()), "");
        // Each of these files contains its own name, so a mix-up shows directly. The names form
        // pairs that a wrong reading of the URL would join: "x%41.txt" unescapes to "xA.txt", and
        // "h#1.txt" cut at its "#" is "h".
        for (const char* name : {"q", "x%41.txt", "xA.txt", "h#1.txt", "h", "c:d.txt", "50% off;1.txt"}) {
            Ref<INode> n = child(into.get(), name);
            ASSERT_TRUE(n) << name;
            EXPECT_EQ(contents(n.get()), name);
        }
        // Decoding %2f gives a slash, so a wrongly unescaped path would end up in the folder d and
        // read "d/in.txt".
        EXPECT_EQ(contents(child(subdirectory(into.get(), "d%2f").get(), "in.txt").get()), "d%2f/in.txt");
        EXPECT_EQ(contents(child(subdirectory(into.get(), "d").get(), "in.txt").get()), "d/in.txt");
        Ref<INode> k = child(into.get(), narrow(wtext(katze).get()));
        ASSERT_TRUE(k);
        EXPECT_EQ(contents(k.get()), katzeUtf8);
    }
}

} // namespace

#include "SlotCall.h"

namespace {

// Calls the methods by slot number, as a host does that knows the position of a method and not its
// name. Adding or moving a virtual method in these interfaces would shift the numbers and break
// such hosts.
TEST_F(Population, HostsReachTheSlotsByTheirNumbers)
{
    using imagetest::callSlot;
    // ISearchDirectory slot 3: FindDirectory, creating.
    Ref<IString> path = text("made");
    // The arguments have explicit types because nothing converts them to the method's parameters
    // here: a plain 1 would go as an int and a bare nullptr as nullptr_t.
    auto* found = callSlot<IDirectory*>(search.get(), 3, root.get(), path.get(), std::uint32_t(1));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(nameOf(found), "made");
    found->Release();
    // IPopulateDirectory slot 6: BuildNameMap; slot 4: PopulateFromFolder with a null target.
    auto* names = callSlot<orbx::IStringToInterfaceMap*>(populate.get(), 6, root.get());
    ASSERT_NE(names, nullptr);
    // Finding "made" in the map confirms both calls at once: slot 3 added the directory to the
    // root, and slot 6 read the root's children.
    Ref<INode> made = Ref<INode>::adopt(static_cast<INode*>(names->Get(path.get(), orbx::iid::Node)));
    EXPECT_TRUE(made);
    names->Release();
    // The result 1 for a null target is the same as through the normal call, which shows that slot
    // 4 is PopulateFromFolder and that its arguments arrive in order.
    EXPECT_EQ((callSlot<std::uint16_t>(populate.get(), 4, path.get(), static_cast<IDirectory*>(nullptr), std::uint32_t(0),
                                       static_cast<orbx::IPopulateDirectoryCallback*>(nullptr),
                                       static_cast<orbx::IReadStreamLocatorMap*>(nullptr), std::uint8_t(0))),
              1);
}

} // namespace
