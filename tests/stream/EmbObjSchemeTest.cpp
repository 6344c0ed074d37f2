// Byte ranges of other sources through the manager's dispatching creators: "embobj:" URLs
// over a file of known bytes, as byte streams and as block streams over the file's 8192-byte
// blocks, and the URLs that the scheme leaves to the others.
#include "StreamTestSupport.h"

#include "core/CManager_Impl.h"
#include "core/CMultiInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IMultiBlockReadStreamCreator.h"
#include "orbx/IMultiReadStreamCreator.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "stream/CReadStreamLocator_Impl.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace orbx;
using namespace streamtest;

namespace {

using Bytes = std::vector<unsigned char>;

// The size is deliberately no multiple of the block size: 20000 = 2 * 8192 + 3616, so the file
// spans three blocks and the last one is only partly filled.
constexpr std::size_t kFileSize = 20000;
constexpr std::uint64_t kFileBlock = 8192;

// A byte offset and a length, not an end: {2048, 4096} means bytes 2048 to 6143.
struct Range {
    std::size_t from, count;
};

// Builds the expected bytes by joining the parts in the order given, which need not be ascending
// and is not sorted here. Each part must lie within the source, because the iterator arithmetic is
// unchecked; cases for slices past the end therefore list ranges that are already cut.
Bytes ranges(const Bytes& source, std::initializer_list<Range> parts)
{
    Bytes out;
    for (const Range& r : parts)
        out.insert(out.end(), source.begin() + long(r.from), source.begin() + long(r.from + r.count));
    return out;
}

Bytes readAll(IReadStream* s)
{
    // The spare 4096 bytes let a stream deliver more than the size it reports, so a surplus shows
    // up as a longer result and not as a silent match. Everything is expected from a single Read
    // call.
    Bytes out(std::size_t(s->GetSize()) + 4096);
    out.resize(s->Read(out.data(), static_cast<std::uint32_t>(out.size())));
    return out;
}

// The count passed to Read is in blocks, while its result is used as a number of bytes when the
// buffer is cut. There is no spare room here: the buffer holds exactly the blocks the stream
// reports.
Bytes readAll(IBlockReadStream* s)
{
    Bytes out(std::size_t(s->GetBlockCount() * s->GetBlockSize()));
    out.resize(std::size_t(s->Read(out.data(), s->GetBlockCount())));
    return out;
}

// Each test gets both dispatching creators, queried from one manager, and a fresh pattern file
// with its URL. The opening helpers turn a null result into an empty Ref, so a test can check for
// refusal with a plain truth test.
class EmbObjScheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = Ref<IManager>::adopt(ORBX_GetMan());
        bytes = queryAs<IMultiReadStreamCreator>(manager.get(), iid::MultiReadStreamCreator);
        blocks = queryAs<IMultiBlockReadStreamCreator>(manager.get(), iid::MultiBlockReadStreamCreator);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use both
        // creators without checking them again.
        ASSERT_TRUE(bytes && blocks);
        file = pattern(kFileSize);
        Ref<IString> url = Ref<IString>::adopt(manager->PathToFileUrl(wstr(dir.write(L"a.iso", file)).get()));
        // Copied into a std::string because the url object is released when SetUp returns.
        fileUrl = url->GetA();
    }
    Ref<IReadStream> openBytes(const std::string& url)
    {
        return Ref<IReadStream>::adopt(bytes->CreateReadStream(str(url.c_str()).get(), nullptr));
    }
    Ref<IBlockReadStream> openBlocks(const std::string& url)
    {
        return Ref<IBlockReadStream>::adopt(blocks->CreateBlockReadStream(str(url.c_str()).get(), nullptr));
    }

    Ref<IManager> manager;
    Ref<IMultiReadStreamCreator> bytes;
    Ref<IMultiBlockReadStreamCreator> blocks;
    TempDir dir;
    Bytes file;
    std::string fileUrl;
};

TEST_F(EmbObjScheme, ByteStreamsAreTheSlicesOfTheInnerStreamInOrder)
{
    struct Case {
        const char* fragment;
        std::initializer_list<Range> expected;
    };
    // A count of -1 means up to the end: slice(100,-1) yields 20000 - 100 = 19900 bytes. A start
    // exactly at the end still has to give a stream, but an empty one, not null. The second and
    // third cases fix what the parser tolerates: any letter case, blanks or a plus sign before a
    // number, and text after the closing parenthesis.
    const Case cases[] = {
        {"#flat:slice(2048,4096)", {{2048, 4096}}},
        {"#FLAT:SLICE(2048,4096)", {{2048, 4096}}},
        {"#flat:slice( +2048, 4096)trailing text", {{2048, 4096}}},
        {"#flat:slice(0,-1)", {{0, kFileSize}}},
        {"#flat:slice(100,-1)", {{100, kFileSize - 100}}},
        {"#flat:slice(20000,-1)", {}},
        // A file in three pieces, as the file-system cursors name it.
        {"#flat:slice(100,50)slice(9000,300)SLICE(16384,1000)", {{100, 50}, {9000, 300}, {16384, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        for (const std::string scheme : {"embobj:", "EMBOBJ:"}) {
            Ref<IReadStream> s = openBytes(scheme + fileUrl + c.fragment);
            ASSERT_TRUE(s);
            const Bytes want = ranges(file, c.expected);
            // The reported size is checked apart from the content, since readAll cuts its result
            // to what was read and would not reveal a size that is too large.
            EXPECT_EQ(s->GetSize(), want.size());
            EXPECT_EQ(readAll(s.get()), want);
        }
    }

    // From a locator: its full name is the URL.
    const std::string url = "embobj:" + fileUrl + "#flat:slice(2048,4096)";
    Ref<IReadStreamLocator> locator = Ref<IReadStreamLocator>::adopt(
        manager->CreateReadStreamLocator(str(url.c_str()).get(), nullptr, kLocatorKeepName, nullptr, nullptr));
    ASSERT_TRUE(locator);
    Ref<IReadStream> s = Ref<IReadStream>::adopt(bytes->CreateReadStreamFromLocator(locator.get(), nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(readAll(s.get()), ranges(file, {{2048, 4096}}));
}

TEST_F(EmbObjScheme, BlockStreamsAreWholeBlockWindowsOrTheBytesCutIntoBlocks)
{
    struct Case {
        const char* what;
        const char* fragment;
        std::uint64_t blockCount;
        std::initializer_list<Range> expected;  // the bytes read, zero-filled blocks aside
    };
    // Counts are rounded up to whole blocks: slice(100,-1) has 19900 bytes and needs 3. With an
    // aligned start the stream is a window on whole file blocks, so slice(8192,10000) touches
    // blocks 1 and 2 and reads 11808 bytes, to the file's end, not 10000. In the last case 100 +
    // 8192 = 8292 bytes are packed together and take 2 blocks.
    const Case cases[] = {
        {"an unaligned start: the byte slice in blocks", "#flat:slice(2048,4096)", 1, {{2048, 4096}}},
        {"an aligned start: blocks 1 and 2, the second up to the file's end", "#flat:slice(8192,10000)", 2,
         {{8192, kFileSize - 8192}}},
        {"the inner stream whole", "#flat:slice(0,-1)", 3, {{0, kFileSize}}},
        {"from byte 100 to the end, in blocks", "#flat:slice(100,-1)", 3, {{100, kFileSize - 100}}},
        {"three aligned pieces", "#flat:slice(8192,8192)slice(0,8192)slice(16384,-1)", 3,
         {{8192, 8192}, {0, 8192}, {16384, kFileSize - 16384}}},
        // Its first piece ends inside a block: windows would put the rest of that block
        // between the two pieces.
        {"aligned starts, a short first piece", "#flat:slice(0,100)slice(8192,8192)", 2, {{0, 100}, {8192, 8192}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<IBlockReadStream> s = openBlocks("embobj:" + fileUrl + c.fragment);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetBlockSize(), kFileBlock);
        EXPECT_EQ(s->GetBlockCount(), c.blockCount);
        const Bytes want = ranges(file, c.expected);
        Bytes got = readAll(s.get());
        // Must be fatal: the comparisons below advance an iterator by want.size(), which would run
        // past the end of a shorter result.
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(Bytes(got.begin(), got.begin() + long(want.size())), want);
        // Holds both for a stream that stops at the last real byte, where both sides are empty,
        // and for one that fills its last block. slice(2048,4096) may thus be followed by up to
        // 4096 zeros.
        EXPECT_EQ(Bytes(got.begin() + long(want.size()), got.end()), Bytes(got.size() - want.size(), 0))
            << "past the pieces only the zeros of a last block";
    }
}

// Slices that run past the file stop at its end, in either form, so that the stream's size is
// what can be read; among them a fuzzed text whose first slice claims 60 MB of a 20,000-byte
// file, which made every read after the file's end deliver the last slice again.
TEST_F(EmbObjScheme, SlicesPastTheFileStopAtItsEnd)
{
    struct Case {
        const char* fragment;
        std::initializer_list<Range> expected;
        std::uint64_t blockCount;  // in the file's blocks
    };
    // Each slice is cut on its own before the pieces are joined. In the first case 20000 - 2048 =
    // 17952 bytes remain of the first slice, and the second adds 100, giving 18052 bytes or 3
    // blocks. A slice that starts past the end, such as the one at 30000, contributes nothing, yet
    // the slice after it is still delivered.
    const Case cases[] = {
        {"#flat:slice(2048,61442048)slice(8192,100)", {{2048, kFileSize - 2048}, {8192, 100}}, 3},
        {"#flat:slice(8192,61442048)", {{8192, kFileSize - 8192}}, 2},
        {"#flat:slice(19000,5000)", {{19000, 1000}}, 1},
        {"#flat:slice(30000,10)slice(0,10)", {{0, 10}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        const Bytes want = ranges(file, c.expected);
        Ref<IReadStream> s = openBytes("embobj:" + fileUrl + c.fragment);
        ASSERT_TRUE(s);
        // Fatal because readAll sizes its buffer from this value; an uncut slice would otherwise
        // ask for some 60 MB.
        ASSERT_EQ(s->GetSize(), want.size());
        EXPECT_EQ(readAll(s.get()), want);
        Ref<IBlockReadStream> b = openBlocks("embobj:" + fileUrl + c.fragment);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->GetBlockCount(), c.blockCount);
        const Bytes got = readAll(b.get());
        ASSERT_GE(got.size(), want.size());
        EXPECT_EQ(Bytes(got.begin(), got.begin() + long(want.size())), want);
    }
}

TEST_F(EmbObjScheme, OtherUrlsAreLeftToTheOtherSchemes)
{
    // Each entry breaks one rule: letters for numbers, a blank between number and comma, a number
    // too big for 64 bits, a negative start, one bad pair after a good one, another kind of
    // fragment, no fragment, a longer scheme name, and an inner URL that nobody opens. One bad
    // slice refuses the whole URL; the good ones before it are not served alone.
    const std::string urls[] = {
        "embobj:" + fileUrl + "#flat:slice(a,b)",
        "embobj:" + fileUrl + "#flat:slice(2048 ,4096)",
        "embobj:" + fileUrl + "#flat:slice(99999999999999999999,1)",
        "embobj:" + fileUrl + "#flat:slice(-2048,4096)",
        "embobj:" + fileUrl + "#flat:slice(0,10)slice(x,y)",
        "embobj:" + fileUrl + "#flat:index(3)",
        "embobj:" + fileUrl + "#fs@0:/docs/a.txt",
        "embobj:" + fileUrl,
        "embobjx:" + fileUrl + "#flat:slice(0,10)",
        "embobj:nothing:serves/this#flat:slice(0,10)",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(openBytes(url));
        EXPECT_FALSE(openBlocks(url));
    }
}

// A scheme of the test's own whose streams the test holds, so that it sees what the
// embedded-object scheme keeps of them.
class HeldStreams final : public CMultiInterface_Impl<IReadStreamCreator, IBlockReadStreamCreator> {
public:
    explicit HeldStreams(IManager* manager)
    {
        // Static, so the bytes stay valid for as long as either stream lives, whether or not it
        // copies them. The 8192 bytes serve as one byte stream and as 4 blocks of 2048.
        static const unsigned char data[4 * 2048] = {1, 2, 3};
        byteStream = Ref<IReadStream>::adopt(manager->CreateBufferReadStream(data, sizeof data, nullptr));
        blockStream = Ref<IBlockReadStream>::adopt(manager->CreateBufferBlockReadStream(data, 4, 4, 2048, nullptr));
    }
    IReadStream* CreateReadStream(IString* url, IStatusDevice*) override
    {
        // Constructing a Ref from the raw pointer adds a reference and detach hands that one to
        // the caller, so the creator's own stays untouched. Every call returns the same object,
        // which is what makes the pointer comparisons in the test meaningful. The exact match also
        // requires the inner URL to arrive without its prefix and fragment.
        return std::string(url->GetA()) == "held:x" ? Ref<IReadStream>(byteStream.get()).detach() : nullptr;
    }
    IReadStream* CreateReadStreamFromLocator(IReadStreamLocator*, IStatusDevice*) override { return nullptr; }
    IBlockReadStream* CreateBlockReadStream(IString* url, IStatusDevice*) override
    {
        return std::string(url->GetA()) == "held:x" ? Ref<IBlockReadStream>(blockStream.get()).detach() : nullptr;
    }
    IBlockReadStream* CreateBlockReadStreamFromLocator(IReadStreamLocator*, IStatusDevice*) override { return nullptr; }

    // References held on the stream besides the creator's own.
    static std::int32_t othersOn(IInterface* stream)
    {
        // AddRef returns the new count, which includes this call's reference and the creator's
        // own; hence the 2. If one outsider still held the stream, AddRef would return 3 and the
        // result would be 1.
        const std::int32_t count = stream->AddRef();
        stream->Release();
        return count - 2;
    }

    Ref<IReadStream> byteStream;
    Ref<IBlockReadStream> blockStream;

private:
    // The result loses its type, so the cast to the matching base must happen here: the two
    // interfaces are separate base subobjects, and a plain this would be the wrong address for at
    // least one of them.
    void* face(std::int32_t n) override
    {
        if (n == iid::ReadStreamCreator)
            return static_cast<IReadStreamCreator*>(this);
        if (n == iid::BlockReadStreamCreator)
            return static_cast<IBlockReadStreamCreator*>(this);
        return nullptr;
    }
};

TEST_F(EmbObjScheme, TheInnerStreamIsHandedOnWholeOrReleased)
{
    Ref<HeldStreams> held = Ref<HeldStreams>::adopt(new HeldStreams(manager.get()));
    bytes->AddReadStreamCreator(held.get());
    blocks->AddBlockReadStreamCreator(held.get());

    {
        // The enclosing scope releases both streams before the references are counted below; held
        // any longer, they would be counted as leaks.
        Ref<IReadStream> whole = openBytes("embobj:held:x#flat:slice(0,-1)");
        EXPECT_EQ(whole.get(), held->byteStream.get()) << "no view over the whole stream";
        Ref<IBlockReadStream> wholeBlocks = openBlocks("embobj:held:x#flat:slice(0,-1)");
        EXPECT_EQ(wholeBlocks.get(), held->blockStream.get());
    }
    EXPECT_FALSE(openBytes("embobj:held:x#flat:slice(a,b)"));
    EXPECT_FALSE(openBlocks("embobj:held:x#flat:slice(a,b)"));
    // Zero here covers the refused URLs as well as the whole streams handed out earlier, since all
    // of them go through the same two objects.
    EXPECT_EQ(HeldStreams::othersOn(held->byteStream.get()), 0)
        << "the inner stream opened before the pair was read is released";
    EXPECT_EQ(HeldStreams::othersOn(held->blockStream.get()), 0);

    // Undoes the registration, so that the manager's lists do not keep a creator belonging to this
    // test.
    bytes->RemoveReadStreamCreator(held.get());
    blocks->RemoveBlockReadStreamCreator(held.get());
}

TEST(EmbObjSchemeRegistration, ANewManagerListsBothSchemesAfterWhatWasThere)
{
    // A manager of its own, not the one from ORBX_GetMan, so that the lists hold just what
    // construction put there and the final count can be known. It starts with the single reference
    // given up at the end; im is another view of the same object and adds none.
    auto* manager = new CManager_Impl(nullptr, nullptr);
    IManager* im = manager;
    TempDir dir;
    Ref<IString> fileUrl = Ref<IString>::adopt(im->PathToFileUrl(wstr(dir.write(L"a.bin", 3000)).get()));
    const std::string embedded = std::string("embobj:") + fileUrl->GetA() + "#flat:slice(10,20)";

    Ref<IEnum> readers = Ref<IEnum>::adopt(static_cast<IMultiReadStreamCreator*>(manager)->EnumReadStreamCreators());
    Ref<IEnum> blockReaders =
        Ref<IEnum>::adopt(static_cast<IMultiBlockReadStreamCreator*>(manager)->EnumBlockReadStreamCreators());
    ASSERT_TRUE(readers && blockReaders);
    EXPECT_EQ(readers->GetCount(), 2);
    EXPECT_EQ(blockReaders->GetCount(), 2);
    // Next advances, so the order of these calls is the order of registration. The number passed
    // selects the interface returned, and the pointer may only be cast to that interface. Asking
    // the second entry for DiscCache therefore also identifies it.
    auto first = Ref<IReadStreamCreator>::adopt(static_cast<IReadStreamCreator*>(readers->Next(iid::ReadStreamCreator)));
    auto second = Ref<IInterface>::adopt(readers->Next(iid::DiscCache));
    ASSERT_TRUE(first);
    EXPECT_TRUE(Ref<IReadStream>::adopt(first->CreateReadStream(str(embedded.c_str()).get(), nullptr)))
        << "the embedded-object scheme first";
    EXPECT_TRUE(second) << "the disc scheme, a disc cache, second";
    auto firstBlocks = Ref<IBlockReadStreamCreator>::adopt(
        static_cast<IBlockReadStreamCreator*>(blockReaders->Next(iid::BlockReadStreamCreator)));
    auto secondBlocks = Ref<IInterface>::adopt(blockReaders->Next(iid::DiscCache));
    ASSERT_TRUE(firstBlocks);
    EXPECT_TRUE(Ref<IBlockReadStream>::adopt(firstBlocks->CreateBlockReadStream(str(embedded.c_str()).get(), nullptr)));
    // Both were requested under the same interface number, so equal pointers mean that one object
    // serves both lists.
    EXPECT_EQ(secondBlocks.get(), second.get());

    // All creators and enumerators must be dropped before the manager, so that the count Release
    // returns reflects only what the schemes themselves hold.
    first.reset();
    second.reset();
    firstBlocks.reset();
    secondBlocks.reset();
    readers.reset();
    blockReaders.reset();
    // Gives up the creation reference; after a count of 0 neither im nor manager may be used.
    EXPECT_EQ(im->Release(), 0) << "the schemes do not keep their manager alive";
}

// The Wine half of the pair with dd: the slice as a byte stream into the folder that
// ORBX_EMBOBJ_OUT names, beside its source.
TEST(EmbObjSlicePair, TheSliceOfAFileAsDdCutsIt)
{
    const char* out = std::getenv("ORBX_EMBOBJ_OUT");
    // Stops the test when the variable is not set, before the loop below reads through a null
    // pointer.
    ASSERT_NE(out, nullptr);
    // Wine maps drive Z: to the Unix root by default, so /tmp/out becomes Z:\tmp\out.
    std::string folder = "Z:";
    for (const char* p = out; *p; ++p)
        folder += *p == '/' ? '\\' : *p;
    const Bytes source = pattern(3 * kFileBlock + 1234, 99);
    const std::string path = folder + "\\source.bin";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is opened through its URL. Binary mode keeps newline bytes in the pattern from being
    // expanded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(source.data()), long(source.size()));

    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    Ref<IMultiReadStreamCreator> bytes = queryAs<IMultiReadStreamCreator>(manager.get(), iid::MultiReadStreamCreator);
    Ref<IString> url = Ref<IString>::adopt(manager->PathToFileUrl(str(path.c_str()).get()));
    // The same cut with dd is a block size of 2048, skipping 1 block and copying 2.
    const std::string embedded = std::string("embobj:") + url->GetA() + "#flat:slice(2048,4096)";
    Ref<IReadStream> s = Ref<IReadStream>::adopt(bytes->CreateReadStream(str(embedded.c_str()).get(), nullptr));
    ASSERT_TRUE(s);
    const Bytes slice = readAll(s.get());
    EXPECT_EQ(slice.size(), 4096u);
    std::ofstream(folder + "\\slice.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(slice.data()), long(slice.size()));
}

} // namespace

