// The volume file-system control: paths, files and directories added while the image is
// being made, the refusals once the volume is built, and the free space.
#include "VolumeBuilderSupport.h"

#include "fs/CStreamToNodeMap.h"
#include "fs/CVolumeFilesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace orbx;
using namespace fstest;

namespace {

// Joins a volume under construction with the control that edits it. The control is declared last
// and is therefore destroyed first, while the volume, the stream map and the locator map it was
// given still exist.
struct Control {
    BuilderWorld w;
    CStreamToNodeMap streams;
    Ref<IReadStreamLocatorMap> locators = Ref<IReadStreamLocatorMap>::adopt(manager()->CreateReadStreamLocatorMap());
    Ref<IFilesystemControl> control;

    // The default, all bits set, stands for a target without a limit; GetFreeSpace then answers
    // the largest signed 64-bit value.
    explicit Control(std::uint64_t freeSpace = ~std::uint64_t(0))
    {
        control = Ref<IFilesystemControl>::adopt(
            CreateVolumeFilesystem(w.status.get(), nullptr, w.volume.get(), locators.get(), &streams, freeSpace));
    }
    Ref<IDirectory> root() { return Ref<IDirectory>::adopt(w.volume->GetRootDirectory()); }
};

// Which node a path names, shown through Remove on a fresh tree: the removed name is gone.
TEST(VolumeFilesystem, PathsNameNodesIgnoringAsciiCase)
{
    struct Case {
        const char* path;
        const char* removed;  // the node the path names; "" for none
    };
    // A trailing slash asks for a directory, and a last part without one for a file: "/DVD/" is
    // found and "/DVD" is not. A file met on the way ends the walk and is itself the answer, so
    // "/A.TXT/B" and "/a.txt/" both name A.TXT. A missing part names nothing.
    const Case cases[] = {
        {"/DVD/", "DVD"},      {"/dvd/", "DVD"},     {"/DVD", ""},          {"", ""},
        {"/A.TXT", "A.TXT"},   {"/A.TXT/B", "A.TXT"}, {"/a.txt/", "A.TXT"},  {"/DVD/X.BIN", "X.BIN"},
        {"/DVD/NONE/", ""},    {"/NONE", ""},        {"/Case/", "case"},
    };
    for (const Case& c : cases) {
        // Remove changes the tree, so each path gets a new one.
        Control t;
        Ref<IDirectory> root = t.root();
        Ref<IDirectory> dvd = Ref<IDirectory>::adopt(root->AddDirectory(str("DVD").get()));
        Ref<IReadStream> empty = Ref<IReadStream>::adopt(manager()->CreateNullStream(3, nullptr));
        // The returned reference is adopted by a temporary and released at once; the directory
        // keeps the file. Without the adopt the reference would leak.
        Ref<IFile>::adopt(root->AddFile(str("A.TXT").get(), empty.get()));
        Ref<IFile>::adopt(dvd->AddFile(str("X.BIN").get(), empty.get()));
        // Two names that differ only in case: the first in directory order wins.
        Ref<IDirectory>::adopt(root->AddDirectory(str("case").get()));
        Ref<IDirectory>::adopt(root->AddDirectory(str("CASE").get()));
        const bool named = *c.removed != 0;
        // Exists has to be asked before Remove, which takes the node away. Both must agree on
        // whether the path names anything.
        EXPECT_EQ(t.control->Exists(str(c.path).get()), named) << c.path;
        EXPECT_EQ(t.control->Remove(str(c.path).get()), named) << c.path;
        if (named) {
            // X.BIN is the one node below DVD; the other names are looked for in the root.
            const bool inRoot = std::string(c.removed) != "X.BIN";
            const std::vector<std::string> left = t.w.childNames(inRoot ? root.get() : dvd.get());
            // The comparison is exact in case, so for "/Case/" it is "case" that must be gone,
            // whatever has become of "CASE".
            EXPECT_EQ(std::count(left.begin(), left.end(), std::string(c.removed)), 0) << c.path;
        }
    }
    // "/" names the root, which its own parent does not let go.
    Control t;
    EXPECT_TRUE(t.control->Exists(str("/").get()));
    EXPECT_FALSE(t.control->Remove(str("/").get()));
}

TEST(VolumeFilesystem, CreatePathMakesEveryMissingDirectoryOnce)
{
    Control t;
    t.control->CreatePath(str("/A/B/C").get());
    // The second path differs in case and ends in a slash, yet it must find the three existing
    // directories and add none beside them.
    t.control->CreatePath(str("/a/b/c/").get());
    EXPECT_EQ(t.w.childNames(t.root().get()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(t.w.childNames(queryAs<IDirectory>(t.w.at("A/B").get(), iid::Directory).get()),
              (std::vector<std::string>{"C"}));
    EXPECT_TRUE(t.control->Exists(str("/A/B/C/").get()));
    // A file on the way stops the walk.
    Ref<IReadStream> empty = Ref<IReadStream>::adopt(manager()->CreateNullStream(0, nullptr));
    Ref<IFile>::adopt(t.root()->AddFile(str("F").get(), empty.get()));
    t.control->CreatePath(str("/F/G").get());
    // G must not land in the root either, as it could if the walk went on from the wrong directory
    // after meeting the file.
    EXPECT_FALSE(t.w.at("G"));
    EXPECT_EQ(t.w.childNames(t.root().get()), (std::vector<std::string>{"A", "F"}));
}

TEST(VolumeFilesystem, AddsFilesAndDirectoriesUntilTheVolumeIsBuilt)
{
    Control t;
    EXPECT_TRUE(t.control->CreateDirectory(str("/").get(), str("DOCS").get()));
    // Unlike CreatePath, CreateDirectory makes no missing parents; the directory it adds to must
    // already exist.
    EXPECT_FALSE(t.control->CreateDirectory(str("/NONE/").get(), str("X").get()));
    Ref<IReadStream> data = Ref<IReadStream>::adopt(manager()->CreateNullStream(5000, nullptr));
    Ref<IFile>::adopt(queryAs<IDirectory>(t.w.at("DOCS").get(), iid::Directory)->AddFile(str("A.TXT").get(), data.get()));
    // A volume path shares the named file's data.
    EXPECT_TRUE(t.control->AddFile(str("/DOCS/").get(), str("COPY.TXT").get(), str("/docs/a.txt").get()));
    Ref<IFile> copy = queryAs<IFile>(t.w.at("DOCS/COPY.TXT").get(), iid::File);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetSize(), 5000u);
    EXPECT_TRUE(copy->IsUncounted());
    // A weak stream's placeholder is registered with the image's map, and leaves it again.
    int marker = 0;
    char url[64];
    std::snprintf(url, sizeof url, "weakreadstream:%p", static_cast<void*>(&marker));
    EXPECT_TRUE(t.control->AddFile(str("/").get(), str("LIVE.BIN").get(), str(url).get()));
    ASSERT_NE(t.streams.Find(&marker), nullptr);
    // Removing the file must also take its placeholder out of the map, or a stream attached later
    // would be matched to a file that has left the image.
    EXPECT_TRUE(t.control->Remove(str("/LIVE.BIN").get()));
    EXPECT_TRUE(t.streams.IsEmpty());
    // Not into a file, nor a path that names nothing.
    EXPECT_FALSE(t.control->AddFile(str("/DOCS/A.TXT").get(), str("X").get(), str(url).get()));
    // Without the closing slash the path asks for a file DOCS in the root, and there is none.
    EXPECT_FALSE(t.control->AddFile(str("/DOCS").get(), str("X").get(), str(url).get()));

    ASSERT_TRUE(t.w.volume->Build(0));
    // The same call with the same source succeeded for the root before the build, so the refusal
    // can only come from the volume's state.
    EXPECT_FALSE(t.control->AddFile(str("/").get(), str("LATE").get(), str(url).get()));
    EXPECT_FALSE(t.control->CreateDirectory(str("/").get(), str("LATE").get()));
    EXPECT_FALSE(t.control->Remove(str("/DOCS/A.TXT").get()));
    // Even the question about a directory that is still there is answered with false once the
    // volume is built.
    EXPECT_FALSE(t.control->Exists(str("/DOCS/").get()));
}

TEST(VolumeFilesystem, FreeSpaceIsTheTargetsRoomLessTheEstimate)
{
    Control none;
    EXPECT_EQ(none.control->GetFreeSpace(), std::numeric_limits<std::int64_t>::max());
    // All three volumes in this test are empty and made alike, so the estimate taken from the
    // first one holds for the others.
    const std::int64_t estimate = none.w.volume->EstimateSize(0, 0);
    ASSERT_GT(estimate, 0);
    Control target(1'000'000'000);
    EXPECT_EQ(target.control->GetFreeSpace(), 1'000'000'000 - estimate);
    Control full(1000);
    // The difference is signed and not cut off at zero: with an estimate above 1000 the answer is
    // negative and tells by how much the target is too small.
    EXPECT_EQ(full.control->GetFreeSpace(), 1000 - estimate);
}

// Calls a virtual method by its index, as a caller without the C++ declaration would. The argument
// types are deduced and form the signature of the call, so they must match the method's exactly; a
// literal of another width would upset the stack.
template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    // The first word of the object is taken as its table pointer. The pointer passed in must
    // therefore be the interface pointer itself, since another base of the same object may have a
    // different table.
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// A host reaches the operations by their slots.
TEST(VolumeFilesystem, SlotsInTheirDocumentedOrder)
{
    Control t;
    IFilesystemControl* c = t.control.get();
    // Slot 4 creates the path, and the later calls build on it: 7 asks for /X/Y, 5 adds Z to /X, 6
    // removes Z again and 8 gives the free space. The first call must take effect for the next two
    // to answer true.
    callSlot<void>(c, 4, str("/X/Y").get());
    EXPECT_TRUE(callSlot<bool>(c, 7, str("/x/y/").get()));
    EXPECT_TRUE(callSlot<bool>(c, 5, str("/X/").get(), str("Z").get()));
    EXPECT_TRUE(callSlot<bool>(c, 6, str("/X/Z/").get()));
    EXPECT_EQ(callSlot<std::int64_t>(c, 8), std::numeric_limits<std::int64_t>::max());
}

TEST(VolumeFilesystem, AnswersItsOwnInterfaceOnly)
{
    Control t;
    void* p = nullptr;
    ASSERT_TRUE(t.control->QueryInterface(171, &p));
    // A successful query adds a reference, which is given back here. The pointer value stays in p,
    // so the null check at the end shows that a refused query clears its output.
    static_cast<IInterface*>(p)->Release();
    EXPECT_FALSE(t.control->QueryInterface(41, &p));
    EXPECT_EQ(p, nullptr);
}

} // namespace
