// Disk streams over real files: sizes beyond 32 bits, reading at and past the end, skipping,
// markers, creation modes, closing, the refused open arguments and the retries on a sharing
// clash, which wait through the library's replaceable sleep.
#include "FilesTestSupport.h"

#include "tavu/CCastError.h"
#include "tavu/CEndOfStreamError.h"
#include "tavu/CError.h"
#include "tavu/CFileAccessDeniedError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CStreamClosedError.h"
#include "tavu/CStreamError.h"
#include "tavu/win32/CDiskIOStream.h"
#include "tavu/win32/CDiskInStream.h"
#include "tavu/win32/CDiskOutStream.h"
#include "tavu/win32/sleep.h"

#include <functional>
#include <vector>

using files::ScratchFolder;
using tavu::CreationMode;
using tavu::P;
using tavu::ShareMode;
using tavu::win32::CDiskIOStream;
using tavu::win32::CDiskInStream;
using tavu::win32::CDiskOutStream;
using tavu::win32::DiskAccess;

namespace {

P<CDiskIOStream> openIO(const std::wstring& path, CreationMode creation = CreationMode::OpenOrCreate,
                        ShareMode share = ShareMode::None)
{
    return P<CDiskIOStream>::adopt(
        new CDiskIOStream(*files::fileURI(path), share, creation, DiskAccess::readWrite, false));
}

P<CDiskInStream> openIn(const std::wstring& path, ShareMode share = ShareMode::Read)
{
    return P<CDiskInStream>::adopt(new CDiskInStream(*files::fileURI(path), share));
}

// Counts the pauses instead of waiting them.
std::vector<std::uint32_t> pauses;
void recordPause(std::uint32_t ms) { pauses.push_back(ms); }

class FakeSleep {
public:
    FakeSleep() { pauses.clear(); previous_ = tavu::win32::setSleepFunction(recordPause); }
    ~FakeSleep() { tavu::win32::setSleepFunction(previous_); }

private:
    tavu::win32::SleepFunction previous_;
};

TEST(DiskStream, SizeBeyondThirtyTwoBitsOfASparseFile)
{
    ScratchFolder dir;
    for (std::int64_t size : {std::int64_t{4294967295}, std::int64_t{5368709120}}) {
        files::makeSparseFile(dir / L"big.bin", size);
        P<CDiskInStream> in = openIn(dir / L"big.bin");
        EXPECT_EQ(in->getSize(), size);
        in->seek(size - 4);
        EXPECT_EQ(in->getPosition(), size - 4);
        std::uint8_t b[10];
        EXPECT_EQ(in->read(b, 10), 4);
        EXPECT_TRUE(in->isEndOfStream());
    }
}

TEST(DiskStream, ReadExactlyPastTheEndConsumesWhatIsLeftAndThrows)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.bin", "0123456789");
    P<CDiskInStream> in = openIn(dir / L"a.bin");
    in->seek(6);
    char b[10] = {};
    try {
        in->readFully(b, 10);
        FAIL() << "readFully past the end returned";
    } catch (const tavu::CEndOfStreamError& e) {
        EXPECT_EQ(e.getMessage(), tavu::String("Unexpected end of data stream."));
        EXPECT_FALSE(e.getURI());
    }
    EXPECT_EQ(std::string(b, 4), "6789");
    EXPECT_EQ(in->getPosition(), 10);
    EXPECT_EQ(in->read(b, 10), 0);
    EXPECT_TRUE(in->isEndOfStream());
}

TEST(DiskStream, SkippingUpToTheEndAndBeyondIt)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.bin", std::string(100, 'x'));
    P<CDiskInStream> in = openIn(dir / L"a.bin");
    in->seek(60);
    EXPECT_EQ(in->skip(100), 40);
    EXPECT_EQ(in->getPosition(), 100);
    in->seek(60);
    in->skipFully(100);
    EXPECT_EQ(in->getPosition(), 160);
    EXPECT_TRUE(in->isEndOfStream());
    // From beyond the end the skip moves back to the end.
    EXPECT_EQ(in->skip(10), -60);
    EXPECT_EQ(in->getPosition(), 100);
    EXPECT_THROW(in->skip(-1), tavu::CInvalidArgError);
    EXPECT_THROW(in->read(nullptr, -1), tavu::CInvalidArgError);
}

TEST(DiskStream, MarkersHoldAPositionValidOnAnyDiskStream)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.bin", "abcdefgh");
    P<CDiskIOStream> io = openIO(dir / L"a.bin", CreationMode::OpenOrCreate, ShareMode::ReadWrite);
    io->seek(3);
    P<tavu::IStreamMarker> marker = io->mark();
    io->write("XY", 2);
    io->reset(marker.get());
    char b[3] = {};
    io->readFully(b, 3);
    EXPECT_EQ(std::string(b, 3), "XYf");

    P<CDiskInStream> other = openIn(dir / L"a.bin", ShareMode::ReadWrite);
    other->reset(marker.get());
    EXPECT_EQ(other->getPosition(), 3);

    tavu::CMemoryIOStream memory;
    P<tavu::IStreamMarker> foreign = memory.mark();
    EXPECT_THROW(io->reset(foreign.get()), tavu::CCastError);
    EXPECT_THROW(io->reset(nullptr), tavu::CInvalidArgError);
    EXPECT_EQ(io->getPosition(), 6);
}

TEST(DiskStream, CreationModesOfTheOutputStream)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "old contents");
    {
        CDiskOutStream out(*files::fileURI(dir / L"a.txt"), ShareMode::None, CreationMode::OpenOrCreate, false);
        EXPECT_EQ(out.getPosition(), 0);
        out.write("NEW", 3);
    }
    EXPECT_EQ(files::readFile(dir / L"a.txt"), "NEW contents");
    {
        CDiskOutStream out(*files::fileURI(dir / L"a.txt"), ShareMode::None, CreationMode::CreateOrTruncate, false);
        EXPECT_EQ(out.getSize(), 0);
    }
    EXPECT_EQ(files::readFile(dir / L"a.txt"), "");
    EXPECT_THROW(CDiskOutStream(*files::fileURI(dir / L"none.txt"), ShareMode::None, CreationMode::OpenExisting, false),
                 tavu::CFileNotFoundError);
}

TEST(DiskStream, LargeWritesArriveWhole)
{
    ScratchFolder dir;
    std::string data(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + 7);
    {
        CDiskOutStream out(*files::fileURI(dir / L"a.bin"), ShareMode::None, CreationMode::CreateOrTruncate, false);
        out.write(data.data(), static_cast<std::int32_t>(data.size()));
        EXPECT_EQ(out.writeSome(data.data(), 5), 5);
        out.flush();
        EXPECT_EQ(out.getSize(), static_cast<std::int64_t>(data.size() + 5));
    }
    EXPECT_EQ(files::readFile(dir / L"a.bin"), data + data.substr(0, 5));
}

TEST(DiskStream, AWriteTheDeviceCannotTakeThrows)
{
    // Under Wine the Linux device that is always full stands in for a full disk.
    P<CDiskOutStream> out;
    try {
        out = P<CDiskOutStream>::adopt(
            new CDiskOutStream(*files::fileURI(L"Z:\\dev\\full"), ShareMode::ReadWrite, CreationMode::OpenExisting, false));
    } catch (const tavu::CError& e) {
        GTEST_SKIP() << "no device that is always full";
    }
    std::string data(4096, 'x');
    EXPECT_THROW(out->write(data.data(), static_cast<std::int32_t>(data.size())), tavu::CError);
}

TEST(DiskStream, DeleteOnCloseLeavesNoFile)
{
    ScratchFolder dir;
    {
        CDiskIOStream io(*files::fileURI(dir / L"t.tmp"), ShareMode::None, CreationMode::CreateOrTruncate,
                         DiskAccess::readWrite, true);
        io.write("abc", 3);
        EXPECT_TRUE(files::exists(dir / L"t.tmp"));
        io.close();
    }
    EXPECT_FALSE(files::exists(dir / L"t.tmp"));
}

TEST(DiskStream, AClosedStreamRefusesItsFileOperations)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.bin", "abc");
    P<CDiskIOStream> io = openIO(dir / L"a.bin");
    io->close();
    io->close();
    EXPECT_TRUE(io->isClosed());
    ASSERT_TRUE(io->getURI());
    EXPECT_EQ(files::wide(io->getURI()->getName()), L"a.bin");

    char b[4];
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"getPosition", [&] { io->getPosition(); }},
        {"getSize", [&] { io->getSize(); }},
        {"read", [&] { io->read(b, 1); }},
        {"write", [&] { io->write("x", 1); }},
        {"flush", [&] { io->flush(); }},
        {"seek", [&] { io->seek(0); }},
        {"mark", [&] { io->mark(); }},
        {"isEndOfStream", [&] { io->isEndOfStream(); }},
    };
    for (const auto& [name, call] : operations) {
        try {
            call();
            ADD_FAILURE() << name << " on a closed stream returned";
        } catch (const tavu::CStreamClosedError& e) {
            EXPECT_EQ(e.getMessage(), tavu::String("The stream has been closed.")) << name;
        }
    }
}

TEST(DiskStream, OpenArgumentsOutsideTheirSetsAreRefusedBeforeTheFileIsTouched)
{
    ScratchFolder dir;
    P<tavu::IURI> u = files::fileURI(dir / L"never.bin");
    EXPECT_THROW(CDiskIOStream(*u, ShareMode::None, static_cast<CreationMode>(0), DiskAccess::readWrite, false),
                 tavu::CInvalidArgError);
    EXPECT_THROW(CDiskIOStream(*u, static_cast<ShareMode>(3), CreationMode::OpenOrCreate, DiskAccess::readWrite, false),
                 tavu::CInvalidArgError);
    EXPECT_FALSE(files::exists(dir / L"never.bin"));
}

TEST(DiskStream, URIsThatNameNoLocalFile)
{
    for (const char* text : {"registry:/HKEY_CURRENT_USER/x", "file:", "http://host/a.txt"}) {
        try {
            CDiskInStream in(*files::uri(text), ShareMode::Read);
            ADD_FAILURE() << text << " opened";
        } catch (const tavu::CFileNotFoundError& e) {
            ASSERT_TRUE(e.getURI()) << text;
            EXPECT_EQ(e.getURI()->toString(), tavu::String(text));
        }
    }
}

TEST(DiskStream, ARefusedAccessIsReportedAsSuch)
{
    ScratchFolder dir;
    // A folder cannot be opened as a file.
    CreateDirectoryW((dir / L"sub").c_str(), nullptr);
    EXPECT_THROW(CDiskInStream(*files::fileURI(dir / L"sub"), ShareMode::Read), tavu::CFileAccessDeniedError);
}

TEST(DiskStream, ASharingClashIsRetriedOnlyWhenOpeningForWritingWithoutReadWriteSharing)
{
    ScratchFolder dir;
    files::writeFile(dir / L"held.bin", "abc");
    HANDLE held = CreateFileW((dir / L"held.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    P<tavu::IURI> u = files::fileURI(dir / L"held.bin");
    struct Case {
        const char* what;
        std::function<void()> open;
        std::size_t pauses;
    };
    const std::vector<Case> cases = {
        {"write, no sharing", [&] { CDiskOutStream(*u, ShareMode::None, CreationMode::OpenExisting, false); }, 12},
        {"write, read sharing", [&] { CDiskOutStream(*u, ShareMode::Read, CreationMode::OpenExisting, false); }, 12},
        {"write, read-write sharing", [&] { CDiskOutStream(*u, ShareMode::ReadWrite, CreationMode::OpenExisting, false); }, 0},
        {"read", [&] { CDiskInStream(*u, ShareMode::Read); }, 0},
    };
    for (const Case& c : cases) {
        FakeSleep fake;
        EXPECT_THROW(c.open(), tavu::CError) << c.what;
        EXPECT_EQ(pauses.size(), c.pauses) << c.what;
        for (std::uint32_t ms : pauses) EXPECT_EQ(ms, CDiskIOStream::SharingRetryPauseMs);
    }
    CloseHandle(held);
}

} // namespace
