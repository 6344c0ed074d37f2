// The file-system enumerator through orbx.dll: the virtual root over a container's file
// systems, the path forms of its URLs, the UDF cursor, folder URIs opened again, and damaged
// images that must give nothing rather than fail.
#include "EnumeratorSupport.h"
#include "FsTestSupport.h"

#include "orbx/IMultiReadStreamCreator.h"
#include "stream/CEmbObjURLParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orbx;
using namespace fstest;

namespace {

// ASSERT_TRUE returns from the calling function, so this works only in a function that returns
// void, such as a test body. A missing DLL is a failure, while a missing fixture below is a skip.
#define REQUIRE_DLL(e) ASSERT_TRUE((e).ready()) << "orbx.dll or its enumerator export"
#define REQUIRE_FILE(path)                                      \
    if ((path).empty())                                         \
    GTEST_SKIP() << "fixture not made (genisoimage, mkudffs)"

// Both fields must be 0, which is how the tests recognise a time that an entry doesn't have.
bool zeroTime(const FileTimeValue& t) { return t.localOffset == 0 && t.utc == 0; }

// Starts from -1 and 1 so that zeroTime can hold only if GetTime really stored zeros; a call that
// left the struct alone would not pass for "no time". It also checks that GetTime returns the
// pointer it was given.
FileTimeValue timeOf(IFilesystemObject* o, std::int32_t which)
{
    FileTimeValue t{-1, 1};
    EXPECT_EQ(o->GetTime(&t, which), &t);
    return t;
}

// Names and sizes of the cursor's entries, "name size" or "name/" for a folder.
std::vector<std::string> listing(IFilesystemCursor* cursor)
{
    std::vector<std::string> rows;
    // The row limit ends the loop on a cursor that repeats itself. A null cursor gives no rows, so
    // a failed open shows up as a mismatch with the expected list and not as a crash.
    while (cursor && cursor->Next() && rows.size() < 1000) {
        const std::string name = takeUtf8(cursor->GetName());
        rows.push_back(cursor->IsFolder() ? name + "/" : name + " " + std::to_string(cursor->GetSize()));
    }
    return rows;
}

} // namespace

TEST(Enumerator, RootNamesEachFileSystemOfTheContainer)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    // The entries stand in the order the root must give them: Joliet, then ISO 9660, then UDF,
    // each present only where the image has that system. The name of udf102.iso mixes letters of
    // several alphabets, which is why names are read in their wide form and compared as UTF-8.
    struct Case {
        const char* image;
        std::vector<std::pair<std::string, std::string>> entries;  // name (isoinfo, udfinfo), URI end
    } cases[] = {
        {"test-udf1.iso", {{"CDROM", "/joliet"}, {"CDROM", "/iso9660"}, {"CDROM", "/udf"}}},
        {"joliet.iso", {{"K3b data project", "/joliet"}, {"K3b data project", "/iso9660"}}},
        {"copying.iso", {{"CDROM", "/iso9660"}}},
        {"udf102.iso", {{"F\xC3\xA9\xD0\xB6\xCE\x98vrier", "/udf"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const std::string image = libcdioImage(c.image);
        Ref<IFilesystemCursor> root = e.open(image, "/");
        ASSERT_TRUE(root);
        // The Next that returns false also rewinds the root, so the second pass needs no Reset.
        // The UDF cursor behaves differently: it stays at its end until Reset is called.
        for (int pass = 0; pass < 2; ++pass) {  // after its end the root starts again
            for (const auto& [name, tail] : c.entries) {
                ASSERT_TRUE(root->Next());
                EXPECT_EQ(takeUtf8(root->GetName()), name);
                EXPECT_EQ(takeA(root->GetURI()), EnumeratorDll::url(image, tail));
                EXPECT_TRUE(root->IsFolder());
                EXPECT_FALSE(root->IsEnd());
                EXPECT_GT(root->GetSize(), 0u);
                // For a file system's entry, time 0 is filled and time 2 is zero.
                EXPECT_TRUE(zeroTime(timeOf(root.get(), 2)));
                EXPECT_FALSE(zeroTime(timeOf(root.get(), 0)));
            }
            EXPECT_FALSE(root->Next());
            EXPECT_TRUE(root->IsEnd());
        }
    }
}

TEST(Enumerator, PathFormsOfTheUrl)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    const std::string copying = libcdioImage("copying.iso"), bridge = libcdioImage("test-udf1.iso");
    // The rows cover three things. System names and file names match without regard to case, and
    // an ISO 9660 name matches without its version. "/iso9660" lists the root's content, while
    // "/ISO9660/" with the slash gives one entry, the root itself under its volume name. Systems
    // the image lacks, unknown names, other URL kinds and a missing container give no cursor.
    struct Case {
        std::string url;
        std::vector<std::string> names;  // empty: no cursor at all
    } cases[] = {
        {EnumeratorDll::url(copying, "/iso9660"), {"COPYING."}},         // the whole root
        {EnumeratorDll::url(copying, "/ISO9660/"), {"CDROM"}},           // a root of one entry
        {EnumeratorDll::url(copying, "/iso9660/*.*"), {"COPYING."}},
        {EnumeratorDll::url(copying, "/iso9660/copying"), {"COPYING."}},  // without its version
        {EnumeratorDll::url(bridge, "/JOLIET/*.*"), {"COPYING", "README"}},
        {EnumeratorDll::url(bridge, "/udf"), {"COPYING", "README"}},
        {EnumeratorDll::url(copying, "/joliet"), {}},  // no supplementary descriptor
        {EnumeratorDll::url(copying, "/udf"), {}},
        {EnumeratorDll::url(bridge, "/udfX"), {}},
        {EnumeratorDll::url(bridge, "/udf/NOWHERE/*.*"), {}},
        {EnumeratorDll::url(bridge, "iso9660"), {}},
        {EnumeratorDll::url(bridge, "/hfs"), {}},
        {EnumeratorDll::url(bridge, "/iso9660", 1 << 30), {}},  // past the container's end
        {"embobj:file:///Z:" + bridge + "#flat:slice(0,2048)", {}},
        {"file:///Z:" + bridge, {}},
        {EnumeratorDll::url(bridge + ".missing", "/"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Ref<IFilesystemCursor> cursor = e.openUrl(c.url);
        // Compares the cursor itself first, because listNames gives an empty list for a null
        // cursor and for one without entries alike. The table uses an empty list to mean no cursor
        // at all.
        EXPECT_EQ(bool(cursor), !c.names.empty());
        if (cursor) {
            EXPECT_EQ(listNames(cursor.get()), c.names);
        }
    }
}

TEST(Enumerator, GetObjectIsTheFirstMatchOfTheCursor)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    const std::string bridge = libcdioImage("test-udf1.iso");
    // GetObject returns a reference the caller owns, so it is adopted at once. The path names one
    // file, and the object found is that file and not a cursor over it.
    Ref<IFilesystemObject> readme =
        Ref<IFilesystemObject>::adopt(e.enumerator()->GetObject(e.text(EnumeratorDll::url(bridge, "/udf/README")).get()));
    ASSERT_TRUE(readme);
    EXPECT_EQ(takeA(readme->GetName()), "README");
    EXPECT_EQ(readme->GetSize(), 3843u);
    EXPECT_FALSE(readme->IsFolder());
    // Lower case and no version still find the ISO 9660 entry, and its size equals that of the UDF
    // entry because both trees describe the same file.
    Ref<IFilesystemObject> iso = Ref<IFilesystemObject>::adopt(
        e.enumerator()->GetObject(e.text(EnumeratorDll::url(bridge, "/iso9660/readme")).get()));
    ASSERT_TRUE(iso);
    EXPECT_EQ(iso->GetSize(), 3843u);
    // A path without a match and a string that isn't a usable URL both give null, so there is
    // nothing to adopt or release here.
    EXPECT_EQ(e.enumerator()->GetObject(e.text(EnumeratorDll::url(bridge, "/udf/MISSING")).get()), nullptr);
    EXPECT_EQ(e.enumerator()->GetObject(e.text("embobj:nothing").get()), nullptr);
}

TEST(Enumerator, AnswersItsOwnInterfacesAndKeepsItsFlags)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    IISOFilesystemEnumerator* en = e.enumerator();
    void* face = nullptr;
    // Each successful query adds a reference, which the Release at the end of the loop gives back.
    // Without it the enumerator would outlive its EnumeratorDll.
    for (std::int32_t n : {0, 95}) {
        EXPECT_TRUE(en->QueryInterface(n, &face)) << n;
        EXPECT_EQ(face, static_cast<void*>(en));
        en->Release();
    }
    EXPECT_FALSE(en->QueryInterface(91, &face));
    // 0x19 is the value the constructor of EnumeratorDll passed in. Setting 1 must replace it
    // whole: merging would leave 0x19, since that bit is already set there, so reading back 1
    // tells the two apart. The cursors below are opened with the flags at 1.
    EXPECT_EQ(en->GetFlags(), 0x19u);
    EXPECT_TRUE(en->SetFlags(1));
    EXPECT_EQ(en->GetFlags(), 1u);

    Ref<IFilesystemCursor> root = e.open(libcdioImage("test-udf1.iso"), "/");
    ASSERT_TRUE(root);
    // The virtual root answers 93 but refuses 92, while the UDF cursor below answers both and 185
    // as well.
    EXPECT_TRUE(root->QueryInterface(93, &face));
    root->Release();
    EXPECT_FALSE(root->QueryInterface(92, &face));
    Ref<IFilesystemCursor> udf = e.open(libcdioImage("test-udf1.iso"), "/udf");
    ASSERT_TRUE(udf);
    for (std::int32_t n : {0, 92, 93, 185}) {
        EXPECT_TRUE(udf->QueryInterface(n, &face)) << n;
        // Released through the pointer just returned, as it may be another face of the object than
        // udf.
        static_cast<IInterface*>(face)->Release();
    }
    EXPECT_FALSE(udf->QueryInterface(186, &face));
    // face still held the pointer from the last successful query, so null here shows that a
    // refused query clears the output.
    EXPECT_EQ(face, nullptr);
}

// The virtual root hands out its entries themselves and each file system's root cursor,
// which lists that root directory.
TEST(Enumerator, VirtualRootEntriesAndTheirRootCursors)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    Ref<IFilesystemCursor> root = e.open(libcdioImage("test-udf1.iso"), "/");
    ASSERT_TRUE(root);
    // Before the first Next the root stands on no entry. Its clone is still an object, but one
    // that reports its end, has neither name nor URI, and gives zero for all three times.
    Ref<IFilesystemObject> before = Ref<IFilesystemObject>::adopt(root->Clone());
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->IsEnd());
    EXPECT_FALSE(before->IsFolder());
    EXPECT_EQ(before->GetName(), nullptr);
    EXPECT_EQ(before->GetURI(), nullptr);
    for (std::int32_t which : {0, 1, 2})
        EXPECT_TRUE(zeroTime(timeOf(before.get(), which)));
    // Without a current entry there is no file system whose children could be opened.
    EXPECT_EQ(root->OpenChildren(), nullptr);

    // One list per file system, in the root's order: Joliet, ISO 9660, UDF. The names in the ISO
    // 9660 tree keep the dot that separates an empty extension.
    const std::vector<std::vector<std::string>> roots = {
        {"COPYING 35147", "README 3843"}, {"COPYING. 35147", "README. 3843"}, {"COPYING 35147", "README 3843"}};
    for (const auto& expected : roots) {
        ASSERT_TRUE(root->Next());
        Ref<IFilesystemObject> a = Ref<IFilesystemObject>::adopt(root->Clone());
        Ref<IFilesystemObject> b = Ref<IFilesystemObject>::adopt(root->Clone());
        // Two clones give the same pointer, so the root hands out its entry and makes no copy.
        // Each call still adds a reference, which is why both results are adopted.
        EXPECT_EQ(a.get(), b.get()) << "the entry itself";
        EXPECT_EQ(takeA(a->GetURI()), takeA(root->GetURI()));
        Ref<IFilesystemCursor> children = Ref<IFilesystemCursor>::adopt(root->OpenChildren());
        Ref<IFilesystemCursor> again = Ref<IFilesystemCursor>::adopt(root->OpenChildren());
        ASSERT_TRUE(children);
        // Both calls give one shared cursor with one position. Only children is listed for that
        // reason: after it has run to its end, again stands at the end too.
        EXPECT_EQ(children.get(), again.get());
        EXPECT_EQ(listing(children.get()), expected);
        // The entry's URI lists the same root directory.
        Ref<IFilesystemCursor> byUri = e.openUrl(takeA(root->GetURI()));
        EXPECT_EQ(listing(byUri.get()), expected);
    }
    // Reset puts the root before its first entry, so Next succeeds. Close then ends it in the
    // middle of the list, although two more entries would follow.
    EXPECT_TRUE(root->Reset());
    EXPECT_TRUE(root->Next());
    root->Close();
    EXPECT_TRUE(root->IsEnd());
}

TEST(Enumerator, UdfCursorListsSizesTimesAndDataRuns)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    const std::string image = libcdioImage("test-udf1.iso");
    const std::vector<std::uint8_t> bytes = readFile(image);
    Ref<IFilesystemCursor> udf = e.open(image, "/udf/*.*");
    Ref<IFilesystemCursor> iso = e.open(image, "/iso9660/*.*");
    ASSERT_TRUE(udf && iso);
    // udf and iso advance in step, so each round compares the same file in both trees. This relies
    // on both listing COPYING before README.
    for (const auto& [name, size] : {std::pair<std::string, std::uint64_t>{"COPYING", 35147}, {"README", 3843}}) {
        ASSERT_TRUE(udf->Next());
        ASSERT_TRUE(iso->Next());
        EXPECT_EQ(takeA(udf->GetName()), name);
        EXPECT_EQ(udf->GetSize(), size);
        EXPECT_FALSE(udf->IsFolder());
        EXPECT_FALSE(zeroTime(timeOf(udf.get(), 0)));
        // 7 names no time the entry has, and the answer is zeros, not a failed call.
        EXPECT_TRUE(zeroTime(timeOf(udf.get(), 7)));
        const std::vector<std::uint8_t> data = extentBytes(udf.get(), bytes);
        EXPECT_EQ(data.size(), size);
        // The two trees reach the data through different descriptors, so equal bytes show that
        // both sets of extents are right, which a check of the size alone would not.
        EXPECT_EQ(data, extentBytes(iso.get(), bytes)) << "the ISO 9660 tree's copy";
        // The URI names the same bytes as one slice per run.
        CEmbObjURLParser parser;
        const std::string uri = takeA(udf->GetURI());
        ASSERT_TRUE(parser.Parse(uri.c_str())) << uri;
        EXPECT_EQ(parser.GetKind(), CEmbObjURLParser::Flat);
        EXPECT_EQ(parser.GetContainerURL(), "file:///Z:" + image);
        std::vector<std::uint8_t> sliced;
        // Rebuilds the file from the URI alone by joining the slices in order. The result must
        // equal what the extents gave, since a host may use either way to the data.
        for (std::size_t k = 0; k < parser.GetSliceCount(); ++k)
            sliced.insert(sliced.end(), bytes.begin() + parser.GetSliceStart(k),
                          bytes.begin() + parser.GetSliceStart(k) + parser.GetSliceLength(k));
        EXPECT_EQ(sliced, data);
        // The clone of a UDF entry is a snapshot that carries its own URI, size and extents. It
        // has as many extents as the URI has slices.
        Ref<IFilesystemObject> snapshot = Ref<IFilesystemObject>::adopt(udf->Clone());
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(takeA(snapshot->GetURI()), uri);
        EXPECT_EQ(snapshot->GetSize(), size);
        Ref<IFilesystemObjectExtents> kept = queryAs<IFilesystemObjectExtents>(snapshot.get(), 185);
        ASSERT_TRUE(kept && kept->PrepareExtents());
        EXPECT_EQ(kept->GetExtentCount(), parser.GetSliceCount());
        EXPECT_EQ(udf->OpenChildren(), nullptr) << "a file";
    }
    EXPECT_FALSE(udf->Next());
    // A second call after the end must also return false; a cursor that started over here, as the
    // virtual root does, would fail.
    EXPECT_FALSE(udf->Next()) << "at its end until Reset";
    // Close isn't final for this cursor: Reset brings it back, and the full list follows from the
    // first entry.
    udf->Close();
    EXPECT_TRUE(udf->Reset());
    EXPECT_EQ(listNames(udf.get()), (std::vector<std::string>{"COPYING", "README"}));

    // A volume with a single file of 10 bytes: the first Next gives it and the second already
    // reports the end.
    Ref<IFilesystemCursor> single = e.open(libcdioImage("udf102.iso"), "/udf/*.*");
    ASSERT_TRUE(single);
    ASSERT_TRUE(single->Next());
    EXPECT_EQ(single->GetSize(), 10u);
    EXPECT_FALSE(single->Next());
}

// A file recorded in several extents is named by one slice per extent; its URI opened by
// the library's own dispatching creators gives the whole file, as a host reads it.
TEST(Enumerator, AFileInSeveralExtentsReadsWholeThroughItsUri)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    const std::string image = libcdioImage("multi_extent_8k.iso");
    const std::vector<std::uint8_t> bytes = readFile(image);
    Ref<IFilesystemCursor> iso = e.open(image, "/iso9660/*.*");
    ASSERT_TRUE(iso && iso->Next());
    EXPECT_EQ(takeA(iso->GetName()), "MULTI_EXTENT_FILE.");
    const std::vector<std::uint8_t> file = extentBytes(iso.get(), bytes);
    // An ASSERT, since the checks below compare the stream with this data. extentBytes gives an
    // empty vector on a bad extent, and that stops the test here.
    ASSERT_EQ(file.size(), 54305u);
    const std::string uri = takeA(iso->GetURI());
    // The text ")slice(" occurs only where one slice directly follows another, so finding it
    // proves that the URI holds at least two.
    EXPECT_NE(uri.find(")slice("), std::string::npos) << uri;

    // The creators come from the manager inside the DLL, so the URI is opened by the library
    // itself and not by the parser linked into the test.
    Ref<IMultiReadStreamCreator> creators = queryAs<IMultiReadStreamCreator>(e.manager(), iid::MultiReadStreamCreator);
    ASSERT_TRUE(creators);
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(creators->CreateReadStream(e.text(uri).get(), nullptr));
    ASSERT_TRUE(stream) << uri;
    EXPECT_EQ(stream->GetSize(), file.size());
    // The buffer is one byte longer than the file: 54306 bytes are asked for and 54305 must come.
    // A stream that ran past the end of the file would fill the extra byte and fail the
    // comparison. resize cuts the buffer to the count that Read returned.
    std::vector<std::uint8_t> read(file.size() + 1);
    read.resize(stream->Read(read.data(), static_cast<std::uint32_t>(read.size())));
    EXPECT_EQ(read, file);
}

TEST(Enumerator, UdfFoldersAndPatternsOfAGenisoimageVolume)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    const std::string image = enumFixture("enum.iso");
    REQUIRE_FILE(image);
    EXPECT_EQ(listing(e.open(image, "/udf/DOCS/*.*").get()), (std::vector<std::string>{"A.BIN 5000"}));
    // The lower-case pattern finds A.TXT but not A.TXT_1, whose name goes on after the extension.
    EXPECT_EQ(listing(e.open(image, "/udf/*.txt").get()), (std::vector<std::string>{"A.TXT 5"}));
    // genisoimage records the file "A.TXT;1" as the identifier A.TXT;1 and renames A.TXT.
    EXPECT_EQ(listing(e.open(image, "/iso9660/*.txt").get()), (std::vector<std::string>{"A.TXT 8", "A000.TXT 5"}));
    Ref<IFilesystemCursor> root = e.open(image, "/udf");
    ASSERT_TRUE(root);
    std::vector<std::string> all;
    while (root->Next()) {
        all.push_back(takeUtf8(root->GetName()));
        // Opens the folder's children in the middle of the loop. The complete list checked
        // afterwards shows that using the child cursor doesn't move the parent.
        if (all.back() == "DOCS") {
            Ref<IFilesystemCursor> docs = Ref<IFilesystemCursor>::adopt(root->OpenChildren());
            EXPECT_EQ(listing(docs.get()), (std::vector<std::string>{"A.BIN 5000"}));
        }
    }
    // The last name begins with a Greek capital omega, two bytes in UTF-8, so it has to be read
    // with takeUtf8 and not with takeA.
    EXPECT_EQ(all, (std::vector<std::string>{"A.TXT", "A.TXT_1", "DOCS", "\xCE\xA9mega"}));
}

// A folder named outside every ANSI code page: the URI its Joliet and its UDF entry give
// lists its file when opened again.
TEST(Enumerator, FolderUrisOfJolietAndUdfOpenAgain)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    const std::string image = enumFixture("enum.iso");
    REQUIRE_FILE(image);
    for (const char* system : {"/joliet", "/udf"}) {
        SCOPED_TRACE(system);
        Ref<IFilesystemCursor> root = e.open(image, std::string(system) + "/*.*");
        ASSERT_TRUE(root);
        std::string uri;
        // The loop runs through the whole root and keeps the URI of the matching entry; uri stays
        // empty if there is none, which the assertion below catches.
        while (root->Next())
            if (takeUtf8(root->GetName()) == "\xCE\xA9mega")
                uri = takeA(root->GetURI());
        ASSERT_FALSE(uri.empty());
        // Letters outside ASCII appear in the URI as their UTF-8 bytes in lower-case percent form,
        // so CE A9 becomes "%ce%a9". The URI therefore stays plain ASCII and can be read with
        // takeA.
        EXPECT_EQ(uri, EnumeratorDll::url(image, std::string(system) + "/%ce%a9mega"));
        EXPECT_EQ(listing(e.openUrl(uri + "/*.*").get()), (std::vector<std::string>{"inside.txt 7"}));
        Ref<IFilesystemObject> folder = Ref<IFilesystemObject>::adopt(e.enumerator()->GetObject(e.text(uri).get()));
        ASSERT_TRUE(folder);
        EXPECT_TRUE(folder->IsFolder());
        EXPECT_EQ(takeA(folder->GetURI()), uri);
    }
}

namespace {

// Every slot of every entry, folders opened down to a depth; true when it ran to its end.
void walk(IFilesystemCursor* cursor, int depth, int& entries)
{
    // entries is shared by the whole recursion, so 20000 bounds the complete walk and not just one
    // folder. A damaged directory that repeats its entries ends here.
    while (cursor->Next() && entries < 20000) {
        ++entries;
        // The text isn't looked at. takeA accepts null and releases the string, so an entry
        // without a name or URI neither crashes nor leaks.
        takeA(cursor->GetName());
        takeA(cursor->GetURI());
        cursor->GetSize();
        FileTimeValue t{};
        for (std::int32_t which : {0, 1, 2})
            cursor->GetTime(&t, which);
        if (Ref<IFilesystemObject> o = Ref<IFilesystemObject>::adopt(cursor->Clone()))
            takeA(o->GetURI());
        // Entries that don't offer extents, such as those of the virtual root, are passed over.
        // The limit of 100 keeps a damaged entry with a huge extent count from holding up the
        // walk.
        if (Ref<IFilesystemObjectExtents> x = queryAs<IFilesystemObjectExtents>(cursor, 185))
            if (x->PrepareExtents())
                for (std::uint64_t k = 0; k < x->GetExtentCount() && k < 100; ++k)
                    x->GetExtentOffset(k);
        // The first cursor has depth 0 and folders open while depth is below 8, so cursors reach
        // depth 8 at most. That ends the descent when a damaged folder contains itself or one of
        // its parents.
        if (cursor->IsFolder() && depth < 8)
            if (Ref<IFilesystemCursor> children = Ref<IFilesystemCursor>::adopt(cursor->OpenChildren()))
                walk(children.get(), depth + 1, entries);
    }
}

} // namespace

// The loop expects nothing about what the images contain. Some paths may give no cursor and others
// a few entries; what counts is that every call returns and the walk ends.
TEST(EnumeratorDamaged, DamagedImagesGiveNothingAndNeverFail)
{
    EnumeratorDll e;
    REQUIRE_DLL(e);
    std::vector<std::string> images = {libcdioImage("malformed.iso"), libcdioImage("bad-dir.iso"),
                                       libcdioImage("malformed2.iso")};
    // This fixture is optional, so it joins the list only if it exists. The skip for it comes
    // after the loop, so the other three images are still walked without it.
    const std::string noAnchors = enumFixture("no-anchors.iso");
    if (!noAnchors.empty())
        images.push_back(noAnchors);
    for (const std::string& image : images) {
        // Each system is also opened with a trailing slash for UDF and ISO 9660, a form that gives
        // the root directory as one entry, so the walk begins one level higher.
        for (const char* path : {"/", "/iso9660", "/joliet", "/udf", "/udf/", "/iso9660/"}) {
            SCOPED_TRACE(image + path);
            Ref<IFilesystemCursor> cursor = e.open(image, path);
            int entries = 0;
            if (cursor)
                walk(cursor.get(), 0, entries);
        }
    }
    REQUIRE_FILE(noAnchors);
    // Without anchors there is no UDF volume, and the ISO 9660 and Joliet trees stay.
    EXPECT_FALSE(e.open(noAnchors, "/udf"));
    Ref<IFilesystemCursor> root = e.open(noAnchors, "/");
    std::vector<std::string> uris;
    // root isn't asserted, so the loop tests it first. A null cursor leaves uris empty, and the
    // comparison below then fails with a clear message.
    while (root && root->Next())
        uris.push_back(takeA(root->GetURI()));
    EXPECT_EQ(uris, (std::vector<std::string>{EnumeratorDll::url(noAnchors, "/joliet"),
                                              EnumeratorDll::url(noAnchors, "/iso9660")}));
    EXPECT_EQ(listNames(e.open(noAnchors, "/iso9660").get()), (std::vector<std::string>{"COPYING.", "README."}));
    EXPECT_EQ(listNames(e.open(noAnchors, "/joliet").get()), (std::vector<std::string>{"COPYING", "README"}));
}
