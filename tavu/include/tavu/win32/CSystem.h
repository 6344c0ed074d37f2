#pragma once
#include "tavu/CPartitionedBucket.h"
#include "tavu/CWorkerManager.h"
#include "tavu/IArray.h"
#include "tavu/IMutex.h"
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"
#include "tavu/TFrailArray.h"
#include "tavu/win32/CMessageWindow.h"
#include "tavu/win32/CWindowTimer.h"
#include "tavu/win32/IWin32System.h"
#include "tavu/win32/IWin32SystemMessageHandler.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>
#include <deque>

namespace tavu {
class IAction;
class IWorkLoopListener;
} // namespace tavu

namespace tavu::win32 {

// The system object. Its hidden message window and window timer belong to the thread that
// made them; workers, posted actions and idle work run there, on the timer's ticks, while
// that thread retrieves messages. One recursive lock guards the worker lists, the sub-system
// registry, the action queue and the loop state; it is released around every call out to a
// worker or an action and while the loops wait or dispatch.
class CSystem : public CWorkerManager, public virtual IWin32System, public virtual CWindowTimer::ITimerListener {
public:
    // A timer with nothing to drive ticks this often; none ticks faster than the minimum.
    static constexpr std::int32_t IdleTimerInterval = 100;
    static constexpr std::int32_t MinimumTimerInterval = 20;
    // Posted to the message window to wake a loop that waits for a message.
    static constexpr UINT WakeUpMessage = WM_USER + 333;

    // The timer interval for a worker period.
    static std::int32_t timerIntervalFor(std::int32_t period);

    // Makes the message window and the timer on the calling thread; CError when Windows makes
    // no window.
    CSystem();
    ~CSystem() override;

    // The handlers are asked last added first; no reference is taken. Use them on the thread
    // of the loops.
    void addMessageHandler(IWin32SystemMessageHandler* handler);
    bool removeMessageHandler(IWin32SystemMessageHandler* handler);

    // Offers the message to the handlers; true when one consumed it.
    virtual bool dispatchToHandlers(const MSG& message);

    // Null while the message window is disabled.
    P<CMessageWindow> getMessageWindow();
    P<CWindowTimer> getTimer();

    // IWorker: the work tick runs the workers, the waiting messages, the posted actions and,
    // when any message or action was handled, the idle callbacks.
    void work() override;
    std::int32_t getPeriod() override;
    void attach(IWorkerManager* manager) override;
    bool detach(IWorkerManager* manager) override;

    // IWorkerManager: adding and removing recompute the period but leave the timer's
    // interval; only workerChanged sets the interval from it.
    void addWorker(IWorker* worker) override;
    void addOwnedWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void workerChanged(IWorker* worker) override;

    // CWindowTimer::ITimerListener
    void onTimer() override;

    // ISystem
    String getUserLanguage() override;
    String getSystemLanguage() override;
    String getComputerName() override;
    std::uint32_t getProcessId() override;
    COSVersionInfo getOSVersion() override;
    MemoryStatus getMemoryStatus() override;
    std::uint32_t getProcessorCount() override;
    P<IProcessorInformation> getProcessorInformation() override;
    IdleCallback** getIdleCallbacks() override;
    void shellOpen(const IURI& item) override;
    void addSubSystem(const String& type, IBase* object) override;
    bool removeSubSystem(const String& type, IBase* object) override;
    P<IBase> getSubSystem(const String& type) override;
    P<IBase> findSubSystem(const String& type) override;
    P<IEnum> getSubSystems(const String& type) override;
    P<IURI> getExecutableURI() override;
    P<IURI> getOpeningProgram(const IURI& file) override;
    P<IURI> getAppDataFolder() override;
    P<IURI> getDesktopFolder() override;
    P<IURI> getCurrentFolder() override;
    String getUserName() override;
    P<IURI> getSpecialFolder(std::int32_t folder) override;
    P<IURI> getSpecialShellFolder(std::int32_t folder) override;
    P<IURI> getWindowsFolder() override;
    P<IURI> getTempFolder() override;
    P<IURI> createTempFile(const String& prefix, const String& suffix) override;
    void deleteTempFiles() override;
    P<IURI> createUniqueFile(const IURI& folder, const String& prefix, const String& suffix) override;
    P<IURI> createTempFolder(const String& prefix, const String& suffix) override;
    P<IURI> createUniqueFolder(const IURI& folder, const String& prefix, const String& suffix) override;
    String getLineSeparator() override;
    bool fileExists(const IURI& file) override;
    bool folderExists(const IURI& folder) override;
    std::uint64_t getFileSize(const IURI& file) override;
    P<IFileInformation> getFileInformation(const IURI& file) override;
    bool waitForFileAccess(const IURI& file, std::int32_t timeoutMs, std::int32_t pollMs, bool mustExist) override;
    void moveFile(const IURI& source, const IURI& target, bool overwrite, ICopyProgressListener* listener) override;
    void moveFile(const IURI& source, const IURI& target, bool overwrite) override;
    void moveFolder(const IURI& source, const IURI& target, bool overwrite) override;
    void copyFile(const IURI& source, const IURI& target, bool overwrite, ICopyProgressListener* listener) override;
    void copyFile(const IURI& source, const IURI& target, bool overwrite) override;
    P<IURI> makeLocalCopy(const IURI& folder, const IURI& source, ICopyProgressListener* listener) override;
    bool deleteFile(const IURI& file) override;
    bool recycleFile(const IURI& file) override;
    bool deleteFolder(const IURI& folder) override;
    bool deleteFolderTree(const IURI& folder) override;
    bool recycleFolder(const IURI& folder) override;
    bool createFolder(const IURI& folder, bool failIfExists) override;
    void createFolderPath(const IURI& folder, bool failIfExists) override;
    void runMessageLoop() override;
    void pumpMessage() override;
    bool pumpPendingMessage() override;
    void postAction(IAction* action) override;
    void requestStop() override;
    bool isStopRequested() override;
    void setLoopValue(std::uint32_t value) override;
    std::uint32_t getLoopValue() override;
    String toWindowsPath(const IURI& uri, bool textForOtherSchemes) override;
    P<IURI> toURI(const String& path) override;
    bool isRelative(const String& path) override;
    bool hasTouchInput() override;
    void setMessageWindowEnabled(bool enabled) override;
    void addWorkLoopListener(IWorkLoopListener* listener) override;
    void adoptWorkLoopListener(IWorkLoopListener* listener) override;
    bool removeWorkLoopListener(IWorkLoopListener* listener) override;
    P<IArray> getDisplayInformation() override;
    P<IArray> getGraphicsAdapters() override;
    P<IEnum> getNetworkAdapters() override;
    P<IFileTimes> getFileTimes(const IURI& file) override;
    String makeValidFileName(const String& name, const String& replacement) override;
    String makeValidPath(const String& path, const String& replacement, bool keepDriveColon) override;
    bool keepAwake(std::uint32_t flags) override;
    P<IURI> rebaseURI(const IURI& item, const IURI& fromFolder, const IURI& toFolder) override;
    bool isProcessDpiAware() override;
    std::int32_t getProcessDpiAwareness() override;

    // IWin32System
    std::uint32_t getDllVersion(const String& library) override;
    std::uint32_t getShell32Version() override;
    std::uint32_t getShlwapiVersion() override;
    std::uint32_t getComctl32Version() override;
    bool isShell32VersionAtLeast(std::uint32_t major, std::uint32_t minor) override;
    bool isShlwapiVersionAtLeast(std::uint32_t major, std::uint32_t minor) override;
    bool isComctl32VersionAtLeast(std::uint32_t major, std::uint32_t minor) override;
    ITEMIDLIST* splitIDList(const ITEMIDLIST* list, ITEMIDLIST** lastItem) override;
    void* bindToParentFolder(const ITEMIDLIST* list, const IID& iid, const ITEMIDLIST** lastItem) override;
    void* bindToFolder(const ITEMIDLIST* list, const IID& iid) override;
    void* getUIObject(const ITEMIDLIST* list, const IID& iid, HWND owner) override;
    ITEMIDLIST* resolveLink(const ITEMIDLIST* list, bool copyIfNoLink) override;
    IShellFolder* getDesktopShellFolder() override;
    String getPathFromIDList(const ITEMIDLIST* list, bool resolveLinks) override;
    P<IURI> getURIFromIDList(const ITEMIDLIST* list, bool resolveLinks) override;
    ITEMIDLIST* cloneIDList(const ITEMIDLIST* list) override;
    void freeShellMemory(void* memory) override;
    void* allocateShellMemory(std::uint32_t size) override;
    bool isWindowsNT() override;
    bool isWindows98OrLater() override;
    bool isWindowsMEOrLater() override;
    bool isWindows2000OrLater() override;
    bool isWindowsXPFamily() override;
    bool isWindowsXPOrLater() override;
    bool isWindowsVistaOrLater() override;
    bool isWindows7OrLater() override;
    bool isWindows8OrLater() override;
    P<IURI> getSpecialFolderURI(std::int32_t csidl) override;
    bool isRecycleBin(const IURI& uri) override;

private:
    using GetUserNameExFunction = BOOLEAN(WINAPI*)(int nameFormat, wchar_t* buffer, ULONG* size);

    // Translates and dispatches a message no handler consumed; true when one consumed it.
    bool handle(const MSG& message);
    // Waits for one message and handles it; a WM_QUIT nobody consumed requests the stop.
    void waitAndHandle();
    void runIdleCallbacks();
    void createWindowAndTimer();
    void dropWindowAndTimer();
    std::uint32_t cachedLibraryVersion(std::int32_t& cache, const wchar_t* library);
    void readExecutableURI();
    // A list in shell memory of `size` item bytes and the terminator, one byte to spare.
    ITEMIDLIST* copyToShellMemory(const void* items, std::uint32_t size);

    P<IPathes> pathes_;
    bool messageWindowEnabled_ = false;
    P<CWindowTimer> timer_;
    TFrailArray<IWin32SystemMessageHandler> messageHandlers_;
    TFrailArray<IWorkLoopListener> workLoopListeners_;
    P<CMessageWindow> messageWindow_;
    GetUserNameExFunction getUserNameEx_ = nullptr;
    std::int32_t shell32Version_ = -1;
    std::int32_t shlwapiVersion_ = -1;
    std::int32_t comctl32Version_ = -1;
    P<IMutex> lock_;
    CPartitionedBucket subSystems_;
    std::uint8_t stopRequested_ = 0;
    std::uint32_t loopValue_ = 0;
    // Oldest first.
    std::deque<P<IAction>> pendingActions_;
    P<IArray> temporaryItems_;
    P<IURI> executableURI_;
    String lineSeparator_;
    IdleCallback* idleCallbacks_ = nullptr;
};

} // namespace tavu::win32
