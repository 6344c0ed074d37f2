// The Windows file system: the URIs and volume ids it takes, volume roots with and without
// the system's volume path, volumes, file objects and cursors, listeners, and the slots that
// later work fills.
#include "FilesTestSupport.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidVolumeIDError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/IConstEnum.h"
#include "tavu/IFileInformation.h"
#include "tavu/IFileObjectCursor.h"
#include "tavu/IIcon.h"
#include "tavu/win32/CFileSystem.h"
#include "tavu/win32/CFileSystemVolume.h"

#include <functional>
#include <vector>

using files::ScratchFolder;
using tavu::P;
using tavu::String;
using tavu::win32::CFileSystem;

namespace {

std::vector<std::wstring> volumeIds(const P<tavu::IConstEnum>& e)
{
    std::vector<std::wstring> ids;
    while (e->hasMoreElements()) {
        tavu::PC<tavu::IBase> element = e->nextConstElement();
        auto* volume = const_cast<tavu::IFileSystemVolume*>(dynamic_cast<const tavu::IFileSystemVolume*>(element.get()));
        ids.push_back(volume ? files::wide(volume->getId()) : L"<not a volume>");
    }
    return ids;
}

TEST(FileSystem, TheURIsAndVolumeIdsItTakes)
{
    CFileSystem fs;
    const std::tuple<const char*, bool, bool> cases[] = {
        // URI, supported, virtual
        {"file:///C:/a.txt", true, false},
        {"shellid:/", true, true},
        {"osfs:C:", false, true},
        {"registry:/HKEY_CURRENT_USER/", false, true},
        {"/C:/a.txt", false, true},
    };
    for (const auto& [text, supported, isVirtual] : cases) {
        EXPECT_EQ(fs.isURISupported(*files::uri(text)), supported) << text;
        EXPECT_EQ(fs.isVirtualURI(*files::uri(text)), isVirtual) << text;
    }
    EXPECT_TRUE(fs.isVolumeIDSupported(String("osfs:C:\\")));
    EXPECT_FALSE(fs.isVolumeIDSupported(String("OSFS:C:\\")));
    EXPECT_FALSE(fs.isVolumeIDSupported(String("osfs")));
    try {
        fs.getVolumeByID(String("C:\\"));
        ADD_FAILURE() << "an id without the prefix was taken";
    } catch (const tavu::CInvalidVolumeIDError& e) {
        EXPECT_EQ(files::wide(e.getMessage()), L"Invalid volume id: C:\\");
    }
    EXPECT_FALSE(fs.getAuxiliaryObject(3));
}

TEST(FileSystem, VolumeRootsWhenTheSystemGivesNone)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"\\\\server\\share\\dir\\file.txt", L"\\\\server\\share\\"},
        {L"\\\\server\\share", L"\\\\server\\share\\"},
        {L"\\\\server", L"\\\\server\\"},
        {L"C:\\dir", L"C:\\"},
        {L"C:", L"C:\\"},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ(files::wide(CFileSystem::volumeRootOf(files::str(path), String(L""))), root) << files::narrow(files::str(path));
    EXPECT_EQ(files::wide(CFileSystem::volumeRootOf(String("C:\\dir"), String("D:\\mnt\\"))), L"D:\\mnt\\");
    EXPECT_THROW(CFileSystem::volumeRootOf(String("dir\\file.txt"), String(L"")), tavu::CURITypeNotSupportedError);
}

TEST(FileSystem, VolumesOfTheMachine)
{
    CFileSystem fs;
    std::vector<std::wstring> ids = volumeIds(fs.getVolumes(String()));
    ASSERT_FALSE(ids.empty());
    for (const std::wstring& id : ids) EXPECT_EQ(id.rfind(L"osfs:", 0), 0u);
    EXPECT_EQ(volumeIds(fs.getVolumes(String("file"))), ids);
    EXPECT_TRUE(volumeIds(fs.getVolumes(String("shellid"))).empty());

    P<tavu::IFileSystemVolume> c = fs.getVolume(*files::uri("file:///C:/windows/system32/"));
    auto* windows = dynamic_cast<tavu::win32::CFileSystemVolume*>(c.get());
    ASSERT_TRUE(windows);
    EXPECT_EQ(files::wide(windows->getPath()), L"C:\\");
    EXPECT_GT(fs.getFreeSpace(*files::uri("file:///C:/")), 0);
    EXPECT_THROW(fs.getVolume(*files::uri("registry:/x")), tavu::CURITypeNotSupportedError);
}

TEST(FileSystem, FileObjectsAndCursorsOfFileURIs)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "abc");
    CFileSystem fs;
    EXPECT_EQ(fs.getFileObject(*files::fileURI(dir / L"a.txt"))->getSize(), 3);
    EXPECT_THROW(fs.getFileObject(*files::fileURI(dir / L"b.txt")), tavu::CFileNotFoundError);
    try {
        fs.getFileObject(*files::uri("registry:/HKEY_CURRENT_USER/"));
        ADD_FAILURE() << "a registry URI gave a file object";
    } catch (const tavu::CURITypeNotSupportedError& e) {
        EXPECT_EQ(files::wide(e.getMessage()), L"This type URI is not supported.");
    }
    P<tavu::IFileObjectCursor> cursor = fs.openFolderCursor(*files::fileURI(dir.path() + L"\\"), String("*.txt"));
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(files::wide(cursor->getName()), L"a.txt");
    EXPECT_FALSE(cursor->next());
}

class CountedListener : public tavu::CObject, public virtual tavu::IFileSystemVolumeListener {
public:
    void volumeArrived(tavu::IFileSystem*, tavu::IURI*) override {}
    void volumeRemoved(tavu::IFileSystem*, tavu::IURI*) override {}
    std::int32_t count() const { return referenceCount(); }
};

TEST(FileSystem, ListenersAreKeptWeaklyOrWithAReference)
{
    CFileSystem fs;
    P<CountedListener> weak = P<CountedListener>::adopt(new CountedListener);
    P<CountedListener> owned = P<CountedListener>::adopt(new CountedListener);
    fs.addVolumeListener(weak.get());
    fs.addOwnedVolumeListener(owned.get());
    EXPECT_EQ(weak->count(), 1);
    EXPECT_EQ(owned->count(), 2);
    EXPECT_TRUE(fs.hasVolumeListener(weak.get()));
    fs.removeVolumeListener(owned.get());
    EXPECT_EQ(owned->count(), 1);
    EXPECT_FALSE(fs.hasVolumeListener(owned.get()));
    fs.removeVolumeListener(weak.get());
    fs.removeVolumeListener(weak.get());
    EXPECT_FALSE(fs.hasVolumeListener(weak.get()));
}

} // namespace
