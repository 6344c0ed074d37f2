#include "tavu/win32/CFileSystem.h"

#include "tavu/CCastError.h"
#include "tavu/CConstArray.h"
#include "tavu/CInvalidVolumeIDError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/IConstEnum.h"
#include "tavu/IFileInformation.h"
#include "tavu/IFileObjectCursor.h"
#include "tavu/IIcon.h"
#include "tavu/IMutex.h"
#include "tavu/IPathes.h"
#include "tavu/IString.h"
#include "tavu/IURI.h"
#include "tavu/cast.h"
#include "tavu/mutex.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CFileInformation.h"
#include "tavu/win32/CFileSystemFileObject.h"
#include "tavu/win32/CFileSystemFolderCursor.h"
#include "tavu/win32/CFileSystemVolume.h"

#include <dbt.h>

namespace tavu::win32 {

namespace {

// Bits of a volume broadcast's unit mask: A to Z.
constexpr int DriveLetters = 26;

bool endsWithSeparator(const String& path)
{
    String w = toWChar(path);
    std::int32_t n = w.length();
    return n > 0 && (wideText(w)[n - 1] == L'\\' || wideText(w)[n - 1] == L'/');
}

} // namespace

CFileSystem::CFileSystem() : lock_(createMutex()), operations_(P<IPathes>())
{
    createPathes(pathes_);
    operations_ = CFileOperations(pathes_);
}

CFileSystem::~CFileSystem()
{
    __atomic_store_n(&cancel_, 1, __ATOMIC_SEQ_CST);
    if (messageWindow_) messageWindow_->removeMessageListener(this);
    messageWindow_.reset();
    pathes_.reset();
    volumeListeners_.clear();
    lock_.reset();
}

String CFileSystem::volumeRootOf(const String& path, const String& volumePathName)
{
    String root = volumePathName;
    if (root.isEmpty()) {
        String w = toWChar(path);
        const wchar_t* p = wideText(w);
        std::int32_t n = w.length();
        if (n >= 2 && p[0] == L'\\' && p[1] == L'\\') {
            std::int32_t first = -1;
            for (std::int32_t i = 2; i < n; ++i)
                if (p[i] == L'\\') { first = i; break; }
            std::int32_t second = -1;
            for (std::int32_t i = first + 1; first >= 0 && i < n; ++i)
                if (p[i] == L'\\') { second = i; break; }
            root = second >= 0 ? fromWChar(p, second) : w;
        } else {
            if (n < 2 || p[1] != L':') throw CURITypeNotSupportedError(nullptr);
            root = fromWChar(p, 2);
        }
    }
    return endsWithSeparator(root) ? root : root + L"\\";
}

bool CFileSystem::isURISupported(const IURI& uri)
{
    return uri.isScheme(String(FileScheme)) || uri.isScheme(String(ShellIdScheme));
}

bool CFileSystem::isVolumeIDSupported(const String& volumeId)
{
    String w = toWChar(volumeId);
    const char* prefix = CFileSystemVolume::IdPrefix;
    for (std::int32_t i = 0; prefix[i] != '\0'; ++i)
        if (i >= w.length() || wideText(w)[i] != static_cast<wchar_t>(prefix[i])) return false;
    return true;
}

P<IFileSystemVolume> CFileSystem::getVolume(const IURI& uri)
{
    P<IURI> file = toFileURI(uri);
    String path = pathes_->toWindowsPath(*file, false);
    String root = volumeRootOf(path, volumeManager_.getVolumePathName(path));
    return P<IFileSystemVolume>::adopt(new CFileSystemVolume(root));
}

P<IFileSystemVolume> CFileSystem::getVolumeByID(const String& volumeId)
{
    if (!isVolumeIDSupported(volumeId)) throw CInvalidVolumeIDError(volumeId);
    return P<IFileSystemVolume>::adopt(new CFileSystemVolume(volumeId));
}

P<IConstEnum> CFileSystem::getVolumes(const String& scheme)
{
    P<CConstArray> volumes = makeConstArray(__FILE__, __LINE__);
    if (!scheme.isNull() && !(scheme == FileScheme)) return volumes->getConstEnum();
    P<IConstEnum> names;
    if (volumeManager_.entryPoints().getVolumeNameForVolumeMountPoint) names = volumeManager_.getVolumeNames();
    if (!names) names = volumeManager_.getLogicalDrives();
    while (names->hasMoreElements()) {
        PC<IBase> element = names->nextConstElement();
        const auto* name = dynamic_cast<const IString*>(element.get());
        if (!name) continue;
        P<IFileSystemVolume> volume = P<IFileSystemVolume>::adopt(
            new CFileSystemVolume(String(CFileSystemVolume::IdPrefix) + String(const_cast<IString*>(name))));
        volumes->append(volume.get());
    }
    return volumes->getConstEnum();
}

void CFileSystem::addVolumeListener(IFileSystemVolumeListener* listener)
{
    MutexLock hold(lock_.get());
    volumeListeners_.append(listener, false);
    watchDeviceChanges();
}

void CFileSystem::addOwnedVolumeListener(IFileSystemVolumeListener* listener)
{
    MutexLock hold(lock_.get());
    volumeListeners_.append(listener, true);
    watchDeviceChanges();
}

void CFileSystem::watchDeviceChanges()
{
    if (messageWindow_) return;
    messageWindow_ = makeMessageWindow();
    messageWindow_->addMessageListener(this);
}

HWND CFileSystem::getNotificationWindow()
{
    MutexLock hold(lock_.get());
    return messageWindow_ ? messageWindow_->getWindow() : nullptr;
}

void CFileSystem::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_DEVICECHANGE) return;
    {
        MutexLock hold(lock_.get());
        if (volumeListeners_.isEmpty()) return;
    }
    if (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE) return;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME) return;
    const DWORD units = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam)->dbcv_unitmask;
    for (int drive = 0; drive < DriveLetters; ++drive) {
        if (!(units & (1u << drive))) continue;
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive), L':', L'\\', L'\0'};
        notifyVolumeListeners(String(root), wParam == DBT_DEVICEARRIVAL);
    }
}

bool CFileSystem::notifyVolumeListeners(const String& rootPath, bool arrived)
{
    if (rootPath.isNull() || rootPath.isEmpty()) return false;
    P<IURI> volume = pathes_->toURI(rootPath);
    if (!volume) return false;
    std::int32_t count = 0;
    {
        MutexLock hold(lock_.get());
        count = volumeListeners_.getCount();
    }
    // From the last to the first, so that a listener may remove itself during its call. Other
    // threads add and remove listeners meanwhile: each entry is taken, with a reference, under
    // the lock, and called without it.
    for (std::int32_t i = count - 1; i >= 0; --i) {
        P<IFileSystemVolumeListener> listener;
        {
            MutexLock hold(lock_.get());
            if (i < volumeListeners_.getCount()) listener = volumeListeners_.get(i);
        }
        if (!listener) continue;
        if (arrived) listener->volumeArrived(this, volume.get());
        else listener->volumeRemoved(this, volume.get());
    }
    return true;
}

void CFileSystem::removeVolumeListener(IFileSystemVolumeListener* listener)
{
    MutexLock hold(lock_.get());
    volumeListeners_.remove(listener);
}

bool CFileSystem::hasVolumeListener(IFileSystemVolumeListener* listener)
{
    MutexLock hold(lock_.get());
    return volumeListeners_.contains(listener);
}

std::int64_t CFileSystem::getFreeSpace(const IURI& uri)
{
    P<IFileSystemVolume> volume = getVolume(uri);
    auto* windowsVolume = dynamicCast<IWin32FileSystemVolume>(volume.get());
    if (!windowsVolume) throw CCastError(volume.get(), typeid(IWin32FileSystemVolume));
    return static_cast<std::int64_t>(windowsVolume->getFreeSpaceAvailable());
}

P<IFileObjectCursor> CFileSystem::openFolderCursor(const IURI& uri, const String& filter)
{
    P<IURI> file = toFileURI(uri);
    return P<IFileObjectCursor>::adopt(new CFileSystemFolderCursor(*file, filter));
}

bool CFileSystem::isVirtualURI(const IURI& uri)
{
    return !uri.isScheme(String(FileScheme));
}

P<IBase> CFileSystem::getAuxiliaryObject(std::int32_t)
{
    return nullptr;
}

P<IFileInformation> CFileSystem::getFileInformation(const IURI& uri)
{
    return P<IFileInformation>::adopt(new CFileInformation(uri));
}

bool CFileSystem::copyFile(const IURI& src, const IURI& dest, bool overwrite, ICopyProgressListener* progress)
{
    return operations_.copyFile(src, dest, overwrite, progress, &cancel_);
}

bool CFileSystem::deleteFile(const IURI& uri, bool undoable)
{
    return operations_.deleteFile(uri, undoable);
}

bool CFileSystem::deleteFolder(const IURI& uri, bool undoable)
{
    return operations_.deleteFolder(uri, undoable);
}

bool CFileSystem::deleteFolderTree(const IURI& uri, bool undoable)
{
    return operations_.deleteFolderTree(uri, undoable);
}

bool CFileSystem::createFolder(const IURI& uri, bool failIfExists)
{
    return operations_.createFolder(uri, failIfExists);
}

} // namespace tavu::win32
