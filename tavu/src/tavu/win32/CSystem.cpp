#include "tavu/win32/CSystem.h"

#include "tavu/CArray.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CURI.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/IFileObject.h"
#include "tavu/IFileSystemManager.h"
#include "tavu/CGlobalObjFactory.h"
#include "tavu/CNoSuchObjectError.h"
#include "tavu/IAction.h"
#include "tavu/IEnum.h"
#include "tavu/IWorkLoopListener.h"
#include "tavu/cast.h"
#include "tavu/mutex.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CFileMover.h"
#include "tavu/win32/CFileTimes.h"
#include "tavu/win32/CFileOperations.h"
#include "tavu/win32/CLocalCopy.h"
#include "tavu/win32/CSpecialFolders.h"
#include "tavu/win32/CUniqueItems.h"
#include "tavu/win32/fileQueries.h"
#include "tavu/win32/graphicsAdapterList.h"
#include "tavu/win32/networkAdapterList.h"
#include "tavu/win32/rebaseURI.h"
#include "tavu/win32/validFileNames.h"
#include "tavu/win32/LibraryHandle.h"
#include "tavu/win32/versionTests.h"

#include <mmsystem.h>
#include <shlwapi.h>

#include <cstdlib>
#include <memory>

namespace tavu {

void createSystem(P<ISystem>& out)
{
    out = P<ISystem>::adopt(new win32::CSystem);
}

P<ISystem>& getSystem()
{
    static const char key = 0;
    return CGlobalObjFactory::access<ISystem>(&key, createSystem);
}

} // namespace tavu

namespace tavu::win32 {

namespace {

// "file" URIs are served here; any other goes to the file-system manager. A pair is local
// only when both are.
bool isLocal(const IURI& uri)
{
    return uri.isScheme(String("file"));
}

bool isLocalPair(const IURI& source, const IURI& target)
{
    return isLocal(source) && isLocal(target);
}

} // namespace

namespace {

constexpr std::int32_t QueueCapacity = 10;
constexpr DWORD FirstModuleNameCapacity = 1000;
constexpr DWORD DllVersionRecordSize = 20;
// The version that shell libraries without a version of their own are taken to have.
constexpr std::uint32_t UnversionedShellLibrary = 0x40000;

// Releases a held lock for one scope and takes it again, also when the scope throws.
class Unlocked {
public:
    explicit Unlocked(IMutex* lock) : lock_(lock) { lock_->unlock(); }
    ~Unlocked() { lock_->lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    IMutex* lock_;
};

// Set while a work tick pumps the waiting messages on this thread. A timer tick that fell
// due meanwhile (of this system or of another on the thread) is merged into the running
// tick: run there, it would start a tick inside it, and workers slower than their timer
// would nest ticks until the stack runs out.
class PumpingInATick {
public:
    PumpingInATick() : outer_(active_) { active_ = true; }
    ~PumpingInATick() { active_ = outer_; }
    PumpingInATick(const PumpingInATick&) = delete;
    PumpingInATick& operator=(const PumpingInATick&) = delete;
    static bool now() { return active_; }

private:
    static thread_local bool active_;
    bool outer_;
};

thread_local bool PumpingInATick::active_ = false;

std::uint32_t packVersion(std::uint32_t major, std::uint32_t minor)
{
    return (major << 16) | (minor & 0xFFFFu);
}

} // namespace

std::int32_t CSystem::timerIntervalFor(std::int32_t period)
{
    if (period == 0) return IdleTimerInterval;
    if (period < MinimumTimerInterval) return MinimumTimerInterval;
    return period;
}

CSystem::CSystem()
    : temporaryItems_(makeArray(__FILE__, __LINE__, QueueCapacity))
{
    pathes_ = getPathes();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    lock_ = createMutex();
    lineSeparator_ = String("\r\n");
    __atomic_exchange_n(&stopRequested_, std::uint8_t{0}, __ATOMIC_SEQ_CST);
    messageWindowEnabled_ = true;
    if (isOSVersionAtLeast(5, 0, NoVersion, NoVersion)) {
        // The library stays loaded for the life of the process.
        if (HMODULE secur32 = LoadLibraryA("secur32.dll"))
            getUserNameEx_ = reinterpret_cast<GetUserNameExFunction>(
                reinterpret_cast<void*>(GetProcAddress(secur32, "GetUserNameExW")));
    }
    createWindowAndTimer();
    std::srand(timeGetTime());
    readExecutableURI();
}

CSystem::~CSystem()
{
    {
        MutexLock hold(lock_.get());
        dropWindowAndTimer();
        while (!workers().isEmpty()) {
            P<IWorker> first = workers().get(0);
            if (first) {
                CWorkerManager::removeWorker(first.get());
            } else {
                workers().remove(nullptr);
            }
        }
        workLoopListeners_.clear();
    }
    while (IdleCallback* node = idleCallbacks_) {
        idleCallbacks_ = node->next;
        delete node;
    }
}

void CSystem::createWindowAndTimer()
{
    messageWindow_ = makeMessageWindow();
    timer_ = makeWindowTimer(messageWindow_->getWindow());
    timer_->addTimerListener(this);
    timer_->setInterval(timerIntervalFor(CWorkerManager::getPeriod()));
    timer_->start();
}

void CSystem::dropWindowAndTimer()
{
    if (timer_) {
        timer_->stop();
        timer_->removeTimerListener(this);
        timer_.reset();
    }
    messageWindow_.reset();
}

void CSystem::readExecutableURI()
{
    DWORD capacity = FirstModuleNameCapacity;
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[capacity + 1]);
    DWORD length = GetModuleFileNameW(nullptr, buffer.get(), capacity);
    while (length >= capacity) {
        capacity *= 2;
        buffer.reset(new wchar_t[capacity + 1]);
        length = GetModuleFileNameW(nullptr, buffer.get(), capacity);
    }
    if (length == 0) return;
    executableURI_ = pathes_->toURI(fromWChar(buffer.get(), static_cast<std::int32_t>(length)));
}

void CSystem::addMessageHandler(IWin32SystemMessageHandler* handler)
{
    messageHandlers_.append(handler, false);
}

bool CSystem::removeMessageHandler(IWin32SystemMessageHandler* handler)
{
    return messageHandlers_.remove(handler);
}

bool CSystem::dispatchToHandlers(const MSG& message)
{
    for (std::int32_t i = messageHandlers_.getCount(); i-- > 0;) {
        if (i >= messageHandlers_.getCount()) continue;
        if (IWin32SystemMessageHandler* handler = messageHandlers_.get(i))
            if (handler->handleMessage(message)) return true;
    }
    return false;
}

bool CSystem::handle(const MSG& message)
{
    if (dispatchToHandlers(message)) return true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return false;
}

void CSystem::waitAndHandle()
{
    MSG message;
    BOOL result = GetMessageW(&message, nullptr, 0, 0);
    if (result == -1) return;
    bool consumed = handle(message);
    if (result == 0 && !consumed) requestStop();
}

void CSystem::runIdleCallbacks()
{
    for (IdleCallback* node = idleCallbacks_; node; node = node->next) node->routine.run();
}

P<CMessageWindow> CSystem::getMessageWindow()
{
    MutexLock hold(lock_.get());
    return messageWindow_;
}

P<CWindowTimer> CSystem::getTimer()
{
    MutexLock hold(lock_.get());
    return timer_;
}

// --- worker face ---

void CSystem::work()
{
    MutexLock hold(lock_.get());
    for (std::int32_t i = workers().getCount(); i-- > 0;) {
        if (i >= workers().getCount()) continue;
        P<IWorker> worker = workers().get(i);
        if (!worker) continue;
        Unlocked open(lock_.get());
        worker->work();
    }
    std::int32_t handled = 0;
    {
        Unlocked open(lock_.get());
        PumpingInATick pumping;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) requestStop();
            handle(message);
            ++handled;
        }
    }
    while (!pendingActions_.empty()) {
        P<IAction> action = std::move(pendingActions_.front());
        pendingActions_.pop_front();
        Unlocked open(lock_.get());
        action->run();
        ++handled;
    }
    if (handled > 0) runIdleCallbacks();
}

std::int32_t CSystem::getPeriod()
{
    MutexLock hold(lock_.get());
    return CWorkerManager::getPeriod();
}

void CSystem::attach(IWorkerManager* manager)
{
    MutexLock hold(lock_.get());
    CWorkerManager::attach(manager);
}

bool CSystem::detach(IWorkerManager* manager)
{
    MutexLock hold(lock_.get());
    return CWorkerManager::detach(manager);
}

void CSystem::addWorker(IWorker* worker)
{
    MutexLock hold(lock_.get());
    CWorkerManager::addWorker(worker);
}

void CSystem::addOwnedWorker(IWorker* worker)
{
    MutexLock hold(lock_.get());
    CWorkerManager::addOwnedWorker(worker);
}

void CSystem::removeWorker(IWorker* worker)
{
    MutexLock hold(lock_.get());
    CWorkerManager::removeWorker(worker);
}

void CSystem::workerChanged(IWorker* worker)
{
    MutexLock hold(lock_.get());
    CWorkerManager::workerChanged(worker);
    if (timer_) timer_->setInterval(timerIntervalFor(CWorkerManager::getPeriod()));
}

void CSystem::onTimer()
{
    if (PumpingInATick::now()) return;
    work();
}

// --- message loop ---

void CSystem::runMessageLoop()
{
    MutexLock hold(lock_.get());
    while (!isStopRequested()) {
        bool idleWork = idleCallbacks_ != nullptr || !workLoopListeners_.isEmpty();
        Unlocked open(lock_.get());
        if (!idleWork) {
            waitAndHandle();
            continue;
        }
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) requestStop();
            handle(message);
            continue;
        }
        {
            MutexLock idle(lock_.get());
            runIdleCallbacks();
            for (std::int32_t i = 0; i < workLoopListeners_.getCount(); ++i)
                if (IWorkLoopListener* listener = workLoopListeners_.get(i)) listener->onIdle();
        }
        waitAndHandle();
    }
}

void CSystem::pumpMessage()
{
    MSG message;
    BOOL result = GetMessageW(&message, nullptr, 0, 0);
    if (result == -1) return;
    MutexLock hold(lock_.get());
    bool consumed = handle(message);
    if (result == 0 && !consumed) requestStop();
}

bool CSystem::pumpPendingMessage()
{
    MutexLock hold(lock_.get());
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (message.message == WM_QUIT) requestStop();
    handle(message);
    return true;
}

void CSystem::postAction(IAction* action)
{
    MutexLock hold(lock_.get());
    pendingActions_.emplace_back(action);
}

void CSystem::requestStop()
{
    MutexLock hold(lock_.get());
    __atomic_exchange_n(&stopRequested_, std::uint8_t{1}, __ATOMIC_SEQ_CST);
    if (messageWindow_) messageWindow_->postMessage(WakeUpMessage, 0, 0);
}

bool CSystem::isStopRequested()
{
    MutexLock hold(lock_.get());
    return __atomic_load_n(&stopRequested_, __ATOMIC_SEQ_CST) != 0;
}

void CSystem::setLoopValue(std::uint32_t value)
{
    MutexLock hold(lock_.get());
    loopValue_ = value;
}

std::uint32_t CSystem::getLoopValue()
{
    MutexLock hold(lock_.get());
    return loopValue_;
}

void CSystem::setMessageWindowEnabled(bool enabled)
{
    MutexLock hold(lock_.get());
    dropWindowAndTimer();
    messageWindowEnabled_ = enabled;
    if (enabled) createWindowAndTimer();
}

void CSystem::addWorkLoopListener(IWorkLoopListener* listener)
{
    workLoopListeners_.append(listener, false);
}

void CSystem::adoptWorkLoopListener(IWorkLoopListener* listener)
{
    workLoopListeners_.append(listener, true);
}

bool CSystem::removeWorkLoopListener(IWorkLoopListener* listener)
{
    return workLoopListeners_.remove(listener);
}

IdleCallback** CSystem::getIdleCallbacks()
{
    return &idleCallbacks_;
}

// --- sub-systems ---

void CSystem::addSubSystem(const String& type, IBase* object)
{
    MutexLock hold(lock_.get());
    subSystems_.add(type, object);
}

bool CSystem::removeSubSystem(const String& type, IBase* object)
{
    MutexLock hold(lock_.get());
    return subSystems_.remove(type, object);
}

P<IEnum> CSystem::getSubSystems(const String& type)
{
    MutexLock hold(lock_.get());
    return subSystems_.getEnum(type);
}

P<IBase> CSystem::findSubSystem(const String& type)
{
    MutexLock hold(lock_.get());
    P<IEnum> objects = subSystems_.getEnum(type);
    if (!objects->hasMoreElements()) return nullptr;
    return objects->nextElement();
}

P<IBase> CSystem::getSubSystem(const String& type)
{
    MutexLock hold(lock_.get());
    P<IBase> object = findSubSystem(type);
    if (!object) throw CNoSuchObjectError(String("No sub system of type ") + type + " was found.");
    return object;
}

// --- paths ---

String CSystem::toWindowsPath(const IURI& uri, bool textForOtherSchemes)
{
    return pathes_->toWindowsPath(uri, textForOtherSchemes);
}

P<IURI> CSystem::toURI(const String& path)
{
    return pathes_->toURI(path);
}

bool CSystem::isRelative(const String& path)
{
    return pathes_->isRelative(path);
}

P<IURI> CSystem::getExecutableURI()
{
    return executableURI_;
}

String CSystem::getLineSeparator()
{
    return lineSeparator_;
}

// --- library and Windows versions ---

std::uint32_t CSystem::getDllVersion(const String& library)
{
    String name = toWChar(library);
    LibraryHandle module(wideText(name));
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(module.find("DllGetVersion")));
    if (!getVersion) return 0;
    DLLVERSIONINFO info{};
    info.cbSize = DllVersionRecordSize;
    if (getVersion(&info) != S_OK) return 0;
    return packVersion(info.dwMajorVersion, info.dwMinorVersion);
}

std::uint32_t CSystem::cachedLibraryVersion(std::int32_t& cache, const wchar_t* library)
{
    std::int32_t cached = __atomic_load_n(&cache, __ATOMIC_ACQUIRE);
    if (cached != -1) return static_cast<std::uint32_t>(cached);
    std::uint32_t version = getDllVersion(String(library));
    if (version == 0) version = UnversionedShellLibrary;
    __atomic_store_n(&cache, static_cast<std::int32_t>(version), __ATOMIC_RELEASE);
    return version;
}

std::uint32_t CSystem::getShell32Version()
{
    return cachedLibraryVersion(shell32Version_, L"shell32.dll");
}

std::uint32_t CSystem::getShlwapiVersion()
{
    return cachedLibraryVersion(shlwapiVersion_, L"shlwapi.dll");
}

std::uint32_t CSystem::getComctl32Version()
{
    return cachedLibraryVersion(comctl32Version_, L"comctl32.dll");
}

bool CSystem::isShell32VersionAtLeast(std::uint32_t major, std::uint32_t minor)
{
    return getShell32Version() >= packVersion(major, minor);
}

bool CSystem::isShlwapiVersionAtLeast(std::uint32_t major, std::uint32_t minor)
{
    return getShlwapiVersion() >= packVersion(major, minor);
}

bool CSystem::isComctl32VersionAtLeast(std::uint32_t major, std::uint32_t minor)
{
    return getComctl32Version() >= packVersion(major, minor);
}

bool CSystem::isWindowsNT()
{
    return win32::isWindowsNT();
}

bool CSystem::isWindows98OrLater()
{
    return isOSVersionAtLeast(5, 0, 4, 10);
}

bool CSystem::isWindowsMEOrLater()
{
    return isOSVersionAtLeast(5, 0, 4, 90);
}

bool CSystem::isWindows2000OrLater()
{
    return isOSVersionAtLeast(5, 0, NoVersion, NoVersion);
}

bool CSystem::isWindowsXPFamily()
{
    return isNTMajorVersion(5, 1);
}

bool CSystem::isWindowsXPOrLater()
{
    return isOSVersionAtLeast(5, 1, NoVersion, NoVersion);
}

bool CSystem::isWindowsVistaOrLater()
{
    return isOSVersionAtLeast(6, 0, NoVersion, NoVersion);
}

bool CSystem::isWindows7OrLater()
{
    return isOSVersionAtLeast(6, 1, NoVersion, NoVersion);
}

bool CSystem::isWindows8OrLater()
{
    return isOSVersionAtLeast(6, 2, NoVersion, NoVersion);
}

// --- operations that later parts of the platform layer fill in ---

P<IURI> CSystem::getAppDataFolder() { return CSpecialFolders(pathes_).getAppDataFolder(); }
P<IURI> CSystem::getDesktopFolder() { return CSpecialFolders(pathes_).getDesktopFolder(); }
P<IURI> CSystem::getCurrentFolder() { return CSpecialFolders(pathes_).getCurrentFolder(); }
P<IURI> CSystem::getSpecialFolder(std::int32_t folder) { return CSpecialFolders(pathes_).getSpecialFolder(folder); }
P<IURI> CSystem::getSpecialShellFolder(std::int32_t folder) { return CSpecialFolders(pathes_).getSpecialShellFolder(folder); }
P<IURI> CSystem::getWindowsFolder() { return CSpecialFolders(pathes_).getWindowsFolder(); }
P<IURI> CSystem::getTempFolder() { return CSpecialFolders(pathes_).getTempFolder(); }
P<IURI> CSystem::createTempFile(const String& prefix, const String& suffix)
{
    return CUniqueItems(pathes_).createTempFile(*temporaryItems_, prefix, suffix);
}
void CSystem::deleteTempFiles() { CUniqueItems(pathes_).deleteTempFiles(*temporaryItems_); }
P<IURI> CSystem::createUniqueFile(const IURI& folder, const String& prefix, const String& suffix)
{
    return CUniqueItems(pathes_).createUniqueFile(folder, prefix, suffix);
}
P<IURI> CSystem::createTempFolder(const String& prefix, const String& suffix)
{
    return CUniqueItems(pathes_).createTempFolder(prefix, suffix);
}
P<IURI> CSystem::createUniqueFolder(const IURI& folder, const String& prefix, const String& suffix)
{
    return CUniqueItems(pathes_).createUniqueFolder(folder, prefix, suffix);
}
bool CSystem::fileExists(const IURI& uri) { return win32::fileExists(*pathes_, uri); }
bool CSystem::folderExists(const IURI& uri) { return win32::folderExists(*pathes_, uri); }
std::uint64_t CSystem::getFileSize(const IURI& uri) { return win32::getFileSize(*pathes_, uri); }
bool CSystem::waitForFileAccess(const IURI& uri, std::int32_t timeoutMs, std::int32_t pollMs, bool mustExist)
{
    return win32::waitForFileAccess(*pathes_, uri, timeoutMs, pollMs, mustExist);
}
void CSystem::moveFile(const IURI& source, const IURI& target, bool overwrite, ICopyProgressListener* listener)
{
    if (!isLocalPair(source, target)) return getFileSystemManager()->moveFile(source, target, overwrite, listener);
    CFileMover(pathes_).moveFile(source, target, overwrite, listener);
}

void CSystem::moveFile(const IURI& source, const IURI& target, bool overwrite)
{
    moveFile(source, target, overwrite, nullptr);
}

void CSystem::moveFolder(const IURI& source, const IURI& target, bool overwrite)
{
    if (!isLocalPair(source, target)) return getFileSystemManager()->moveFolder(source, target, overwrite);
    CFileMover(pathes_).moveFolder(source, target, overwrite);
}

void CSystem::copyFile(const IURI& source, const IURI& target, bool overwrite, ICopyProgressListener* listener)
{
    if (isLocalPair(source, target)) CFileOperations(pathes_).copyFile(source, target, overwrite, listener, nullptr);
    else getFileSystemManager()->copyFile(source, target, overwrite, listener);
}

void CSystem::copyFile(const IURI& source, const IURI& target, bool overwrite)
{
    copyFile(source, target, overwrite, nullptr);
}

P<IURI> CSystem::makeLocalCopy(const IURI& folder, const IURI& source, ICopyProgressListener* listener)
{
    if (source.hasScheme() && source.getScheme() == String("file")) return P<IURI>::adopt(new CURI(source));
    P<IFileObject> object;
    try {
        object = getFileSystemManager()->getFileObject(source);
    } catch (const CURITypeNotSupportedError&) {
    } catch (const CFileNotFoundError&) {
    }
    if (!object) return P<IURI>();
    return CLocalCopy(pathes_).copy(folder, source, object->getName(), listener);
}

bool CSystem::deleteFile(const IURI& file)
{
    if (file.isEmpty()) return false;
    if (isLocal(file)) return CFileOperations(pathes_).deleteFile(file, false);
    return getFileSystemManager()->deleteFile(file, false);
}

bool CSystem::recycleFile(const IURI& file)
{
    if (isLocal(file)) return CFileOperations(pathes_).deleteFile(file, true);
    return getFileSystemManager()->deleteFile(file, true);
}

bool CSystem::deleteFolder(const IURI& folder)
{
    if (folder.isEmpty()) return false;
    if (isLocal(folder)) return CFileOperations(pathes_).deleteFolder(folder, false);
    return getFileSystemManager()->deleteFolder(folder, false);
}

bool CSystem::deleteFolderTree(const IURI& folder)
{
    if (folder.isEmpty()) return false;
    if (isLocal(folder)) return CFileOperations(pathes_).deleteFolderTree(folder, false);
    return getFileSystemManager()->deleteFolderTree(folder, false);
}

bool CSystem::recycleFolder(const IURI& folder)
{
    if (isLocal(folder)) return CFileOperations(pathes_).deleteFolder(folder, true);
    return getFileSystemManager()->deleteFolder(folder, true);
}

bool CSystem::createFolder(const IURI& folder, bool failIfExists)
{
    if (isLocal(folder)) return CFileOperations(pathes_).createFolder(folder, failIfExists);
    return getFileSystemManager()->createFolder(folder, failIfExists);
}

void CSystem::createFolderPath(const IURI& folder, bool failIfExists)
{
    P<IURI> parent = folder.getParent();
    // A root ("file:///", a server, a scheme's "/") is its own parent: there is nothing above
    // it to make, and asking again would never end.
    if (!parent || parent->toString() == folder.toString()) return;
    auto exists = [this](const IURI& uri) {
        return isLocal(uri) ? win32::folderExists(*pathes_, uri) : getFileSystemManager()->folderExists(uri);
    };
    if (!exists(*parent)) createFolderPath(*parent, failIfExists);
    if (exists(*parent)) createFolder(folder, failIfExists);
}
P<IArray> CSystem::getGraphicsAdapters() { return win32::listGraphicsAdapters(); }
P<IEnum> CSystem::getNetworkAdapters() { return win32::listNetworkAdapters(&GetAdaptersAddresses); }
P<IFileTimes> CSystem::getFileTimes(const IURI& uri) { return P<IFileTimes>::adopt(new win32::CFileTimes(uri)); }
String CSystem::makeValidFileName(const String& name, const String& replacement)
{
    return win32::makeValidFileName(name, replacement);
}
String CSystem::makeValidPath(const String& path, const String& replacement, bool keepDriveColon)
{
    return win32::makeValidPath(path, replacement, keepDriveColon);
}
P<IURI> CSystem::rebaseURI(const IURI& item, const IURI& fromFolder, const IURI& toFolder)
{
    return win32::rebaseURI(item, fromFolder, toFolder);
}
P<IURI> CSystem::getSpecialFolderURI(std::int32_t csidl) { return CSpecialFolders(pathes_).getSpecialFolderURI(csidl); }

} // namespace tavu::win32
