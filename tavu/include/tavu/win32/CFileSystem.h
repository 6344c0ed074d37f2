#pragma once
#include "tavu/CObject.h"
#include "tavu/IFileSystem.h"
#include "tavu/IFileSystemVolumeListener.h"
#include "tavu/TFrailArray.h"
#include "tavu/win32/CFileOperations.h"
#include "tavu/win32/CItemIDList.h"
#include "tavu/win32/CMessageWindow.h"
#include "tavu/win32/CVolumeManager.h"

namespace tavu {
class IMutex;
class IPathes;
}

namespace tavu::win32 {

// The Windows file system: "file" URIs (local and network paths), "shellid" URIs (items of
// the shell namespace) and volume ids that begin with "osfs:".
//
// Items of the shell namespace are served by the shell objects (CShellFileObject,
// CShellFolderCursor, CDesktopFileObject). Copies, deletions and folder creation are those of
// CFileOperations. From the first volume listener
// on, a hidden window of the adding thread receives the device changes of the machine; the
// listeners hear of volumes on that thread, while it handles its messages.
class CFileSystem : public CObject, public virtual IFileSystem, public virtual CMessageWindow::IMessageListener {
public:
    static constexpr const char* FileScheme = "file";
    static constexpr const char* ShellIdScheme = "shellid";

    CFileSystem();
    ~CFileSystem() override;

    // The "file" URI for a "file" URI (a copy) or a "shellid" URI of an item with a path
    // (CError "The ITEMIDLIST does not refer to a path." for a virtual item); other schemes
    // throw CURITypeNotSupportedError without a URI.
    static P<IURI> toFileURI(const IURI& uri);
    // The "shellid" URI of a special folder in folder form; null when the shell has none.
    static P<IURI> getSpecialFolderURI(std::int32_t csidl);
    // The desktop folder's parse of a Windows path.
    static P<CItemIDList> idListFromPath(const String& path);
    // The shell's icon URI of a file or folder named by a "file" URI, or null.
    static P<IURI> getShellIcon(const IURI& file, bool open);
    // The root of the volume that holds a Windows path, from the system's volume path name or,
    // when that is empty, from the path itself: \\server\share for a network path, the drive
    // (C:) for a drive path; always with a closing "\". Any other path throws
    // CURITypeNotSupportedError without a URI.
    static String volumeRootOf(const String& path, const String& volumePathName);

    bool isURISupported(const IURI& uri) override;
    bool isVolumeIDSupported(const String& volumeId) override;
    P<IFileSystemVolume> getVolume(const IURI& uri) override;
    // An id that does not begin with "osfs:" throws CInvalidVolumeIDError.
    P<IFileSystemVolume> getVolumeByID(const String& volumeId) override;
    // For a null scheme or "file" every volume of the machine, else none.
    P<IConstEnum> getVolumes(const String& scheme) override;
    void addVolumeListener(IFileSystemVolumeListener* listener) override;
    void addOwnedVolumeListener(IFileSystemVolumeListener* listener) override;
    void removeVolumeListener(IFileSystemVolumeListener* listener) override;
    // Bytes available to the caller on the volume of the URI.
    std::int64_t getFreeSpace(const IURI& uri) override;
    P<IConstEnum> getRootURIs() override;
    P<IConstEnum> getPathURIs(const IURI& uri) override;
    P<IFileObjectCursor> openFolderCursor(const IURI& uri, const String& filter) override;
    P<IFileObjectCursor> openShellFolderCursor(const IURI& uri) override;
    // True for every scheme but "file".
    bool isVirtualURI(const IURI& uri) override;
    // A missing file throws CFileNotFoundError; a scheme other than "file" and "shellid"
    // CURITypeNotSupportedError.
    P<IFileObject> getFileObject(const IURI& uri) override;
    P<IIcon> getIcon() override;
    P<IBase> getAuxiliaryObject(std::int32_t which) override;
    P<IFileInformation> getFileInformation(const IURI& uri) override;
    // Stops quietly, answering false, when the listener says so or the object is destroyed.
    bool copyFile(const IURI& src, const IURI& dest, bool overwrite, ICopyProgressListener* progress) override;
    bool deleteFile(const IURI& uri, bool undoable) override;
    bool deleteFolder(const IURI& uri, bool undoable) override;
    bool deleteFolderTree(const IURI& uri, bool undoable) override;
    bool createFolder(const IURI& uri, bool failIfExists) override;

    // Whether the listener is registered (for tests of the listener list).
    bool hasVolumeListener(IFileSystemVolumeListener* listener);
    // The window that receives device changes; null before the first listener (for tests).
    HWND getNotificationWindow();

    // Device changes: a volume that arrived or went away tells every listener.
    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Tells every listener, the last added first, of the volume at a root path such as
    // "E:\\"; false for an empty path or one that gives no URI. Listeners may be added and
    // removed on other threads meanwhile; none is called with the list's lock held.
    bool notifyVolumeListeners(const String& rootPath, bool arrived);

private:
    // Called with the lock held.
    void watchDeviceChanges();
    CVolumeManager volumeManager_;
    P<IMutex> lock_;
    TFrailArray<IFileSystemVolumeListener> volumeListeners_;
    P<CMessageWindow> messageWindow_;
    P<IPathes> pathes_;
    // Copies still running on other threads stop when this is set at destruction.
    std::int32_t cancel_ = 0;
    CFileOperations operations_;
};

} // namespace tavu::win32
