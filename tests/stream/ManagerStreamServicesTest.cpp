// The manager's stream factories, its dispatching creators with their lists, and its file
// and URL services.
#include "StreamTestSupport.h"
#include "TestStreams.h"

#include "core/FilePathFunctions.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IMultiReadStreamCreator.h"
#include "orbx/IMultiWriteStreamCreator.h"
#include "orbx/IMultiBlockReadStreamCreator.h"
#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "stream/CBufferReadStream.h"
#include "orbx/IReadStreamLocator.h"
#include "orbx/IReadStreamLocatorMap.h"
#include "orbx/IWriteStream.h"
#include "orbx/IWriteStreamCreator.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

using namespace orbx;
using namespace streamtest;

namespace {

class Manager : public ::testing::Test {
protected:
    void SetUp() override { manager = Ref<IManager>::adopt(ORBX_GetMan()); }

    Ref<IString> urlOf(const std::wstring& path)
    {
        return Ref<IString>::adopt(manager->PathToFileUrl(wstr(path).get()));
    }
    Ref<IReadStream> memory(const std::vector<unsigned char>& bytes)
    {
        return Ref<IReadStream>::adopt(
            manager->CreateBufferReadStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr));
    }
    static std::vector<unsigned char> readAll(IReadStream* s)
    {
        std::vector<unsigned char> out(std::size_t(s->GetSize()) + 1);
        out.resize(s->Read(out.data(), static_cast<std::uint32_t>(out.size())));
        return out;
    }

    Ref<IManager> manager;
    TempDir dir;
};

TEST_F(Manager, CopiesGoOneAfterTheOtherIntoTheTemporaryFile)
{
    std::vector<unsigned char> ten = pattern(10), twenty = pattern(20, 500);
    Ref<IReadStream> first = Ref<IReadStream>::adopt(manager->CopyToTempFileStream(memory(ten).get(), nullptr));
    Ref<IReadStream> second = Ref<IReadStream>::adopt(manager->CopyToTempFileStream(memory(twenty).get(), nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(readAll(first.get()), ten);
    EXPECT_EQ(readAll(second.get()), twenty);
    Ref<IString> temp = Ref<IString>::adopt(manager->GetTempFileName());
    ASSERT_TRUE(temp);
    std::vector<unsigned char> whole = readFile(temp->GetW());
    ASSERT_GE(whole.size(), 30u);
    std::vector<unsigned char> tail(whole.end() - 30, whole.end());
    ten.insert(ten.end(), twenty.begin(), twenty.end());
    EXPECT_EQ(tail, ten);

    // A source that delivers less than its size announces, and an empty one.
    Ref<IReadStream> shorter = Ref<IReadStream>::adopt(new FlakyStream(pattern(5), FlakyStream::kNever, 8));
    Ref<IReadStream> copy = Ref<IReadStream>::adopt(manager->CopyToTempFileStream(shorter.get(), nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(readAll(copy.get()), pattern(5));
    Ref<IReadStream> empty = Ref<IReadStream>::adopt(manager->CopyToTempFileStream(memory({}).get(), nullptr));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetSize(), 0u);
}

// A temporary folder that has gone, or that has become a file, gives way to the system's
// temporary folder and a new temporary file there at the next copy.
TEST_F(Manager, ACopyReplacesATemporaryFolderThatIsNoLongerAFolder)
{
    Ref<IString> systemFolder = Ref<IString>::adopt(manager->GetTempPath());
    ASSERT_TRUE(systemFolder);
    Ref<IString> oldFolder = Ref<IString>::adopt(manager->GetTempFolder());
    Ref<IString> oldName = Ref<IString>::adopt(manager->GetTempFileName());
    for (bool becomesAFile : {false, true}) {
        const std::wstring folder = dir.file(becomesAFile ? L"turns-file" : L"goes");
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        manager->SetTempFolder(wstr(folder).get());
        Ref<IString> name = Ref<IString>::adopt(manager->GetTempFileName());
        ASSERT_TRUE(name);
        ASSERT_EQ(std::wstring(name->GetW()).rfind(folder, 0), 0u) << "a temporary file in the new folder";
        DeleteFileW(name->GetW());
        ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
        if (becomesAFile)
            dir.write(L"turns-file", 3);

        const std::vector<unsigned char> ten = pattern(10);
        Ref<IReadStream> copy = Ref<IReadStream>::adopt(manager->CopyToTempFileStream(memory(ten).get(), nullptr));
        ASSERT_TRUE(copy) << becomesAFile;
        EXPECT_EQ(readAll(copy.get()), ten);
        EXPECT_EQ(narrow(Ref<IString>::adopt(manager->GetTempFolder()).get()), narrow(systemFolder.get()));
        Ref<IString> now = Ref<IString>::adopt(manager->GetTempFileName());
        ASSERT_TRUE(now);
        EXPECT_EQ(std::wstring(now->GetW()).rfind(systemFolder->GetW(), 0), 0u);
        copy = nullptr;
        DeleteFileW(now->GetW());
    }
    manager->SetTempFolder(oldFolder.get());
    DeleteFileW(Ref<IString>::adopt(manager->GetTempFileName())->GetW());
    manager->SetTempFileName(oldName.get());
}

TEST_F(Manager, WriteStreamToFileAppendsOrOverwritesKeepingTheTail)
{
    std::wstring path = dir.write(L"target.bin", 50);
    Ref<IString> name = wstr(path);
    std::vector<unsigned char> four = {1, 2, 3, 4};
    EXPECT_TRUE(manager->WriteStreamToFile(memory(four).get(), name.get(), ~0ull, nullptr));
    EXPECT_TRUE(manager->WriteStreamToFile(memory(four).get(), name.get(), 0, nullptr));
    std::vector<unsigned char> want = pattern(50);
    std::copy(four.begin(), four.end(), want.begin());
    want.insert(want.end(), four.begin(), four.end());
    EXPECT_EQ(readFile(path), want);
}

// The target is written through and closed once, after the last write.
TEST_F(Manager, WriteStreamToUrlWritesTheSourceAtItsOffsetAndClosesTheTarget)
{
    std::vector<unsigned char> bytes = pattern(70000);
    for (std::uint64_t offset : {0ull, 100ull}) {
        std::wstring path = dir.file(L"url-" + std::to_wstring(offset) + L".bin");
        EXPECT_TRUE(manager->WriteStreamToUrl(memory(bytes).get(), urlOf(path).get(), offset, 5, nullptr));
        std::vector<unsigned char> got = readFile(path);
        ASSERT_EQ(got.size(), bytes.size() + offset);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), got.begin() + std::ptrdiff_t(offset)));
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the target is still open";
        CloseHandle(h);
    }
}

// A target offset so large that the source's end would wrap past 2^64 is refused before
// the target is touched: the size it would be given wraps to a small number and would cut
// the file.
TEST_F(Manager, WriteStreamToUrlRefusesAnOffsetWhoseEndWraps)
{
    std::wstring path = dir.write(L"kept.bin", 50);
    for (std::uint64_t offset : {~0ull - 9, ~0ull - 99, ~0ull})
        EXPECT_FALSE(manager->WriteStreamToUrl(memory(pattern(100)).get(), urlOf(path).get(), offset, 5, nullptr))
            << offset;
    EXPECT_EQ(readFile(path), pattern(50));
}

// A write stream of another scheme, registered by the host: it keeps what it is given and
// answers as the test sets it up.
class KeepingWriteStream final : public CInterface_Impl<IWriteStream, 33> {
public:
    bool closes = true;       // what Close answers
    bool measures = true;     // false: GetSize answers 0, as after a failed query
    std::uint64_t size = 0, position = 0;
    std::vector<unsigned char> bytes;
    int closeCalls = 0;

    bool Flush() override { return true; }
    bool Close() override
    {
        ++closeCalls;
        return closes;
    }
    bool SetSize(std::uint64_t n) override
    {
        size = n;
        bytes.resize(std::size_t(n));
        position = std::min(position, n);
        return true;
    }
    bool Skip(std::uint32_t n) override
    {
        position += n;
        return true;
    }
    bool WriteExact(const void* data, std::uint32_t length) override { return Write(data, length) == length; }
    std::uint32_t Write(const void* data, std::uint32_t length) override
    {
        if (bytes.size() < position + length)
            bytes.resize(std::size_t(position + length));
        std::memcpy(bytes.data() + position, data, length);
        position += length;
        return length;
    }
    std::uint64_t GetPosition() override { return position; }
    std::uint64_t GetSize() override { return measures ? size : 0; }
    bool HasFailed() override { return false; }
    bool IsGood() override { return true; }
    bool Rewind() override
    {
        position = 0;
        return true;
    }
};

class KeepingCreator final : public CInterface_Impl<IWriteStreamCreator, 48> {
public:
    Ref<KeepingWriteStream> stream = Ref<KeepingWriteStream>::adopt(new KeepingWriteStream);
    IWriteStream* CreateWriteStream(IString* url, std::uint32_t, IStatusDevice*) override
    {
        if (narrow(url).rfind("keep:", 0) != 0)
            return nullptr;
        stream->AddRef();
        return stream.get();
    }
    IWriteStream* CreateWriteStreamFromLocator(IReadStreamLocator*, std::uint32_t, IStatusDevice*) override
    {
        return nullptr;
    }
    bool DeleteFromLocator(IReadStreamLocator*) override { return false; }
    bool DeleteUrl(IString*) override { return false; }
};

// Through a target of another scheme: the copy is a success only when the source's bytes
// stand at the offset and the target has closed without a failure.
TEST_F(Manager, WriteStreamToUrlSucceedsOnlyWhenTheTargetHoldsTheBytesAtTheOffset)
{
    Ref<IMultiWriteStreamCreator> writers = queryAs<IMultiWriteStreamCreator>(manager.get(), 46);
    ASSERT_TRUE(writers);
    struct Case {
        bool closes, measures;
        std::uint64_t offset;
        bool ok;
    } cases[] = {
        {true, true, 0, true},
        {true, true, 100, true},
        {false, true, 0, false},   // the target fails as it closes
        {true, false, 0, true},    // nothing to skip
        {true, false, 100, false}, // the target cannot say how far it reaches
    };
    const std::vector<unsigned char> source = pattern(70000);
    for (const Case& c : cases) {
        Ref<KeepingCreator> creator = Ref<KeepingCreator>::adopt(new KeepingCreator);
        creator->stream->closes = c.closes;
        creator->stream->measures = c.measures;
        writers->AddWriteStreamCreator(creator.get());
        EXPECT_EQ(manager->WriteStreamToUrl(memory(source).get(), str("keep:x").get(), c.offset, 5, nullptr), c.ok)
            << c.closes << c.measures << " at " << c.offset;
        writers->RemoveWriteStreamCreator(creator.get());
        const std::vector<unsigned char>& got = creator->stream->bytes;
        if (c.ok) {
            ASSERT_EQ(got.size(), source.size() + c.offset);
            EXPECT_TRUE(std::equal(source.begin(), source.end(), got.begin() + std::ptrdiff_t(c.offset)));
            EXPECT_EQ(creator->stream->closeCalls, 1);
        }
    }
}

// A source that stops giving bytes short of its end without failing (here after 70,000 of
// 100,000) leaves the copy short: both copies end there as failures, never as a whole copy.
TEST_F(Manager, CopiesOfASourceThatStallsBeforeItsEndFail)
{
    const std::wstring path = dir.file(L"stalled.bin");
    const std::function<bool(IReadStream*)> copies[] = {
        [&](IReadStream* s) { return manager->WriteStreamToFile(s, wstr(path).get(), 0, nullptr); },
        [&](IReadStream* s) { return manager->WriteStreamToUrl(s, urlOf(path).get(), 0, 5, nullptr); },
    };
    for (std::size_t i = 0; i < std::size(copies); ++i) {
        auto stalls = Ref<FlakyStream>::adopt(new FlakyStream(pattern(70000), FlakyStream::kNever, 100000));
        stalls->endsAtClaim = true;
        ORBX_SetLastError(0, nullptr);
        EXPECT_FALSE(copies[i](stalls.get())) << "copy " << i;
        EXPECT_EQ(ORBX_GetLastError(), -27) << "copy " << i;
    }
}

TEST_F(Manager, DeletingAMissingFileReportsFileIoError)
{
    Ref<IMultiWriteStreamCreator> writers = queryAs<IMultiWriteStreamCreator>(manager.get(), 46);
    ASSERT_TRUE(writers);
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(writers->DeleteUrl(urlOf(dir.file(L"missing.bin")).get()));
    EXPECT_EQ(ORBX_GetLastError(), -19);
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    std::int32_t code = 0;
    EXPECT_TRUE(props && props->GetIntA("LASTERROR", &code));
    EXPECT_EQ(code, ERROR_FILE_NOT_FOUND);
    std::wstring present = dir.write(L"present.bin", 1);
    EXPECT_TRUE(writers->DeleteUrl(urlOf(present).get()));
    EXPECT_EQ(fileSize(present), ~0ull);
}

// A name outside the ANSI code page has no faithful narrow form.
TEST_F(Manager, TheTemporaryFileIsDeletedByItsWideName)
{
    std::wstring path = dir.write(L"temp-\u4e2d\u6587.tmp", 3);
    Ref<IString> old = Ref<IString>::adopt(manager->GetTempFileName());
    manager->SetTempFileName(wstr(path).get());
    EXPECT_TRUE(manager->DeleteTempFile());
    EXPECT_EQ(fileSize(path), ~0ull);
    EXPECT_FALSE(manager->DeleteTempFile());
    manager->SetTempFileName(old.get());
}

TEST_F(Manager, FileUrlsStreamsAndWriteStreams)
{
    std::wstring path = dir.write(L"a b.bin", 100000);
    Ref<IString> url = urlOf(path);
    EXPECT_NE(narrow(url.get()).find("a%20b.bin"), std::string::npos);
    Ref<IString> back = Ref<IString>::adopt(manager->FileUriToPathString(url.get()));
    EXPECT_EQ(narrow(back.get()), narrow(wstr(path).get()));

    Ref<IMultiReadStreamCreator> readers = queryAs<IMultiReadStreamCreator>(manager.get(), 45);
    Ref<IReadStream> s = Ref<IReadStream>::adopt(readers->CreateReadStream(url.get(), nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(readAll(s.get()), pattern(100000));

    Ref<IReadStream> section = Ref<IReadStream>::adopt(manager->CreateFileReadStream(wstr(path).get(), 99990, 0, nullptr));
    EXPECT_EQ(readAll(section.get()), pattern(10, 99990));

    // A missing file still gets its stream; it fails when read.
    Ref<IReadStream> missing = Ref<IReadStream>::adopt(readers->CreateReadStream(urlOf(dir.file(L"none")).get(), nullptr));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->HasFailed());

    Ref<IReadStreamLocatorMap> map = Ref<IReadStreamLocatorMap>::adopt(ORBX_GetGlobalLocMap());
    ASSERT_TRUE(map);
    Ref<IReadStreamLocator> locator = Ref<IReadStreamLocator>::adopt(map->GetLocator(url.get()));
    Ref<IReadStream> byLocator = Ref<IReadStream>::adopt(manager->CreateReadStreamFromLocator(locator.get(), nullptr));
    ASSERT_TRUE(byLocator);
    EXPECT_EQ(byLocator->GetSize(), 100000u);
    EXPECT_EQ(readAll(byLocator.get()), pattern(100000));
    Ref<IReadStreamLocator> gone = Ref<IReadStreamLocator>::adopt(map->GetLocator(urlOf(dir.file(L"none")).get()));
    Ref<IReadStream> missingByLocator = Ref<IReadStream>::adopt(manager->CreateReadStreamFromLocator(gone.get(), nullptr));
    ASSERT_TRUE(missingByLocator);
    EXPECT_EQ(missingByLocator->GetSize(), 0u);
    EXPECT_TRUE(missingByLocator->HasFailed());
    Ref<IMultiBlockReadStreamCreator> blocks = queryAs<IMultiBlockReadStreamCreator>(manager.get(), 152);
    EXPECT_EQ(blocks->CreateBlockReadStreamFromLocator(locator.get(), nullptr), nullptr);

    Ref<IMultiWriteStreamCreator> writers = queryAs<IMultiWriteStreamCreator>(manager.get(), 46);
    Ref<IWriteStream> w = Ref<IWriteStream>::adopt(writers->CreateWriteStream(urlOf(dir.file(L"w.bin")).get(), 1, nullptr));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->WriteExact("abc", 3));
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(fileSize(dir.file(L"w.bin")), 3u);
}

TEST_F(Manager, EscapingAndUnescapingText)
{
    EXPECT_EQ(narrow(Ref<IString>::adopt(manager->EscapeUrl(str("a b").get())).get()), "a%20b");
    EXPECT_EQ(narrow(Ref<IString>::adopt(manager->UnescapeUrl(str("a%20b").get())).get()), "a b");
    // A decoded 0 byte ends the text: the string is two characters long, not three.
    Ref<IString> cut = Ref<IString>::adopt(manager->UnescapeUrl(str("%41%4a%zz").get()));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetLength(), 2u);
    EXPECT_EQ(narrow(cut.get()), "AJ");
    EXPECT_EQ(narrow(Ref<IString>::adopt(manager->EscapeUrl(str("\xc3\xa9").get())).get()), "%c3%a9");
    EXPECT_EQ(narrow(Ref<IString>::adopt(manager->PathToFileUrl(str("\\\\host\\share\\a").get())).get()),
              "file://host/share/a");
    EXPECT_EQ(narrow(Ref<IString>::adopt(manager->PathToFileUrl(str("file:///x y").get())).get()), "file:///x%20y");
}

// A creator that answers every URL with a stream of one byte, and counts its calls.
class OneByteCreator final : public CInterface_Impl<IReadStreamCreator, 47> {
public:
    int calls = 0;
    IReadStream* CreateReadStream(IString*, IStatusDevice*) override
    {
        ++calls;
        static const unsigned char kByte = 7;
        return new CBufferReadStream(nullptr, &kByte, 1, nullptr);
    }
    IReadStream* CreateReadStreamFromLocator(IReadStreamLocator*, IStatusDevice*) override { return nullptr; }
};

TEST_F(Manager, RegisteredCreatorsAreAskedInOrderAndRemovedOnceEach)
{
    Ref<IMultiReadStreamCreator> readers = queryAs<IMultiReadStreamCreator>(manager.get(), 45);
    Ref<IEnum> before = Ref<IEnum>::adopt(readers->EnumReadStreamCreators());
    std::int32_t builtIn = before->GetCount();
    Ref<OneByteCreator> a = Ref<OneByteCreator>::adopt(new OneByteCreator);
    Ref<OneByteCreator> b = Ref<OneByteCreator>::adopt(new OneByteCreator);
    readers->AddReadStreamCreator(a.get());
    readers->AddReadStreamCreator(b.get());
    readers->AddReadStreamCreator(a.get());
    Ref<IReadStream> s = Ref<IReadStream>::adopt(readers->CreateReadStream(str("other:thing").get(), nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetSize(), 1u);
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 0);
    readers->RemoveReadStreamCreator(a.get());
    Ref<IReadStream> t = Ref<IReadStream>::adopt(readers->CreateReadStream(str("other:thing").get(), nullptr));
    EXPECT_EQ(b->calls, 1);
    Ref<IEnum> after = Ref<IEnum>::adopt(readers->EnumReadStreamCreators());
    EXPECT_EQ(after->GetCount(), builtIn + 2);
    readers->RemoveReadStreamCreator(a.get());
    readers->RemoveReadStreamCreator(b.get());
    Ref<IEnum> none = Ref<IEnum>::adopt(readers->EnumReadStreamCreators());
    EXPECT_EQ(none->GetCount(), builtIn);
}

TEST_F(Manager, RegistrySubkeysOfMissingAndEmptyKeys)
{
    std::vector<char*> names;
    EXPECT_EQ(manager->EnumRegistrySubkeys(HKEY_CURRENT_USER, "Software\\orbx-test-no-such-key", &names),
              ERROR_FILE_NOT_FOUND);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\orbx-test-subkeys\\one", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(manager->EnumRegistrySubkeys(HKEY_CURRENT_USER, "Software\\orbx-test-subkeys\\one", &names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(manager->EnumRegistrySubkeys(HKEY_CURRENT_USER, "Software\\orbx-test-subkeys", &names), 0);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_STREQ(names[0], "one");
    for (char* n : names)
        std::free(n);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\orbx-test-subkeys\\one");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\orbx-test-subkeys");
}

TEST_F(Manager, AutorunIsSavedOnceAndRestored)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        GTEST_SKIP() << "the machine key cannot be written here";
    DWORD one = 1;
    RegSetValueExA(key, "Autorun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    auto value = [&] {
        DWORD v = 99, size = sizeof(v);
        RegQueryValueExA(key, "Autorun", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
        return v;
    };
    EXPECT_TRUE(manager->RestoreAutorun());
    EXPECT_TRUE(manager->DisableAutorun());
    EXPECT_EQ(value(), 0u);
    EXPECT_TRUE(manager->DisableAutorun());
    EXPECT_TRUE(manager->RestoreAutorun());
    EXPECT_EQ(value(), 1u);
    RegCloseKey(key);
}

// The switch saves and writes back a 32-bit number: a value of another type or size is not
// one, and is left as it stands rather than replaced by a number made of its bytes.
TEST_F(Manager, AutorunOfAnotherTypeIsLeftAlone)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        GTEST_SKIP() << "the machine key cannot be written here";
    struct Case {
        DWORD type;
        std::vector<BYTE> bytes;
    } cases[] = {
        {REG_SZ, {'1', 0}},
        {REG_BINARY, {1}},
        {REG_BINARY, {1, 0, 0, 0, 0, 0, 0, 0}},
        {REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueExA(key, "Autorun", 0, c.type, c.bytes.data(), DWORD(c.bytes.size())), ERROR_SUCCESS);
        EXPECT_FALSE(manager->DisableAutorun()) << c.type << " of " << c.bytes.size();
        EXPECT_TRUE(manager->RestoreAutorun());
        DWORD type = 0, size = 16;
        std::vector<BYTE> now(16);
        ASSERT_EQ(RegQueryValueExA(key, "Autorun", nullptr, &type, now.data(), &size), ERROR_SUCCESS);
        now.resize(size);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(now, c.bytes) << c.type << " of " << c.bytes.size();
    }
    RegDeleteValueA(key, "Autorun");
    EXPECT_FALSE(manager->DisableAutorun()) << "no value";
    EXPECT_EQ(RegQueryValueExA(key, "Autorun", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(MaximumFileSize, AVolumeThatCannotBeFoundAllowsFourGigabytes)
{
    EXPECT_EQ(ORBX_GetMaximumFileSize(str("Q:\\no\\such\\volume").get()), 4294967295ull);
}

} // namespace

namespace {

// A key that opens but cannot be described must not pass for a key without subkeys. The
// performance-data key is such a key where the system cannot describe it.
TEST(RegistrySubkeys, AKeyThatCannotBeDescribedGivesTheQuerysError)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_PERFORMANCE_DATA, "", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0, longest = 0;
    LONG queried = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (queried == ERROR_SUCCESS)
        GTEST_SKIP() << "this system describes the performance-data key";
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    std::vector<char*> names;
    EXPECT_EQ(manager->EnumRegistrySubkeys(HKEY_PERFORMANCE_DATA, "", &names), queried);
    EXPECT_TRUE(names.empty());
}

} // namespace
