// The file-system manager over stand-in file systems that log what they are asked: the order
// in which each operation chooses, what it answers when none accepts, gathering, the
// volume-listener subscription and relay; and the manager the library makes, over real files.
#include "FilesTestSupport.h"

#include "tavu/CConstArray.h"
#include "tavu/CException.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CInvalidVolumeIDError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/CFileSystemManager.h"
#include "tavu/IConstEnum.h"
#include "tavu/IFileInformation.h"
#include "tavu/IFileObjectCursor.h"
#include "tavu/IFileSystemVolume.h"
#include "tavu/IFileTimes.h"
#include "tavu/IIcon.h"
#include "tavu/IIOStream.h"
#include "tavu/IInStream.h"
#include "tavu/IOutStream.h"
#include "tavu/IResetableIOStream.h"
#include "tavu/IResetableInStream.h"
#include "tavu/IResetableOutStream.h"
#include "tavu/ISeekableIOStream.h"
#include "tavu/ISeekableInStream.h"
#include "tavu/ISeekableOutStream.h"
#include "tavu/IStreamManager.h"
#include "tavu/ISystem.h"
#include "tavu/win32/fileTime.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using files::ScratchFolder;
using tavu::P;
using tavu::String;

namespace {

using Log = std::vector<std::string>;

class StubFileObject : public tavu::CObject, public virtual tavu::IFileObject {
public:
    explicit StubFileObject(std::string owner) : owner_(std::move(owner)) {}
    std::uint32_t getType() override { return 0; }
    bool isFile() override { return true; }
    bool isFolder() override { return false; }
    bool isBrowsable() override { return false; }
    bool isContainer() override { return false; }
    String getName() override { return String(owner_.c_str()); }
    std::int64_t getSize() override { return 7; }
    std::int64_t getLastAccessTime() override { return 2000999; }
    std::int64_t getLastWriteTime() override { return -1500; }
    std::int64_t getCreationTime() override { return 1000000; }
    void setCreationTime(std::int64_t) override {}
    tavu::FileObjectFlags getFlags() override { return tavu::FileObjectFlags::none; }
    void setFlags(tavu::FileObjectFlags) override {}
    P<tavu::IURI> getURI() override { return nullptr; }
    P<tavu::IURI> getIcon(bool) override { return nullptr; }
    String getTypeName() override { return String(L""); }

private:
    std::string owner_;
};

// Accepts the URIs of one scheme and the volume ids that begin with it; logs every call.
class StubFileSystem : public tavu::CObject, public virtual tavu::IFileSystem {
public:
    StubFileSystem(std::string name, std::string scheme, Log& log) : name_(std::move(name)), scheme_(std::move(scheme)), log_(log) {}

    std::vector<tavu::IFileSystemVolumeListener*> listeners;

    void fireArrived(tavu::IURI* volume)
    {
        for (auto* l : listeners) l->volumeArrived(this, volume);
    }

    bool isURISupported(const tavu::IURI& uri) override { return uri.isScheme(String(scheme_.c_str())); }
    bool isVolumeIDSupported(const String& id) override { return id == String(scheme_.c_str()); }
    P<tavu::IFileSystemVolume> getVolume(const tavu::IURI&) override { note("getVolume"); return nullptr; }
    P<tavu::IFileSystemVolume> getVolumeByID(const String&) override { note("getVolumeByID"); return nullptr; }
    P<tavu::IConstEnum> getVolumes(const String&) override { return namedElements(); }
    void addVolumeListener(tavu::IFileSystemVolumeListener* l) override { note("addVolumeListener"); listeners.push_back(l); }
    void addOwnedVolumeListener(tavu::IFileSystemVolumeListener* l) override { addVolumeListener(l); }
    void removeVolumeListener(tavu::IFileSystemVolumeListener* l) override
    {
        note("removeVolumeListener");
        listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
    }
    std::int64_t getFreeSpace(const tavu::IURI&) override { note("getFreeSpace"); return 1; }
    P<tavu::IConstEnum> getRootURIs() override { return namedElements(); }
    P<tavu::IConstEnum> getPathURIs(const tavu::IURI&) override { note("getPathURIs"); return nullptr; }
    P<tavu::IFileObjectCursor> openFolderCursor(const tavu::IURI&, const String&) override { note("openFolderCursor"); return nullptr; }
    P<tavu::IFileObjectCursor> openShellFolderCursor(const tavu::IURI&) override { note("openShellFolderCursor"); return nullptr; }
    bool isVirtualURI(const tavu::IURI&) override { note("isVirtualURI"); return true; }
    P<tavu::IFileObject> getFileObject(const tavu::IURI&) override
    {
        note("getFileObject");
        return P<tavu::IFileObject>::adopt(new StubFileObject(name_));
    }
    P<tavu::IIcon> getIcon() override { return nullptr; }
    P<tavu::IBase> getAuxiliaryObject(std::int32_t) override { return nullptr; }
    P<tavu::IFileInformation> getFileInformation(const tavu::IURI&) override { note("getFileInformation"); return nullptr; }
    bool deleteFile(const tavu::IURI&, bool) override { note("deleteFile"); return true; }
    bool deleteFolder(const tavu::IURI&, bool) override { note("deleteFolder"); return true; }
    bool deleteFolderTree(const tavu::IURI&, bool) override { note("deleteFolderTree"); return true; }
    bool createFolder(const tavu::IURI&, bool) override { note("createFolder"); return true; }

private:
    void note(const char* what) { log_.push_back(name_ + "." + what); }
    P<tavu::IConstEnum> namedElements()
    {
        P<tavu::CConstArray> a = tavu::makeConstArray(__FILE__, __LINE__);
        for (const char* suffix : {"1", "2"}) {
            P<tavu::IURI> u = files::uri((name_ + suffix).c_str());
            a->append(u.get());
        }
        return a->getConstEnum();
    }

    std::string name_;
    std::string scheme_;
    Log& log_;
};

class RecordingListener : public tavu::CObject, public virtual tavu::IFileSystemVolumeListener {
public:
    RecordingListener(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    tavu::IFileSystem* lastSource = nullptr;
    void volumeArrived(tavu::IFileSystem* source, tavu::IURI* volume) override
    {
        lastSource = source;
        log_.push_back(name_ + ".arrived " + files::narrow(volume->toString()));
    }
    void volumeRemoved(tavu::IFileSystem* source, tavu::IURI*) override
    {
        lastSource = source;
        log_.push_back(name_ + ".removed");
    }

private:
    std::string name_;
    Log& log_;
};

std::vector<std::string> texts(const P<tavu::IConstEnum>& e)
{
    std::vector<std::string> out;
    while (e->hasMoreElements()) {
        tavu::PC<tavu::IBase> element = e->nextConstElement();
        out.push_back(files::narrow(element->toString()));
    }
    return out;
}

struct TwoFileSystems {
    Log log;
    P<tavu::CFileSystemManager> manager = P<tavu::CFileSystemManager>::adopt(new tavu::CFileSystemManager);
    P<StubFileSystem> first = P<StubFileSystem>::adopt(new StubFileSystem("first", "test", log));
    P<StubFileSystem> second = P<StubFileSystem>::adopt(new StubFileSystem("second", "test", log));
    TwoFileSystems()
    {
        manager->registerFileSystem(first.get());
        manager->registerFileSystem(second.get());
    }
};

TEST(FileSystemManager, WithoutFileSystems)
{
    tavu::CFileSystemManager manager;
    P<tavu::IURI> u = files::uri("test:/a");
    EXPECT_FALSE(manager.isURISupported(*u));
    EXPECT_FALSE(manager.isVolumeIDSupported(String("test")));
    EXPECT_FALSE(manager.deleteFile(*u, false));
    EXPECT_FALSE(manager.deleteFolderTree(*u, true));
    EXPECT_THROW(manager.getFileObject(*u), tavu::CURITypeNotSupportedError);
    EXPECT_THROW(manager.createFolder(*u, false), tavu::CURITypeNotSupportedError);
    EXPECT_THROW(manager.getVolumeByID(String("test")), tavu::CInvalidVolumeIDError);
    EXPECT_FALSE(manager.getVolumes(String())->hasMoreElements());
    EXPECT_FALSE(manager.getRootURIs()->hasMoreElements());
    EXPECT_FALSE(manager.getIcon());
    EXPECT_FALSE(manager.getAuxiliaryObject(0));
    EXPECT_FALSE(manager.fileExists(*u));
    EXPECT_THROW(manager.getFileSize(*u), tavu::CFileNotFoundError);
}

TEST(FileSystemManager, LookupsAskTheLastRegisteredAndDeletionsTheFirst)
{
    TwoFileSystems fs;
    P<tavu::IURI> u = files::uri("test:/a");
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"second.getFileObject", [&] { fs.manager->getFileObject(*u); }},
        {"second.getVolume", [&] { fs.manager->getVolume(*u); }},
        {"second.getVolumeByID", [&] { fs.manager->getVolumeByID(String("test")); }},
        {"second.getFreeSpace", [&] { fs.manager->getFreeSpace(*u); }},
        {"second.getPathURIs", [&] { fs.manager->getPathURIs(*u); }},
        {"second.openFolderCursor", [&] { fs.manager->openFolderCursor(*u, String(L"")); }},
        {"second.openShellFolderCursor", [&] { fs.manager->openShellFolderCursor(*u); }},
        {"first.isVirtualURI", [&] { fs.manager->isVirtualURI(*u); }},
        {"first.getFileInformation", [&] { fs.manager->getFileInformation(*u); }},
        {"first.deleteFile", [&] { EXPECT_TRUE(fs.manager->deleteFile(*u, false)); }},
        {"first.deleteFolder", [&] { fs.manager->deleteFolder(*u, true); }},
        {"first.deleteFolderTree", [&] { fs.manager->deleteFolderTree(*u, false); }},
        {"first.createFolder", [&] { fs.manager->createFolder(*u, false); }},
    };
    for (const auto& [expected, call] : cases) {
        fs.log.clear();
        call();
        EXPECT_EQ(fs.log, Log{expected});
    }
    EXPECT_EQ(files::narrow(fs.manager->getFileObject(*u)->getName()), "second");
}

TEST(FileSystemManager, GatheringWalksTheFileSystemsInRegistrationOrder)
{
    TwoFileSystems fs;
    EXPECT_EQ(texts(fs.manager->getVolumes(String("test"))), (std::vector<std::string>{"first1", "first2", "second1", "second2"}));
    EXPECT_EQ(texts(fs.manager->getRootURIs()), (std::vector<std::string>{"first1", "first2", "second1", "second2"}));
}

TEST(FileSystemManager, QueriesBuiltOnTheFileObject)
{
    TwoFileSystems fs;
    P<tavu::IURI> u = files::uri("test:/a");
    EXPECT_EQ(fs.manager->getFileSize(*u), 7u);
    EXPECT_TRUE(fs.manager->fileExists(*u));
    EXPECT_FALSE(fs.manager->folderExists(*u));
    EXPECT_FALSE(fs.manager->fileExists(*files::uri("test:/folder/")));
    EXPECT_THROW(fs.manager->getFileSize(*files::uri("test:/folder/")), tavu::CFileNotFoundError);
    P<tavu::IFileTimes> times = fs.manager->getFileTimes(*u);
    EXPECT_EQ(times->getCreationTimeValue(), 1000);
    EXPECT_EQ(times->getLastAccessTimeValue(), 2000);
    EXPECT_EQ(times->getLastWriteTimeValue(), -1);
    EXPECT_THROW(fs.manager->getFileTimes(*files::uri("other:/a")), tavu::CFileNotFoundError);
}

TEST(FileSystemManager, UnregisteringRemovesTheFirstEntryOfThatObject)
{
    TwoFileSystems fs;
    fs.manager->registerFileSystem(fs.first.get());
    P<tavu::IURI> u = files::uri("test:/a");
    fs.log.clear();
    fs.manager->getFileObject(*u);
    EXPECT_EQ(fs.log, Log{"first.getFileObject"});
    fs.manager->unregisterFileSystem(fs.first.get());
    fs.manager->unregisterFileSystem(fs.first.get());
    fs.log.clear();
    fs.manager->getFileObject(*u);
    fs.manager->deleteFile(*u, false);
    EXPECT_EQ(fs.log, (Log{"second.getFileObject", "second.deleteFile"}));
}

TEST(FileSystemManager, ListensToItsFileSystemsExactlyWhileItHasListeners)
{
    TwoFileSystems fs;
    Log events;
    P<RecordingListener> a = P<RecordingListener>::adopt(new RecordingListener("a", events));
    P<RecordingListener> b = P<RecordingListener>::adopt(new RecordingListener("b", events));
    fs.log.clear();
    fs.manager->addVolumeListener(a.get());
    EXPECT_EQ(fs.log, (Log{"second.addVolumeListener", "first.addVolumeListener"}));
    fs.manager->addOwnedVolumeListener(b.get());
    EXPECT_EQ(fs.log.size(), 2u);

    Log third;
    P<StubFileSystem> late = P<StubFileSystem>::adopt(new StubFileSystem("late", "late", third));
    fs.manager->registerFileSystem(late.get());
    EXPECT_EQ(third, Log{"late.addVolumeListener"});

    P<tavu::IURI> volume = files::uri("test:/vol/");
    fs.first->fireArrived(volume.get());
    EXPECT_EQ(events, (Log{"b.arrived test:/vol/", "a.arrived test:/vol/"}));
    EXPECT_EQ(a->lastSource, static_cast<tavu::IFileSystem*>(fs.manager.get()));

    fs.log.clear();
    fs.manager->removeVolumeListener(a.get());
    EXPECT_TRUE(fs.log.empty());
    fs.manager->removeVolumeListener(b.get());
    EXPECT_EQ(fs.log, (Log{"second.removeVolumeListener", "first.removeVolumeListener"}));
    fs.manager->unregisterFileSystem(late.get());
    EXPECT_EQ(third.back(), "late.removeVolumeListener");
}

TEST(FileSystemManager, CopyingAndMovingWithoutAFileSystemAreRefusedPlainly)
{
    TwoFileSystems fs;
    EXPECT_THROW(fs.manager->copyFile(*files::uri("test:/a"), *files::uri("test:/dir/"), false, nullptr), tavu::CInvalidArgError);
    // No file system takes the destination: the copy goes through the stream manager, which
    // opens neither URI.
    EXPECT_THROW(fs.manager->copyFile(*files::uri("test:/a"), *files::uri("other:/b"), false, nullptr),
                 tavu::CFileNotFoundError);
    // The stand-ins do not copy: the interface's own copyFile answers.
    EXPECT_THROW(fs.manager->copyFile(*files::uri("other:/a"), *files::uri("test:/b"), false, nullptr),
                 tavu::CMethodNotImplementedError);
}

// A source whose reads answer what a script says (a count of -1 a failure, 0 nothing yet), and
// the streams of the scheme "scripted" that the copy through streams opens: "in" reads the
// script, "out" writes into a block the test reads.
class ScriptedSource : public tavu::CMemoryIOStream {
public:
    explicit ScriptedSource(std::vector<std::int32_t> script)
        : CMemoryIOStream(P<tavu::IMemoryBlock>::adopt(new tavu::CMemoryBlock(8, nullptr)).get()), script_(std::move(script)) {}
    std::int32_t read(void* buffer, std::int32_t count) override
    {
        if (next_ == script_.size()) return CMemoryIOStream::read(buffer, count);
        std::int32_t n = script_[next_++];
        if (n > 0) std::memset(buffer, 'x', static_cast<std::size_t>(n));
        return n;
    }

private:
    std::vector<std::int32_t> script_;
    std::size_t next_ = 0;
};

class ScriptedStreams : public tavu::CObject, public virtual tavu::IStreamFactory {
public:
    ScriptedStreams(std::vector<std::int32_t> script) : script_(std::move(script)) {}
    P<tavu::IMemoryBlock> written = P<tavu::IMemoryBlock>::adopt(new tavu::CMemoryBlock(0, nullptr));

    P<tavu::IInStream> tryOpenInStream(const tavu::IURI& uri, tavu::ShareMode) override
    {
        if (!ours(uri, "in")) return nullptr;
        return P<tavu::IInStream>::adopt(new ScriptedSource(script_));
    }
    P<tavu::IInStream> openInStream(const tavu::IURI& uri, tavu::ShareMode m) override { return tryOpenInStream(uri, m); }
    P<tavu::IResetableInStream> tryOpenResetableInStream(const tavu::IURI&, tavu::ShareMode) override { return nullptr; }
    P<tavu::IResetableInStream> openResetableInStream(const tavu::IURI&, tavu::ShareMode) override { return nullptr; }
    P<tavu::ISeekableInStream> tryOpenSeekableInStream(const tavu::IURI&, tavu::ShareMode) override { return nullptr; }
    P<tavu::ISeekableInStream> openSeekableInStream(const tavu::IURI&, tavu::ShareMode) override { return nullptr; }
    P<tavu::IOutStream> tryOpenOutStream(const tavu::IURI& uri, tavu::ShareMode, tavu::CreationMode, bool) override
    {
        if (!ours(uri, "out")) return nullptr;
        return P<tavu::IOutStream>::adopt(new tavu::CMemoryIOStream(written.get()));
    }
    P<tavu::IOutStream> openOutStream(const tavu::IURI& uri, tavu::ShareMode m, tavu::CreationMode c, bool d) override
    {
        return tryOpenOutStream(uri, m, c, d);
    }
    P<tavu::IResetableOutStream> tryOpenResetableOutStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::IResetableOutStream> openResetableOutStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::ISeekableOutStream> tryOpenSeekableOutStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::ISeekableOutStream> openSeekableOutStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::IIOStream> tryOpenIOStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::IIOStream> openIOStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::IResetableIOStream> tryOpenResetableIOStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::IResetableIOStream> openResetableIOStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::ISeekableIOStream> tryOpenSeekableIOStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }
    P<tavu::ISeekableIOStream> openSeekableIOStream(const tavu::IURI&, tavu::ShareMode, tavu::CreationMode, bool) override { return nullptr; }

private:
    static bool ours(const tavu::IURI& uri, const char* name)
    {
        return uri.isScheme(String("scripted")) && uri.getFileName() == String(name);
    }
    std::vector<std::int32_t> script_;
};

TEST(FileSystemManager, TheCopyThroughStreamsEndsOnAFailedReadAndWaitsOutAnEmptyOne)
{
    P<tavu::CFileSystemManager> manager = P<tavu::CFileSystemManager>::adopt(new tavu::CFileSystemManager);
    struct Case { std::vector<std::int32_t> script; bool fails; std::int32_t written; };
    // The source holds 8 bytes: after its script it reads them as a memory stream does.
    const Case cases[] = {{{-1}, true, 0}, {{3, -7}, true, 3}, {{0, 0, 2}, false, 8 + 2}, {{}, false, 8}};
    for (const Case& c : cases) {
        P<ScriptedStreams> streams = P<ScriptedStreams>::adopt(new ScriptedStreams(c.script));
        tavu::getStreamManager()->registerFactory(streams.get());
        try {
            bool completed = manager->copyFile(*files::uri("scripted:/in"), *files::uri("scripted:/out"), true, nullptr);
            EXPECT_FALSE(c.fails) << c.script.size();
            EXPECT_TRUE(completed);
        } catch (const tavu::CException& e) {
            EXPECT_TRUE(c.fails) << files::narrow(e.getMessage());
            EXPECT_EQ(e.getMessage(), String("Input stream read error"));
        }
        EXPECT_EQ(streams->written->getSize(), c.written) << c.script.size();
        tavu::getStreamManager()->unregisterFactory(streams.get());
    }
}

TEST(FileSystemManager, TheLibrarysManagerServesFileURIs)
{
    ScratchFolder dir;
    files::makeSparseFile(dir / L"big.bin", 5368709120LL);
    CreateDirectoryW((dir / L"sub").c_str(), nullptr);
    P<tavu::IFileSystemManager>& manager = tavu::getFileSystemManager();
    EXPECT_EQ(manager->getFileSize(*files::fileURI(dir / L"big.bin")), 5368709120ULL);
    EXPECT_TRUE(manager->fileExists(*files::fileURI(dir / L"big.bin")));
    EXPECT_TRUE(manager->folderExists(*files::fileURI(dir / L"sub\\")));
    EXPECT_FALSE(manager->folderExists(*files::fileURI(dir / L"big.bin")));
    EXPECT_FALSE(manager->isURISupported(*files::uri("registry:/HKEY_CURRENT_USER/")));

    HANDLE h = CreateFileW((dir / L"big.bin").c_str(), FILE_WRITE_ATTRIBUTES, 7, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME y2000{static_cast<DWORD>(125911584000000000ULL), static_cast<DWORD>(125911584000000000ULL >> 32)};
    SetFileTime(h, nullptr, nullptr, &y2000);
    CloseHandle(h);
    EXPECT_EQ(manager->getFileTimes(*files::fileURI(dir / L"big.bin"))->getLastWriteTimeValue(), 3155673600000LL);
}

// The system object answers "file" URIs itself and hands every other URI to the process-wide
// manager, which asks the file system that serves it.
TEST(FileSystemManager, TheSystemHandsOtherSchemesToTheLibrarysManager)
{
    Log log;
    P<StubFileSystem> stub = P<StubFileSystem>::adopt(new StubFileSystem("stub", "test", log));
    P<tavu::IFileSystemManager>& manager = tavu::getFileSystemManager();
    manager->registerFileSystem(stub.get());
    struct Unregister {
        tavu::IFileSystemManager* manager;
        tavu::IFileSystem* fileSystem;
        ~Unregister() { manager->unregisterFileSystem(fileSystem); }
    } unregister{manager.get(), stub.get()};

    tavu::ISystem& system = *tavu::getSystem();
    P<tavu::IURI> u = files::uri("test:/a");
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"stub.getFileInformation", [&] { system.getFileInformation(*u); }},
        {"stub.getFileObject", [&] { EXPECT_TRUE(system.fileExists(*u)); }},
        {"stub.getFileObject", [&] { EXPECT_EQ(system.getFileSize(*u), 7u); }},
        {"stub.deleteFile", [&] { system.deleteFile(*u); }},
        {"stub.createFolder", [&] { system.createFolder(*u, false); }},
    };
    for (const auto& [expected, call] : cases) {
        log.clear();
        call();
        EXPECT_EQ(log, Log{expected});
    }
}

} // namespace
