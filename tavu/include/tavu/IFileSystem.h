#pragma once
// Operations on files, folders and volumes named by URIs. Neither a file system nor the
// manager keeps or counts the URIs it is given; object results carry one reference for the
// caller.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class ICopyProgressListener;
class IConstEnum;
class IFileInformation;
class IFileObject;
class IFileObjectCursor;
class IFileSystemVolume;
class IFileSystemVolumeListener;
class IIcon;
class IURI;

class IFileSystem : public virtual IBase {
public:
    virtual bool isURISupported(const IURI& uri) = 0;                                    // slot 0
    virtual bool isVolumeIDSupported(const String& volumeId) = 0;                        // slot 1
    virtual P<IFileSystemVolume> getVolume(const IURI& uri) = 0;                         // slot 2
    virtual P<IFileSystemVolume> getVolumeByID(const String& volumeId) = 0;              // slot 3
    // IFileSystemVolume elements.
    virtual P<IConstEnum> getVolumes(const String& scheme) = 0;                          // slot 4
    // Held without a reference.
    virtual void addVolumeListener(IFileSystemVolumeListener* listener) = 0;             // slot 5
    // Held with a reference.
    virtual void addOwnedVolumeListener(IFileSystemVolumeListener* listener) = 0;        // slot 6
    virtual void removeVolumeListener(IFileSystemVolumeListener* listener) = 0;          // slot 7
    // Free bytes on the volume that holds the URI.
    virtual std::int64_t getFreeSpace(const IURI& uri) = 0;                              // slot 8
    // IURI elements: the roots of the name space.
    virtual P<IConstEnum> getRootURIs() = 0;                                             // slot 9
    // IURI elements: the folders from a root down to the URI.
    virtual P<IConstEnum> getPathURIs(const IURI& uri) = 0;                              // slot 10
    // An empty filter passes every entry.
    virtual P<IFileObjectCursor> openFolderCursor(const IURI& uri, const String& filter) = 0;  // slot 11
    virtual P<IFileObjectCursor> openShellFolderCursor(const IURI& uri) = 0;             // slot 12
    // The URI names an object outside the plain file name space.
    virtual bool isVirtualURI(const IURI& uri) = 0;                                      // slot 13
    virtual P<IFileObject> getFileObject(const IURI& uri) = 0;                           // slot 14
    // The file system's own icon, or null.
    virtual P<IIcon> getIcon() = 0;                                                      // slot 15
    // Every file system of the library answers null.
    virtual P<IBase> getAuxiliaryObject(std::int32_t which) = 0;                         // slot 16
    virtual P<IFileInformation> getFileInformation(const IURI& uri) = 0;                 // slot 17
    // True when the whole file was copied, false when the progress listener stopped the
    // copy: a caller that moves a file deletes the source only after a complete copy.
    // Unless overridden: throws CMethodNotImplementedError "IFileSystem::copyFile".
    virtual bool copyFile(const IURI& src, const IURI& dest, bool overwrite,
                          ICopyProgressListener* progress);                              // slot 18
    // Deletions answer false when there was nothing to delete; undoable asks for the
    // recycle bin.
    virtual bool deleteFile(const IURI& uri, bool undoable) = 0;                         // slot 19
    virtual bool deleteFolder(const IURI& uri, bool undoable) = 0;                       // slot 20
    virtual bool deleteFolderTree(const IURI& uri, bool undoable) = 0;                   // slot 21
    // Creates the folder with every missing parent.
    virtual bool createFolder(const IURI& uri, bool failIfExists) = 0;                   // slot 22
};

} // namespace tavu
