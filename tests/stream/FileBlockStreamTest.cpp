// A local file as 8192-byte blocks: counts, reads to the end, skips, a missing file with
// its message, the file's size taken again at each open, what a pass over a file costs in
// system calls, and the notice of a slow read.
#include "ImportPatch.h"
#include "StreamTestSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "core/OptionalWin32Entry.h"
#include "orbx/OrbxExports.h"
#include "stream/CFileBlockStream.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace orbx;
using namespace streamtest;

namespace {

Ref<IBlockReadStream> blockStreamOf(const std::wstring& path)
{
    Ref<IString> name = wstr(path);
    return Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, name.get()));
}

TEST(FileBlockStream, TenThousandBytesAreTwoBlocksReadToTheEnd)
{
    TempDir dir;
    std::wstring path = dir.write(L"f.bin", 10000);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    EXPECT_EQ(s->GetBlockSize(), 8192u);
    EXPECT_EQ(s->GetBlockCount(), 2u);
    EXPECT_EQ(s->GetSizeInBytes(), 10000u);
    AlignedBuffer buffer(2 * 8192);
    ASSERT_EQ(s->Read(buffer.data(), 2), 10000u);
    EXPECT_EQ(std::memcmp(buffer.data(), readFile(path).data(), 10000), 0);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_EQ(s->GetPosition(), 2u);
    EXPECT_EQ(s->GetPositionInBytes(), 10000u);
    EXPECT_FALSE(s->HasFailed());
    // The file is closed at the end: another writer may take it.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

TEST(FileBlockStream, ReadingMoreBlocksThanTheFileHasThenNothing)
{
    TempDir dir;
    std::wstring path = dir.write(L"three.bin", 3 * 8192);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    AlignedBuffer buffer(5 * 8192);
    EXPECT_EQ(s->Read(buffer.data(), 5), 3u * 8192);
    EXPECT_EQ(s->Read(buffer.data(), 5), 0u);
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->Read(buffer.data(), 1), 8192u);
    EXPECT_EQ(s->Read(buffer.data(), 1), 8192u);
    EXPECT_EQ(std::memcmp(buffer.data(), pattern(8192, 8192).data(), 8192), 0);
}

TEST(FileBlockStream, SkipsWithinAndPastTheBlockCount)
{
    TempDir dir;
    std::wstring path = dir.write(L"f.bin", 10000);
    struct Case {
        std::uint64_t blocks;
        bool ok;
        std::uint64_t positionInBytes;
    } cases[] = {{0, true, 0}, {1, true, 8192}, {2, true, 10000}, {3, false, 0}};
    for (const Case& c : cases) {
        Ref<IBlockReadStream> s = blockStreamOf(path);
        ORBX_SetLastError(0, nullptr);
        EXPECT_EQ(s->Skip(c.blocks), c.ok) << c.blocks;
        EXPECT_EQ(s->GetPositionInBytes(), c.positionInBytes) << c.blocks;
        EXPECT_EQ(ORBX_GetLastError(), c.ok ? 0 : -21) << c.blocks;
        EXPECT_FALSE(s->HasFailed());
    }
}

TEST(FileBlockStream, MissingFileFailsWithFileIoErrorAndWindowsCode)
{
    TempDir dir;
    ORBX_SetLastError(0, nullptr);
    Ref<IBlockReadStream> s = blockStreamOf(dir.file(L"missing.bin"));
    EXPECT_EQ(ORBX_GetLastError(), -19);
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    ASSERT_TRUE(props);
    std::int32_t lastError = 0;
    EXPECT_TRUE(props->GetIntA("LASTERROR", &lastError));
    EXPECT_EQ(lastError, 2);
    EXPECT_TRUE(props->Has("%_FILENAME%"));
    EXPECT_TRUE(s->HasFailed());
    EXPECT_TRUE(s->IsEOF());
    AlignedBuffer buffer(8192);
    EXPECT_EQ(s->Read(buffer.data(), 1), 0u);
    EXPECT_FALSE(s->IsReadable());
    EXPECT_TRUE(s->Rewind());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_FALSE(s->IsReadable());
    EXPECT_TRUE(s->HasFailed());

    // The message as XML, for the Linux-side xmllint check.
    IString* xml = ORBX_GetXMLFromMessageID(-19, props.get());
    ASSERT_NE(xml, nullptr);
    if (const char* out = std::getenv("ORBX_STREAM_XML_OUT")) {
        std::ofstream(out, std::ios::binary) << xml->GetA();
    }
    EXPECT_NE(std::strstr(xml->GetA(), "missing.bin"), nullptr) << xml->GetA();
    xml->Release();
}

TEST(FileBlockStream, SizeIsTakenAgainWhenTheFileIsReopened)
{
    TempDir dir;
    std::wstring path = dir.write(L"grow.bin", 100);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    EXPECT_EQ(s->GetSizeInBytes(), 100u);
    dir.write(L"grow.bin", 9000);
    AlignedBuffer buffer(2 * 8192);
    EXPECT_EQ(s->Read(buffer.data(), 2), 9000u);
    EXPECT_EQ(s->GetBlockCount(), 2u);
    dir.write(L"grow.bin", 10);
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->Read(buffer.data(), 2), 10u);
}

// A file that shrank below the position while the stream had it closed leaves the stream
// past its new size: it is at its end there, so a loop that reads until the end stops.
TEST(FileBlockStream, AFileThatShrankBelowThePositionIsAtItsEnd)
{
    TempDir dir;
    std::wstring path = dir.write(L"shrink.bin", 20000);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    AlignedBuffer buffer(3 * 8192);
    ASSERT_EQ(s->Read(buffer.data(), 2), 2u * 8192);
    EXPECT_TRUE(s->IsReadable());  // closes the file
    dir.write(L"shrink.bin", 1000);
    EXPECT_EQ(s->Read(buffer.data(), 1), 0u);
    EXPECT_EQ(s->GetSizeInBytes(), 1000u);
    EXPECT_TRUE(s->IsEOF());
    EXPECT_FALSE(s->HasFailed());
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->Read(buffer.data(), 3), 1000u);
    EXPECT_TRUE(s->IsEOF());
}

TEST(FileBlockStream, IsTheLocatorOfItsFile)
{
    TempDir dir;
    std::wstring path = dir.write(L"a b.iso", 10);
    Ref<IBlockReadStream> s = blockStreamOf(path);
    Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(s.get(), 31);
    ASSERT_TRUE(locator);
    Ref<IString> full = Ref<IString>::adopt(locator->GetFullName());
    std::string uri = narrow(full.get());
    EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
    EXPECT_NE(uri.find("a%20b.iso"), std::string::npos) << uri;
    EXPECT_EQ(locator->GetParent(), nullptr);

    // A stream made from that locator reads the same file.
    Ref<IBlockReadStream> again = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, locator.get()));
    EXPECT_EQ(again->GetSizeInBytes(), 10u);
    AlignedBuffer buffer(8192);
    EXPECT_EQ(again->Read(buffer.data(), 1), 10u);
    EXPECT_EQ(std::memcmp(buffer.data(), pattern(10).data(), 10), 0);

    // Through the locator of a name outside ASCII, which its URI holds escaped UTF-8.
    std::wstring accented = dir.write(L"d\u00e9j\u00e0 vu.iso", 20);
    Ref<IBlockReadStream> byPath = blockStreamOf(accented);
    Ref<IReadStreamLocator> accentedLocator = queryAs<IReadStreamLocator>(byPath.get(), 31);
    ASSERT_TRUE(accentedLocator);
    Ref<IBlockReadStream> byLocator =
        Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, accentedLocator.get()));
    EXPECT_EQ(byLocator->GetSizeInBytes(), 20u);
    EXPECT_EQ(byLocator->Read(buffer.data(), 1), 20u);
    EXPECT_EQ(std::memcmp(buffer.data(), pattern(20).data(), 20), 0);

    // A locator of a file that is gone fails the open with the file's name and the system's code.
    Ref<IBlockReadStream> gone = blockStreamOf(dir.file(L"gone.iso"));
    Ref<IReadStreamLocator> goneLocator = queryAs<IReadStreamLocator>(gone.get(), 31);
    ORBX_SetLastError(0, nullptr);
    Ref<IBlockReadStream> missing = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, goneLocator.get()));
    EXPECT_TRUE(missing->HasFailed());
    EXPECT_EQ(ORBX_GetLastError(), -19);
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    ASSERT_TRUE(props);
    std::int32_t lastError = 0;
    EXPECT_TRUE(props->GetIntA("LASTERROR", &lastError));
    EXPECT_EQ(lastError, 2);
    IString* xml = ORBX_GetXMLFromMessageID(-19, props.get());
    ASSERT_NE(xml, nullptr);
    EXPECT_NE(std::strstr(xml->GetA(), "gone.iso"), nullptr) << xml->GetA();
    xml->Release();
}

// The calls that reach the system while the stand-ins are in: an image save opens a stream
// for every file, so these are what each file costs beside its bytes.
struct SystemCalls {
    static inline int opens = 0, reads = 0, events = 0, waits = 0, pointerMoves = 0;
    static inline const void* slowInto = nullptr;
    static inline bool slowPending = false;
};

HANDLE WINAPI countedCreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
BOOL WINAPI countedReadFile(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
HANDLE WINAPI countedCreateEventW(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR);
BOOL WINAPI countedGetOverlappedResult(HANDLE, LPOVERLAPPED, LPDWORD, BOOL);
BOOL WINAPI countedSetFilePointerEx(HANDLE, LARGE_INTEGER, PLARGE_INTEGER, DWORD);

// The file functions the library calls, counted (the program's imports, and the entries the
// library looks up by name), and for reads into SystemCalls::slowInto
// slow: such a read ends 4 seconds after its issue, as on a disk that takes its time. A caller
// that hands an event to wait on gets the read pending and waits that long for its result; any
// other caller's read blocks that long.
class CountedFileCalls {
public:
    CountedFileCalls()
        : entry_(OptionalWin32Entry::instance()), createFile_(entry_.createFile),
          setFilePointer_(entry_.setFilePointerEx)
    {
        entry_.createFile = &countedCreateFileW;
        entry_.setFilePointerEx = &countedSetFilePointerEx;
        SystemCalls::opens = SystemCalls::reads = SystemCalls::events = SystemCalls::waits = 0;
        SystemCalls::pointerMoves = 0;
        SystemCalls::slowPending = false;
        instance_ = this;
    }
    ~CountedFileCalls()
    {
        entry_.createFile = createFile_;
        entry_.setFilePointerEx = setFilePointer_;
        instance_ = nullptr;
        SystemCalls::slowInto = nullptr;
    }
    bool patched() const { return createFile_ && read_.patched(); }

    static CountedFileCalls* instance_;
    OptionalWin32Entry& entry_;
    const decltype(OptionalWin32Entry::createFile) createFile_;
    const decltype(OptionalWin32Entry::setFilePointerEx) setFilePointer_;
    ImportPatch read_{"ReadFile", reinterpret_cast<const void*>(&countedReadFile)};
    ImportPatch event_{"CreateEventW", reinterpret_cast<const void*>(&countedCreateEventW)};
    ImportPatch wait_{"GetOverlappedResult", reinterpret_cast<const void*>(&countedGetOverlappedResult)};
};
CountedFileCalls* CountedFileCalls::instance_ = nullptr;

constexpr DWORD kSlowMilliseconds = 4000;

HANDLE WINAPI countedCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                 DWORD disposition, DWORD flags, HANDLE model)
{
    ++SystemCalls::opens;
    return CountedFileCalls::instance_->createFile_(name, access, share, security, disposition, flags, model);
}

BOOL WINAPI countedReadFile(HANDLE file, LPVOID buffer, DWORD length, LPDWORD got, LPOVERLAPPED at)
{
    ++SystemCalls::reads;
    const bool slow = buffer == SystemCalls::slowInto;
    if (slow && !(at && at->hEvent))
        Sleep(kSlowMilliseconds);
    BOOL ok = CountedFileCalls::instance_->read_.original<decltype(&ReadFile)>()(file, buffer, length, got, at);
    if (slow && at && at->hEvent && (ok || GetLastError() == ERROR_IO_PENDING)) {
        SystemCalls::slowPending = true;
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    return ok;
}

HANDLE WINAPI countedCreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manual, BOOL initial, LPCWSTR name)
{
    ++SystemCalls::events;
    return CountedFileCalls::instance_->event_.original<decltype(&CreateEventW)>()(security, manual, initial, name);
}

BOOL WINAPI countedGetOverlappedResult(HANDLE file, LPOVERLAPPED at, LPDWORD got, BOOL wait)
{
    ++SystemCalls::waits;
    if (std::exchange(SystemCalls::slowPending, false))
        Sleep(kSlowMilliseconds);
    return CountedFileCalls::instance_->wait_.original<decltype(&GetOverlappedResult)>()(file, at, got, wait);
}

BOOL WINAPI countedSetFilePointerEx(HANDLE file, LARGE_INTEGER to, PLARGE_INTEGER now, DWORD from)
{
    ++SystemCalls::pointerMoves;
    return CountedFileCalls::instance_->setFilePointer_(file, to, now, from);
}

// A file read through the manager's byte stream as an image's volume reads it: its first
// sectors through the stream's buffer, the rest straight into memory at any address. Each
// pass opens the file once and asks for each piece with one read, with no event and no
// moves of the file pointer; a file that fits the buffer is one open and one read.
TEST(FileBlockStream, APassOverAFileOpensItOnceAndReadsEachPieceOnce)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::size_t size;
        std::uint32_t first;  // bytes of the first read; the second takes the rest
        std::size_t memoryOffset;
        int reads;
    } cases[] = {
        {"a small file in one piece", 3000, 3000, 16, 1},
        {"a small file in two pieces", 5000, 2048, 16, 1},
        {"a buffer's worth, then the rest into unaligned memory", 300000, 2048, 16, 3},
        {"a buffer's worth, then the rest into aligned memory", 300000, 2048, 0, 3},
    };
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    for (const Case& c : cases) {
        std::wstring path = dir.write(L"piece.bin", c.size);
        // Room for the rounding up to 8 KiB and for the offset behind it.
        std::vector<unsigned char> memory(c.size + 8192 + c.memoryOffset);
        auto* out = reinterpret_cast<unsigned char*>(
            (reinterpret_cast<std::uintptr_t>(memory.data()) + 8191) / 8192 * 8192 + c.memoryOffset);
        for (int pass = 0; pass < 2; ++pass) {
            Ref<IReadStream> file =
                Ref<IReadStream>::adopt(manager->CreateFileReadStream(wstr(path).get(), 0, 0, nullptr));
            ASSERT_TRUE(file);
            CountedFileCalls calls;
            ASSERT_TRUE(calls.patched());
            ASSERT_EQ(file->Read(out, c.first), c.first) << c.what;
            ASSERT_EQ(file->Read(out + c.first, std::uint32_t(c.size - c.first)), c.size - c.first) << c.what;
            EXPECT_TRUE(file->IsEOF()) << c.what;
            EXPECT_EQ(std::vector<unsigned char>(out, out + c.size), pattern(c.size)) << c.what;
            EXPECT_EQ(SystemCalls::opens, 1) << c.what << ", pass " << pass;
            EXPECT_EQ(SystemCalls::reads, c.reads) << c.what << ", pass " << pass;
            EXPECT_EQ(SystemCalls::events, 0) << c.what;
            EXPECT_EQ(SystemCalls::pointerMoves, 0) << c.what;
            if (pass == 0)
                EXPECT_TRUE(file->Rewind());
        }
    }
}

// What the slow-read notices (44) said.
class SlowReadNotices final : public CInterface_Impl<IStatusDevice, 19> {
public:
    struct Notice {
        std::int32_t seconds = 0, length = 0;
        std::string file;
    };
    std::vector<Notice> notices;

    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, IProperties* parameters) override
    {
        if (id != 44 || !parameters)
            return;
        Notice n;
        parameters->GetIntA("SECONDS", &n.seconds);
        parameters->GetIntA("LENGTH", &n.length);
        IInterface* file = nullptr;
        if (parameters->GetInterfaceA("FILENAME", &file) && file) {
            n.file = narrow(static_cast<IString*>(file));
            file->Release();
        }
        notices.push_back(n);
    }
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}
};

// A read that takes more than 3 seconds from its issue to its end is noticed (44) with the
// file, the seconds and the request's length, and delivers its bytes all the same; a quick
// read of the same file is not noticed.
TEST(FileBlockStream, AReadSlowToEndIsNoticedWithItsWholeTime)
{
    TempDir dir;
    std::wstring path = dir.write(L"slow.bin", 10000);
    Ref<SlowReadNotices> status = Ref<SlowReadNotices>::adopt(new SlowReadNotices);
    Ref<IBlockReadStream> s = Ref<IBlockReadStream>::adopt(new CFileBlockStream(status.get(), wstr(path).get()));
    AlignedBuffer buffer(2 * 8192);
    ASSERT_EQ(s->Read(buffer.data(), 2), 10000u);
    EXPECT_TRUE(status->notices.empty());

    ASSERT_TRUE(s->Rewind());
    CountedFileCalls calls;
    ASSERT_TRUE(calls.patched());
    SystemCalls::slowInto = buffer.data();
    std::memset(buffer.data(), 0, 10000);
    ASSERT_EQ(s->Read(buffer.data(), 2), 10000u);
    EXPECT_EQ(std::memcmp(buffer.data(), pattern(10000).data(), 10000), 0);
    EXPECT_FALSE(s->HasFailed());
    ASSERT_EQ(status->notices.size(), 1u);
    EXPECT_GE(status->notices[0].seconds, 4);
    EXPECT_LE(status->notices[0].seconds, 6);
    EXPECT_EQ(status->notices[0].length, 10000);
    EXPECT_NE(status->notices[0].file.find("slow.bin"), std::string::npos) << status->notices[0].file;
}

} // namespace
