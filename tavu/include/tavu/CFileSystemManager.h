#pragma once
#include "tavu/CObject.h"
#include "tavu/IFileSystemManager.h"
#include "tavu/IFileSystemVolumeListener.h"
#include "tavu/TFrailArray.h"

namespace tavu {

class IArray;
class IMutex;

// Hands each file-system operation to one registered file system: the first, in the order
// the operation prescribes, that accepts the URI (or volume id). Lookups ask the most
// recently registered first, so a later file system can take over a scheme; deletions,
// folder creation and a few queries ask the first registered first. One re-entrant mutex is
// held across every walk, the calls into the chosen file system included.
//
// While the manager has volume listeners of its own it listens (weakly) to every registered
// file system and relays their events with itself as the source.
class CFileSystemManager : public CObject,
                           public virtual IFileSystemManager,
                           public virtual IFileSystemVolumeListener {
public:
    CFileSystemManager();
    ~CFileSystemManager() override;

    // IFileSystem
    bool isURISupported(const IURI& uri) override;
    bool isVolumeIDSupported(const String& volumeId) override;
    P<IFileSystemVolume> getVolume(const IURI& uri) override;
    P<IFileSystemVolume> getVolumeByID(const String& volumeId) override;
    P<IConstEnum> getVolumes(const String& scheme) override;
    void addVolumeListener(IFileSystemVolumeListener* listener) override;
    void addOwnedVolumeListener(IFileSystemVolumeListener* listener) override;
    void removeVolumeListener(IFileSystemVolumeListener* listener) override;
    std::int64_t getFreeSpace(const IURI& uri) override;
    P<IConstEnum> getRootURIs() override;
    P<IConstEnum> getPathURIs(const IURI& uri) override;
    P<IFileObjectCursor> openFolderCursor(const IURI& uri, const String& filter) override;
    P<IFileObjectCursor> openShellFolderCursor(const IURI& uri) override;
    bool isVirtualURI(const IURI& uri) override;
    P<IFileObject> getFileObject(const IURI& uri) override;
    P<IIcon> getIcon() override;
    P<IBase> getAuxiliaryObject(std::int32_t which) override;
    P<IFileInformation> getFileInformation(const IURI& uri) override;
    // To the file system that accepts dest; without one the bytes go through the stream
    // manager. False when the listener stopped the copy.
    bool copyFile(const IURI& src, const IURI& dest, bool overwrite, ICopyProgressListener* progress) override;
    bool deleteFile(const IURI& uri, bool undoable) override;
    bool deleteFolder(const IURI& uri, bool undoable) override;
    bool deleteFolderTree(const IURI& uri, bool undoable) override;
    bool createFolder(const IURI& uri, bool failIfExists) override;

    // IFileSystemManager
    void registerFileSystem(IFileSystem* fileSystem) override;
    void unregisterFileSystem(IFileSystem* fileSystem) override;
    std::uint64_t getFileSize(const IURI& uri) override;
    P<IFileTimes> getFileTimes(const IURI& uri) override;
    bool fileExists(const IURI& uri) override;
    bool folderExists(const IURI& uri) override;
    // Copies, then deletes the source to the recycle bin, only after a complete copy.
    void moveFile(const IURI& src, const IURI& dest, bool overwrite, ICopyProgressListener* progress) override;
    void moveFile(const IURI& src, const IURI& dest, bool overwrite) override;
    // Copies the tree entry by entry, then deletes the source tree to the recycle bin. A
    // folder onto or into itself, or onto one of its ancestors, throws CInvalidArgError before
    // anything changes.
    void moveFolder(const IURI& src, const IURI& dest, bool overwrite) override;

    // IFileSystemVolumeListener: relayed to the manager's listeners, the last added first.
    void volumeArrived(IFileSystem* source, IURI* volume) override;
    void volumeRemoved(IFileSystem* source, IURI* volume) override;

private:
    enum class Order { backward, forward };

    // The first file system, walked in `order`, that accepts the URI; null when none does.
    // Called with the mutex held.
    IFileSystem* chooseFor(const IURI& uri, Order order) const;
    IFileSystem* chooseForVolumeId(const String& volumeId) const;
    IFileSystem* fileSystemAt(std::int32_t index) const;
    // The copy through streams for a destination that no file system takes.
    bool copyThroughStreams(const IURI& src, const IURI& dest, bool overwrite, ICopyProgressListener* progress);
    // Copies the folder tree src to dest through the manager's own dispatched operations.
    void copyFolderTree(const IURI& src, const IURI& dest, bool overwrite);
    // The manager's own getFileObject, with every failure read as "none".
    P<IFileObject> lookUpFileObject(const IURI& uri);
    void addListener(IFileSystemVolumeListener* listener, bool owned);
    void relay(bool arrived, IURI* volume);

    P<IMutex> mutex_;
    P<IArray> fileSystems_;
    TFrailArray<IFileSystemVolumeListener> volumeListeners_;
};

} // namespace tavu
