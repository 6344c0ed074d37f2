// The UDF cursor over volumes patched in memory: a file's data split into adjacent and into
// separate extents, and a directory whose entry claims more data than its extents hold.
#include "DescriptorPatching.h"
#include "EnumeratorSupport.h"
#include "FsTestSupport.h"

#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "stream/CEmbObjURLParser.h"
#include "fs/CUDFFilesystemCursor.h"
#include "fs/UdfVolumeContext.h"
#include "fs/udf/CLayout.h"
#include "fs/udf/CNodeIterator.h"
#include "fs/udf/DescriptorTag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace orbx;
using fstest::le32;
using fstest::refreshTag;
using fstest::setLe32;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Lets unique_ptr give up the context through Release instead of delete.
struct ContextRelease {
    void operator()(UdfVolumeContext* c) const { c->Release(); }
};
using ContextPtr = std::unique_ptr<UdfVolumeContext, ContextRelease>;

// A volume over the bytes (which must outlive it) and a cursor over one of its directories.
struct Volume {
    explicit Volume(const Bytes& bytes) : stream(fstest::memoryStream(bytes)), context(new UdfVolumeContext(stream.get()))
    {
        context->Open(0);
    }
    Ref<IFilesystemCursor> cursor(const std::wstring& directory, const char* pattern = "*.*")
    {
        // The iterator comes as a raw pointer that the caller has to look after: entrySector puts
        // it in a unique_ptr, while here it is passed on to the cursor. A directory that is not
        // found gives null, and so a null cursor.
        fs::udf::CNodeIterator* found = context->FindDirectory(directory);
        if (!found)
            return nullptr;
        Ref<IReadStreamLocatorMap> locators = Ref<IReadStreamLocatorMap>::adopt(fstest::manager()->CreateReadStreamLocatorMap());
        // The last string is the stem of the URIs the cursor answers; the extents of a file are
        // appended to it as "(offset,length)".
        return Ref<IFilesystemCursor>::adopt(new CUDFFilesystemCursor(
            fstest::manager(), context.get(), locators.get(), found, fstest::str("embobj:x#fs@0:/udf").get(),
            fstest::str(pattern).get(), fstest::str("embobj:x#flat:slice").get()));
    }
    // The medium sector of the file entry of the directory's entry with the name.
    std::uint64_t entrySector(const std::wstring& directory, const std::wstring& name)
    {
        std::unique_ptr<fs::udf::CNodeIterator> it(context->FindDirectory(directory));
        it->Load();
        // Stops at the name or at the end. The location found is relative to its partition, so the
        // partition's start is added to get a sector of the medium; times 2048, that is the
        // entry's place in the bytes.
        while (it->HasCurrent() && it->GetName() != name)
            it->MoveNext();
        EXPECT_TRUE(it->HasCurrent());
        return context->Reader().GetLayout()->GetPartitionStart(it->GetPartitionIndex()) + it->GetLocation();
    }

    // The order matters: members are initialised as declared, and the context is built from the
    // stream. They are destroyed in reverse, so the context is released while the stream is still
    // held.
    Ref<IReadStream> stream;
    ContextPtr context;
};

// ECMA-167 4/14.9 File Entry: its one short or long allocation descriptor becomes two, the
// first of one block, the second gap blocks after the first's end.
void splitFirstExtent(std::uint8_t* fe, std::uint32_t gap)
{
    const std::uint32_t eaLength = le32(fe + 168);
    const std::uint32_t adLength = le32(fe + 172);
    // The low three bits of the flags give the descriptor form: 0 is the short one of 8 bytes, and
    // anything else is taken as the long one of 16. The check below rejects an entry whose
    // descriptor area is not exactly one of that size.
    const std::size_t adSize = (fe[34] & 7) == 0 ? 8 : 16;
    ASSERT_EQ(adLength, adSize) << "one descriptor";
    std::uint8_t* ad = fe + 176 + eaLength;
    // The top two bits of the length field hold the extent's type, so they are masked off.
    const std::uint32_t length = le32(ad) & 0x3FFFFFFF, position = le32(ad + 4);
    // The first extent takes one full block, so there must be more than that for the second not to
    // be empty.
    ASSERT_GT(length, 2048u);
    // Copying the whole descriptor first keeps the partition reference of a long one. After that
    // only lengths and the second position need to be written.
    std::memcpy(ad + adSize, ad, adSize);
    setLe32(ad, 2048);
    setLe32(ad + adSize, length - 2048);
    // The first extent now fills one block, so a gap of 0 continues right after it, and a gap of 3
    // starts four blocks after the original position.
    setLe32(ad + adSize + 4, position + 1 + gap);
    setLe32(fe + 172, std::uint32_t(2 * adSize));
    // The checksummed part starts after the 16-byte tag and grows with the added descriptor: with
    // no extended attributes and short descriptors it is 176 + 16 - 16 = 176 bytes. The tag is
    // refreshed last, when every patched byte is in place.
    const std::uint32_t crcLength = 176 + eaLength + 2 * std::uint32_t(adSize) - 16;
    fe[10] = std::uint8_t(crcLength);
    fe[11] = std::uint8_t(crcLength >> 8);
    refreshTag(fe);
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> extentsOf(IFilesystemCursor* cursor)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    Ref<IFilesystemObjectExtents> x = queryAs<IFilesystemObjectExtents>(cursor, 185);
    // A cursor without the interface and one that fails to prepare both give an empty list, which
    // no expected list here equals.
    if (x && x->PrepareExtents())
        for (std::uint64_t k = 0; k < x->GetExtentCount(); ++k)
            out.push_back({x->GetExtentOffset(k), x->GetExtentLength(k)});
    return out;
}

} // namespace

TEST(UdfCursor, AdjacentExtentsMakeOneRunAndSeparateOnesAChainedUri)
{
    const Bytes original = fstest::readFile(fstest::libcdioImage("test-udf1.iso"));
    std::uint64_t sector = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> whole;
    {
        // The untouched image is read first, to learn where the file entry lies and which single
        // run its data has. The expected values of the patched cases are worked out from these.
        Volume v(original);
        sector = v.entrySector(L"", L"README");
        Ref<IFilesystemCursor> c = v.cursor(L"", "README");
        ASSERT_TRUE(c && c->Next());
        whole = extentsOf(c.get());
        ASSERT_EQ(whole.size(), 1u);
        EXPECT_EQ(fstest::take(c->GetURI()),
                  "embobj:x#flat:slice(" + std::to_string(whole[0].first) + "," + std::to_string(whole[0].second) + ")");
    }
    const std::uint64_t offset = whole[0].first, length = whole[0].second;
    struct Case {
        std::uint32_t gap;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    } cases[] = {
        {0, {{offset, length}}},
        {3, {{offset, 2048}, {offset + 4 * 2048, length - 2048}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        // Each case patches its own copy. It is declared before the volume because the volume
        // reads from it and must be destroyed first.
        Bytes bytes = original;
        splitFirstExtent(bytes.data() + sector * 2048, c.gap);
        Volume v(bytes);
        Ref<IFilesystemCursor> cursor = v.cursor(L"", "README");
        ASSERT_TRUE(cursor && cursor->Next());
        // Splitting changes only where the data lies, so the size stays the same. The content is
        // not compared, as the moved extent points at blocks that hold something else.
        EXPECT_EQ(cursor->GetSize(), 3843u);
        EXPECT_EQ(extentsOf(cursor.get()), c.runs);
        std::string expected = "embobj:x#flat:slice";
        // The stem already ends in "slice", so the first run adds only its brackets and each later
        // one adds "slice(" again, giving "slice(a,b)slice(c,d)".
        for (std::size_t k = 0; k < c.runs.size(); ++k)
            expected += (k ? "slice(" : "(") + std::to_string(c.runs[k].first) + "," + std::to_string(c.runs[k].second) + ")";
        const std::string uri = fstest::take(cursor->GetURI());
        EXPECT_EQ(uri, expected);
        // The embobj: parser joins every slice of the chain.
        CEmbObjURLParser parser;
        ASSERT_TRUE(parser.Parse(uri.c_str()));
        ASSERT_EQ(parser.GetSliceCount(), c.runs.size());
        for (std::size_t k = 0; k < c.runs.size(); ++k) {
            EXPECT_EQ(std::uint64_t(parser.GetSliceStart(k)), c.runs[k].first);
            EXPECT_EQ(std::uint64_t(parser.GetSliceLength(k)), c.runs[k].second);
        }
        Ref<IFilesystemObject> snapshot = Ref<IFilesystemObject>::adopt(cursor->Clone());
        ASSERT_TRUE(snapshot);
        Ref<IFilesystemObjectExtents> kept = queryAs<IFilesystemObjectExtents>(snapshot.get(), 185);
        ASSERT_TRUE(kept);
        // PrepareExtents is not called on the clone: it has to carry the runs over from the
        // cursor.
        ASSERT_EQ(kept->GetExtentCount(), c.runs.size());
        EXPECT_EQ(kept->GetExtentOffset(c.runs.size() - 1), c.runs.back().first);
    }
}

// A directory entry whose length its extents do not hold throws inside the reader; the
// cursor answers as an empty directory and the volume's other entries stay readable.
TEST(UdfCursor, ADamagedDirectoryListsNothingAndThrowsNothing)
{
    const std::string path = fstest::enumFixture("enum.iso");
    if (path.empty())
        GTEST_SKIP() << "fixture not made (genisoimage)";
    Bytes bytes = fstest::readFile(path);
    std::uint64_t sector = 0;
    {
        Volume v(bytes);
        sector = v.entrySector(L"", L"DOCS");
    }
    std::uint8_t* fe = bytes.data() + sector * 2048;
    // Only the claimed length grows, by two blocks; the allocation descriptors stay as they are
    // and so hold too little.
    setLe32(fe + 56, le32(fe + 56) + 4096);  // the information length
    // With the tag matching again, the entry is damaged only in its length, which is the case
    // meant here.
    refreshTag(fe);
    Volume v(bytes);
    Ref<IFilesystemCursor> root = v.cursor(L"");
    ASSERT_TRUE(root);
    std::vector<std::string> names;
    while (root->Next()) {
        names.push_back(fstest::take(root->GetName()));
        if (names.back() != "DOCS")
            continue;
        Ref<IFilesystemCursor> docs = Ref<IFilesystemCursor>::adopt(root->OpenChildren());
        ASSERT_TRUE(docs);
        // Cleared first, so that a negative value afterwards can only come from the calls on this
        // directory.
        ORBX_SetLastError(0, nullptr);
        EXPECT_FALSE(docs->Next());
        EXPECT_LT(ORBX_GetLastError(), 0) << "the reader's exception, caught at the slot";
        EXPECT_TRUE(docs->IsEnd());
        EXPECT_EQ(docs->GetName(), nullptr);
        EXPECT_EQ(docs->GetSize(), 0u);
        // Reset succeeds, but reading again meets the same damage, so Next must fail a second time
        // instead of listing anything.
        EXPECT_TRUE(docs->Reset());
        EXPECT_FALSE(docs->Next());
    }
    // DOCS and the three other entries: the failure inside DOCS must not end the walk through its
    // parent.
    EXPECT_EQ(names.size(), 4u);
}
