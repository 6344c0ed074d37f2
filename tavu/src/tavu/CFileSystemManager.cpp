#include "tavu/CFileSystemManager.h"

#include "tavu/CArray.h"
#include "tavu/CConstArray.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CFileTimes.h"
#include "tavu/CURI.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CInvalidVolumeIDError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/IConstEnum.h"
#include "tavu/IFileInformation.h"
#include "tavu/IFileObject.h"
#include "tavu/IFileObjectCursor.h"
#include "tavu/IFileSystemVolume.h"
#include "tavu/IFileTimes.h"
#include "tavu/IIcon.h"
#include "tavu/IMutex.h"
#include "tavu/IURI.h"
#include "tavu/CError.h"
#include "tavu/CException.h"
#include "tavu/CFileError.h"
#include "tavu/CreationMode.h"
#include "tavu/ICopyProgressListener.h"
#include "tavu/IInStream.h"
#include "tavu/IOutStream.h"
#include "tavu/IStreamManager.h"
#include "tavu/IThreadManager.h"
#include "tavu/ShareMode.h"
#include "tavu/cast.h"
#include "tavu/localize.h"
#include "tavu/mutex.h"
#include "tavu/stringConv.h"

#include <memory>
#include <string>

namespace tavu {

namespace {

constexpr std::int32_t FileSystemsGrowthStep = 10;
constexpr std::int64_t MicrosPerMilli = 1000;

// The stream copy moves this much per read and write.
constexpr std::int32_t StreamCopyBufferSize = 65536;

String fileMessage(const char* key, const char* defaultText, const IURI& src, const IURI& dest)
{
    return localize(String(key), String(defaultText))
        .replaceAll(String("%SRC%"), src.toString())
        .replaceAll(String("%DEST%"), dest.toString());
}

std::wstring lowerPath(const IURI& uri)
{
    std::wstring path;
    if (uri.hasPath() && !uri.getPath().isEmpty()) {
        String text = toWChar(uri.getPath().mapCase());
        path.assign(wideText(text), static_cast<std::size_t>(text.byteLength()) / sizeof(wchar_t));
    }
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    if (path.empty() || path.back() != L'/') path += L'/';
    return path;
}

// Whether two folder URIs of one scheme and authority name the same folder or one lies in the
// other's tree; letter case is ignored, as the Windows file system does.
bool overlapping(const IURI& first, const IURI& second)
{
    if (first.hasScheme() != second.hasScheme()) return false;
    if (first.hasScheme() && !first.isScheme(second.getScheme())) return false;
    if (!(first.getAuthority().mapCase() == second.getAuthority().mapCase())) return false;
    const std::wstring a = lowerPath(first);
    const std::wstring b = lowerPath(second);
    return a.compare(0, b.size(), b) == 0 || b.compare(0, a.size(), a) == 0;
}

// Whether uri names a place below folder: the same scheme and authority, and a path that,
// dot segments taken out of both, runs on from the folder's.
bool isBelow(const IURI& uri, const IURI& folder)
{
    if (!uri.hasScheme() || !folder.hasScheme() || !uri.isScheme(folder.getScheme())) return false;
    if (uri.hasAuthority() != folder.hasAuthority()) return false;
    if (uri.hasAuthority() && !uri.getRawAuthority()->equals(folder.getRawAuthority().get(), 0, -1)) return false;
    String inner = uri.getRawPath();
    String outer = folder.getRawPath();
    if (inner.isNull() || outer.isNull()) return false;
    CURI::removeDotSegments(inner);
    CURI::removeDotSegments(outer);
    return inner.length() > outer.length() && inner->startsWith(outer.get(), 0);
}

// Whether the stream manager opens the URI for reading: a missing file is no error here.
bool readableThroughStreams(const IURI& uri)
{
    try {
        return static_cast<bool>(getStreamManager()->tryOpenInStream(uri, ShareMode::Read));
    } catch (const CFileNotFoundError&) {
        return false;
    }
}

[[noreturn]] void throwNotSupported(const IURI& uri)
{
    throw CURITypeNotSupportedError(&uri);
}

} // namespace

CFileSystemManager::CFileSystemManager()
    : mutex_(createMutex()), fileSystems_(P<IArray>::adopt(new CArray(FileSystemsGrowthStep)))
{
}

CFileSystemManager::~CFileSystemManager()
{
    // The file systems hold the manager only weakly: it leaves them before it goes.
    if (!volumeListeners_.isEmpty())
        for (std::int32_t i = fileSystems_->getCount() - 1; i >= 0; --i)
            fileSystemAt(i)->removeVolumeListener(this);
    volumeListeners_.clear();
    fileSystems_.reset();
    mutex_.reset();
}

IFileSystem* CFileSystemManager::fileSystemAt(std::int32_t index) const
{
    return dynamicCast<IFileSystem>(fileSystems_->get(index));
}

IFileSystem* CFileSystemManager::chooseFor(const IURI& uri, Order order) const
{
    std::int32_t count = fileSystems_->getCount();
    for (std::int32_t n = 0; n < count; ++n) {
        IFileSystem* fs = fileSystemAt(order == Order::backward ? count - 1 - n : n);
        if (fs && fs->isURISupported(uri)) return fs;
    }
    return nullptr;
}

IFileSystem* CFileSystemManager::chooseForVolumeId(const String& volumeId) const
{
    for (std::int32_t i = fileSystems_->getCount() - 1; i >= 0; --i) {
        IFileSystem* fs = fileSystemAt(i);
        if (fs && fs->isVolumeIDSupported(volumeId)) return fs;
    }
    return nullptr;
}

bool CFileSystemManager::isURISupported(const IURI& uri)
{
    MutexLock hold(mutex_.get());
    return chooseFor(uri, Order::backward) != nullptr;
}

bool CFileSystemManager::isVolumeIDSupported(const String& volumeId)
{
    MutexLock hold(mutex_.get());
    return chooseForVolumeId(volumeId) != nullptr;
}

P<IFileSystemVolume> CFileSystemManager::getVolume(const IURI& uri)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::backward);
    if (!fs) throwNotSupported(uri);
    return fs->getVolume(uri);
}

P<IFileSystemVolume> CFileSystemManager::getVolumeByID(const String& volumeId)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseForVolumeId(volumeId);
    if (!fs) throw CInvalidVolumeIDError(volumeId);
    return fs->getVolumeByID(volumeId);
}

P<IConstEnum> CFileSystemManager::getVolumes(const String& scheme)
{
    MutexLock hold(mutex_.get());
    P<CConstArray> gathered = makeConstArray(__FILE__, __LINE__);
    for (std::int32_t i = 0; i < fileSystems_->getCount(); ++i) {
        P<IConstEnum> part = fileSystemAt(i)->getVolumes(scheme);
        if (part) gathered->appendEnum(part.get());
    }
    return gathered->getConstEnum();
}

P<IConstEnum> CFileSystemManager::getRootURIs()
{
    MutexLock hold(mutex_.get());
    P<CConstArray> gathered = makeConstArray(__FILE__, __LINE__);
    for (std::int32_t i = 0; i < fileSystems_->getCount(); ++i) {
        P<IConstEnum> part = fileSystemAt(i)->getRootURIs();
        if (part) gathered->appendEnum(part.get());
    }
    return gathered->getConstEnum();
}

std::int64_t CFileSystemManager::getFreeSpace(const IURI& uri)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::backward);
    if (!fs) throwNotSupported(uri);
    return fs->getFreeSpace(uri);
}

P<IConstEnum> CFileSystemManager::getPathURIs(const IURI& uri)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::backward);
    if (!fs) throwNotSupported(uri);
    return fs->getPathURIs(uri);
}

P<IFileObjectCursor> CFileSystemManager::openFolderCursor(const IURI& uri, const String& filter)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::backward);
    if (!fs) throwNotSupported(uri);
    return fs->openFolderCursor(uri, filter);
}

P<IFileObjectCursor> CFileSystemManager::openShellFolderCursor(const IURI& uri)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::backward);
    if (!fs) throwNotSupported(uri);
    return fs->openShellFolderCursor(uri);
}

bool CFileSystemManager::isVirtualURI(const IURI& uri)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::forward);
    if (!fs) throwNotSupported(uri);
    return fs->isVirtualURI(uri);
}

P<IFileObject> CFileSystemManager::getFileObject(const IURI& uri)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::backward);
    if (!fs) throwNotSupported(uri);
    return fs->getFileObject(uri);
}

P<IIcon> CFileSystemManager::getIcon()
{
    return nullptr;
}

P<IBase> CFileSystemManager::getAuxiliaryObject(std::int32_t)
{
    return nullptr;
}

P<IFileInformation> CFileSystemManager::getFileInformation(const IURI& uri)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::forward);
    if (!fs) throwNotSupported(uri);
    return fs->getFileInformation(uri);
}

bool CFileSystemManager::copyFile(const IURI& src, const IURI& dest, bool overwrite, ICopyProgressListener* progress)
{
    if (src.isEmpty() || src.isFolder() || dest.isEmpty() || dest.isFolder())
        throw CInvalidArgError(String(), String());
    bool completed = false;
    {
        MutexLock hold(mutex_.get());
        if (IFileSystem* fs = chooseFor(dest, Order::backward)) return fs->copyFile(src, dest, overwrite, progress);
        completed = copyThroughStreams(src, dest, overwrite, progress);
    }
    if (!completed) deleteFile(dest, false);
    return completed;
}

bool CFileSystemManager::copyThroughStreams(const IURI& src, const IURI& dest, bool overwrite,
                                            ICopyProgressListener* progress)
{
    // No file system knows dest, so the manager's own fileExists cannot see it; the streams
    // that would write it can.
    if (!overwrite && (fileExists(dest) || readableThroughStreams(dest)))
        throw CFileError(fileMessage("tavu.CFileSystemManager.CopyFile.Error.FileExists",
                                     "Error copying file '%SRC%' to '%DEST%'. The file already exists.", src, dest),
                         nullptr);
    P<IInStream> in = getStreamManager()->openInStream(src, ShareMode::Read);
    P<IOutStream> out = getStreamManager()->openOutStream(dest, ShareMode::None, CreationMode::CreateOrTruncate, false);
    std::unique_ptr<char[]> buffer(new char[StreamCopyBufferSize]);
    const std::uint64_t total = static_cast<std::uint64_t>(in->getSize());
    bool completed = true;
    while (!in->isEndOfStream()) {
        std::int32_t n = in->read(buffer.get(), StreamCopyBufferSize);
        // A failed read must not pass for the end of a complete copy.
        if (n < 0) throw CException(String("Input stream read error"), String::emptyUTF8());
        if (progress && !progress->progress(static_cast<std::uint64_t>(in->getPosition()), total)) {
            completed = false;
            break;
        }
        if (n > 0)
            out->write(buffer.get(), n);
        else
            // A source that has nothing yet: give the thread away instead of spinning.
            getThreadManager()->yield(true);
    }
    in->close();
    out->close();
    return completed;
}

bool CFileSystemManager::deleteFile(const IURI& uri, bool undoable)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::forward);
    return fs && fs->deleteFile(uri, undoable);
}

bool CFileSystemManager::deleteFolder(const IURI& uri, bool undoable)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::forward);
    return fs && fs->deleteFolder(uri, undoable);
}

bool CFileSystemManager::deleteFolderTree(const IURI& uri, bool undoable)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::forward);
    return fs && fs->deleteFolderTree(uri, undoable);
}

bool CFileSystemManager::createFolder(const IURI& uri, bool failIfExists)
{
    MutexLock hold(mutex_.get());
    IFileSystem* fs = chooseFor(uri, Order::forward);
    if (!fs) throwNotSupported(uri);
    return fs->createFolder(uri, failIfExists);
}

void CFileSystemManager::registerFileSystem(IFileSystem* fileSystem)
{
    if (!fileSystem) throw CInvalidArgError(String("fileSystem"), String("registerFileSystem"), this);
    MutexLock hold(mutex_.get());
    fileSystems_->append(fileSystem);
    if (!volumeListeners_.isEmpty()) fileSystem->addVolumeListener(this);
}

void CFileSystemManager::unregisterFileSystem(IFileSystem* fileSystem)
{
    MutexLock hold(mutex_.get());
    // The array drops its reference on removal; this one keeps the object alive for the call.
    P<IFileSystem> keep = fileSystem;
    if (fileSystem && fileSystems_->remove(fileSystem)) fileSystem->removeVolumeListener(this);
}

P<IFileObject> CFileSystemManager::lookUpFileObject(const IURI& uri)
{
    try {
        return getFileObject(uri);
    } catch (...) {
        return nullptr;
    }
}

std::uint64_t CFileSystemManager::getFileSize(const IURI& uri)
{
    if (uri.isEmpty() || uri.isFolder()) throw CFileNotFoundError(&uri);
    P<IFileObject> object = lookUpFileObject(uri);
    if (!object || object->isFolder()) throw CFileNotFoundError(&uri);
    return static_cast<std::uint64_t>(object->getSize());
}

P<IFileTimes> CFileSystemManager::getFileTimes(const IURI& uri)
{
    if (uri.isEmpty() || uri.isFolder()) throw CFileNotFoundError(&uri);
    P<IFileObject> object = lookUpFileObject(uri);
    if (!object) throw CFileNotFoundError(&uri);
    return P<IFileTimes>::adopt(new CFileTimes(object->getCreationTime() / MicrosPerMilli,
                                               object->getLastAccessTime() / MicrosPerMilli,
                                               object->getLastWriteTime() / MicrosPerMilli, false));
}

bool CFileSystemManager::fileExists(const IURI& uri)
{
    if (uri.isEmpty() || uri.isFolder()) return false;
    P<IFileObject> object = lookUpFileObject(uri);
    return object && object->isFile();
}

bool CFileSystemManager::folderExists(const IURI& uri)
{
    if (uri.isEmpty() || !uri.isFolder()) return false;
    P<IFileObject> object = lookUpFileObject(uri);
    return object && object->isFolder();
}

void CFileSystemManager::moveFile(const IURI& src, const IURI& dest, bool overwrite, ICopyProgressListener* progress)
{
    if (src.isEmpty() || src.isFolder() || dest.isEmpty() || dest.isFolder())
        throw CInvalidArgError(String(), String());
    // A stopped copy may have left a partial destination: only a complete one replaces the
    // source.
    if (copyFile(src, dest, overwrite, progress) && fileExists(dest)) deleteFile(src, true);
}

void CFileSystemManager::moveFile(const IURI& src, const IURI& dest, bool overwrite)
{
    moveFile(src, dest, overwrite, nullptr);
}

void CFileSystemManager::moveFolder(const IURI& src, const IURI& dest, bool overwrite)
{
    if (src.isEmpty() || !src.isFolder() || dest.isEmpty() || !dest.isFolder())
        throw CInvalidArgError(String(), String());
    // Overwriting deletes the destination tree first: were it the source or inside it (or the
    // source inside it), the move would destroy what it was to move.
    if (overlapping(src, dest)) throw CInvalidArgError(String("dest"), String("CFileSystemManager::moveFolder"), this);
    copyFolderTree(src, dest, overwrite);
    if (folderExists(dest)) deleteFolderTree(src, true);
}

void CFileSystemManager::copyFolderTree(const IURI& src, const IURI& dest, bool overwrite)
{
    if (src.isEmpty() || !src.isFolder() || dest.isEmpty() || !dest.isFolder())
        throw CInvalidArgError(String(), String());
    if (overwrite && folderExists(dest)) deleteFolderTree(dest, false);
    if (folderExists(dest))
        throw CFileError(fileMessage("tavu.CFileSystemManager.MoveFolderFailed.FolderExists",
                                     "Error moving folder '%SRC%' to '%DEST%'. The folder already exists.", src, dest),
                         nullptr);
    createFolder(dest, false);
    if (!folderExists(dest))
        throw CFileError(fileMessage("tavu.CFileSystemManager.MoveFolderFailed.CreateFolder",
                                     "Error moving folder '%SRC%' to '%DEST%'. Could not create the folder.", src, dest),
                         nullptr);
    P<IFileObjectCursor> cursor = openFolderCursor(src, String(L""));
    while (cursor->next()) {
        P<IURI> item = cursor->getURI();
        P<IURI> target = item->clone();
        target->makeRelative(src);
        target->resolve(dest);
        // An entry whose URI is not written below src as src is (src with dot segments, which
        // the entries have resolved) is made relative into a climb out of dest.
        if (!isBelow(*target, dest))
            throw CFileError(fileMessage("tavu.CFileSystemManager.MoveFolderFailed", "Error moving folder '%SRC%' to '%DEST%'.",
                                         src, dest),
                             nullptr);
        if (cursor->isFolder()) {
            copyFolderTree(*item, *target, overwrite);
            continue;
        }
        bool copied = false;
        try {
            copied = copyFile(*item, *target, overwrite, nullptr);
        } catch (const CError&) {
        }
        // An incomplete tree must not let the source tree be deleted.
        if (!copied)
            throw CFileError(fileMessage("tavu.CFileSystemManager.MoveFolderFailed", "Error moving folder '%SRC%' to '%DEST%'.",
                                         src, dest),
                             nullptr);
    }
}

void CFileSystemManager::addListener(IFileSystemVolumeListener* listener, bool owned)
{
    MutexLock hold(mutex_.get());
    volumeListeners_.append(listener, owned);
    if (volumeListeners_.getCount() == 1)
        for (std::int32_t i = fileSystems_->getCount() - 1; i >= 0; --i)
            fileSystemAt(i)->addVolumeListener(this);
}

void CFileSystemManager::addVolumeListener(IFileSystemVolumeListener* listener)
{
    addListener(listener, false);
}

void CFileSystemManager::addOwnedVolumeListener(IFileSystemVolumeListener* listener)
{
    addListener(listener, true);
}

void CFileSystemManager::removeVolumeListener(IFileSystemVolumeListener* listener)
{
    MutexLock hold(mutex_.get());
    volumeListeners_.remove(listener);
    if (volumeListeners_.isEmpty())
        for (std::int32_t i = fileSystems_->getCount() - 1; i >= 0; --i)
            fileSystemAt(i)->removeVolumeListener(this);
}

void CFileSystemManager::relay(bool arrived, IURI* volume)
{
    MutexLock hold(mutex_.get());
    for (std::int32_t i = volumeListeners_.getCount() - 1; i >= 0; --i) {
        // A listener may remove itself (or another) while it is called.
        if (i >= volumeListeners_.getCount()) continue;
        P<IFileSystemVolumeListener> listener = volumeListeners_.get(i);
        if (!listener) continue;
        if (arrived) listener->volumeArrived(this, volume);
        else listener->volumeRemoved(this, volume);
    }
}

void CFileSystemManager::volumeArrived(IFileSystem*, IURI* volume)
{
    relay(true, volume);
}

void CFileSystemManager::volumeRemoved(IFileSystem*, IURI* volume)
{
    relay(false, volume);
}

} // namespace tavu
