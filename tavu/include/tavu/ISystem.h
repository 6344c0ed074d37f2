#pragma once
// The base library's one way to the operating system: locale, machine and user facts, special
// folders, temporary files, file operations, the message loop with its idle work, and the
// hardware lists. One process-wide instance; it is also a worker manager whose workers run on
// the thread of its hidden window.
#include "tavu/COSVersionInfo.h"
#include "tavu/IBase.h"
#include "tavu/IWorkerManager.h"
#include "tavu/IdleCallback.h"
#include "tavu/MemoryStatus.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IAction;
class IArray;
class ICopyProgressListener;
class IEnum;
class IFileInformation;
class IFileTimes;
class IProcessorInformation;
class IURI;
class IWorkLoopListener;

class ISystem : public virtual IWorkerManager {
public:
    virtual String getUserLanguage() = 0;                                                   // slot 0
    virtual String getSystemLanguage() = 0;                                                 // slot 1
    virtual String getComputerName() = 0;                                                   // slot 2
    virtual std::uint32_t getProcessId() = 0;                                               // slot 3
    virtual COSVersionInfo getOSVersion() = 0;                                              // slot 4
    virtual MemoryStatus getMemoryStatus() = 0;                                             // slot 5
    virtual std::uint32_t getProcessorCount() = 0;                                          // slot 6
    virtual P<IProcessorInformation> getProcessorInformation() = 0;                         // slot 7
    // The head of the idle-callback list, for callers that link nodes into it.
    virtual IdleCallback** getIdleCallbacks() = 0;                                          // slot 8
    virtual void shellOpen(const IURI& item) = 0;                                           // slot 9
    // Sub-systems: objects filed under a type text. The null type means every type where
    // the registry is read.
    virtual void addSubSystem(const String& type, IBase* object) = 0;                       // slot 10
    virtual bool removeSubSystem(const String& type, IBase* object) = 0;                    // slot 11
    // Throws CNoSuchObjectError when nothing is filed under the type.
    virtual P<IBase> getSubSystem(const String& type) = 0;                                  // slot 12
    virtual P<IBase> findSubSystem(const String& type) = 0;                                 // slot 13
    virtual P<IEnum> getSubSystems(const String& type) = 0;                                 // slot 14
    virtual P<IURI> getExecutableURI() = 0;                                                 // slot 15
    virtual P<IURI> getOpeningProgram(const IURI& file) = 0;                                // slot 16
    virtual P<IURI> getAppDataFolder() = 0;                                                 // slot 17
    virtual P<IURI> getDesktopFolder() = 0;                                                 // slot 18
    virtual P<IURI> getCurrentFolder() = 0;                                                 // slot 19
    virtual String getUserName() = 0;                                                       // slot 20
    virtual P<IURI> getSpecialFolder(std::int32_t folder) = 0;                              // slot 21
    virtual P<IURI> getSpecialShellFolder(std::int32_t folder) = 0;                         // slot 22
    virtual P<IURI> getWindowsFolder() = 0;                                                 // slot 23
    virtual P<IURI> getTempFolder() = 0;                                                    // slot 24
    virtual P<IURI> createTempFile(const String& prefix, const String& suffix) = 0;         // slot 25
    virtual void deleteTempFiles() = 0;                                                     // slot 26
    virtual P<IURI> createUniqueFile(const IURI& folder, const String& prefix,
                                     const String& suffix) = 0;                             // slot 27
    virtual P<IURI> createTempFolder(const String& prefix, const String& suffix) = 0;       // slot 28
    virtual P<IURI> createUniqueFolder(const IURI& folder, const String& prefix,
                                       const String& suffix) = 0;                           // slot 29
    virtual String getLineSeparator() = 0;                                                  // slot 30
    virtual bool fileExists(const IURI& file) = 0;                                          // slot 31
    virtual bool folderExists(const IURI& folder) = 0;                                      // slot 32
    virtual std::uint64_t getFileSize(const IURI& file) = 0;                                // slot 33
    virtual P<IFileInformation> getFileInformation(const IURI& file) = 0;                   // slot 34
    virtual bool waitForFileAccess(const IURI& file, std::int32_t timeoutMs, std::int32_t pollMs,
                                   bool mustExist) = 0;                                     // slot 35
    virtual void moveFile(const IURI& source, const IURI& target, bool overwrite,
                          ICopyProgressListener* listener) = 0;                             // slot 36
    virtual void moveFile(const IURI& source, const IURI& target, bool overwrite) = 0;      // slot 37
    virtual void moveFolder(const IURI& source, const IURI& target, bool overwrite) = 0;    // slot 38
    virtual void copyFile(const IURI& source, const IURI& target, bool overwrite,
                          ICopyProgressListener* listener) = 0;                             // slot 39
    virtual void copyFile(const IURI& source, const IURI& target, bool overwrite) = 0;      // slot 40
    virtual P<IURI> makeLocalCopy(const IURI& folder, const IURI& source,
                                  ICopyProgressListener* listener) = 0;                     // slot 41
    virtual bool deleteFile(const IURI& file) = 0;                                          // slot 42
    virtual bool recycleFile(const IURI& file) = 0;                                         // slot 43
    virtual bool deleteFolder(const IURI& folder) = 0;                                      // slot 44
    virtual bool deleteFolderTree(const IURI& folder) = 0;                                  // slot 45
    virtual bool recycleFolder(const IURI& folder) = 0;                                     // slot 46
    virtual bool createFolder(const IURI& folder, bool failIfExists) = 0;                   // slot 47
    virtual void createFolderPath(const IURI& folder, bool failIfExists) = 0;               // slot 48
    // Runs the thread's message loop until a stop is requested; at once when one already was.
    virtual void runMessageLoop() = 0;                                                      // slot 49
    // Waits for one message and handles it.
    virtual void pumpMessage() = 0;                                                         // slot 50
    // Handles one waiting message; false when there was none.
    virtual bool pumpPendingMessage() = 0;                                                  // slot 51
    // Holds a reference; the action runs at the next work tick on the windows' thread.
    virtual void postAction(IAction* action) = 0;                                           // slot 52
    // May be called from any thread; nothing clears the request.
    virtual void requestStop() = 0;                                                         // slot 53
    virtual bool isStopRequested() = 0;                                                     // slot 54
    virtual void setLoopValue(std::uint32_t value) = 0;                                     // slot 55
    virtual std::uint32_t getLoopValue() = 0;                                               // slot 56
    virtual String toWindowsPath(const IURI& uri, bool textForOtherSchemes) = 0;            // slot 57
    virtual P<IURI> toURI(const String& path) = 0;                                          // slot 58
    virtual bool isRelative(const String& path) = 0;                                        // slot 59
    virtual bool hasTouchInput() = 0;                                                       // slot 60
    // Destroys the hidden window and its timer, or makes them anew on the calling thread.
    virtual void setMessageWindowEnabled(bool enabled) = 0;                                 // slot 61
    // The three listener operations take no lock: call them on the loop's thread.
    virtual void addWorkLoopListener(IWorkLoopListener* listener) = 0;                      // slot 62
    virtual void adoptWorkLoopListener(IWorkLoopListener* listener) = 0;                    // slot 63
    virtual bool removeWorkLoopListener(IWorkLoopListener* listener) = 0;                   // slot 64
    virtual P<IArray> getDisplayInformation() = 0;                                          // slot 65
    virtual P<IArray> getGraphicsAdapters() = 0;                                            // slot 66
    virtual P<IEnum> getNetworkAdapters() = 0;                                              // slot 67
    virtual P<IFileTimes> getFileTimes(const IURI& file) = 0;                               // slot 68
    virtual String makeValidFileName(const String& name, const String& replacement) = 0;    // slot 69
    virtual String makeValidPath(const String& path, const String& replacement,
                                 bool keepDriveColon) = 0;                                  // slot 70
    virtual bool keepAwake(std::uint32_t flags) = 0;                                        // slot 71
    virtual P<IURI> rebaseURI(const IURI& item, const IURI& fromFolder,
                              const IURI& toFolder) = 0;                                    // slot 72
    virtual bool isProcessDpiAware() = 0;                                                   // slot 73
    virtual std::int32_t getProcessDpiAwareness() = 0;                                      // slot 74
};

// Hands the first reference of a new platform system object to `out`.
void createSystem(P<ISystem>& out);

// The registry's system object, made by the first call; its thread owns the hidden window.
// The returned pointer is the registry's own and stays valid until the registry is torn
// down.
P<ISystem>& getSystem();

} // namespace tavu
