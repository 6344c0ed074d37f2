#pragma once
// The virtual drives of vor_spti.dll as the drive stack reaches them: the module loaded from
// the library's folder (the one the transport loads), a scenario of the test's own in a
// throw-away folder, and the module's command log and faults.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/Library.h"
#include "core/Win32.h"
#include "device/AspiManager.h"
#include "device/AspiMessageBox.h"
#include "device/AspiModule.h"
#include "device/ScsiManager.h"

namespace devtest {

// Layouts of the module's test exports (VorSptiTestApi.h of the module).
enum class FaultKind : std::uint32_t { Sense = 1, NotReadyProgress, Delay, ShortTransfer, Refuse, WriteErrorMidTrack,
                                       SignalInCall };
struct FaultSpec {
    std::uint32_t opcode = 0xFFFF;
    std::int32_t lbaFirst = INT32_MIN;
    std::int32_t lbaLast = INT32_MAX;
    std::uint32_t skip = 0;
    std::uint32_t count = 1;
    FaultKind kind = FaultKind::Sense;
    std::uint8_t key = 0, asc = 0, ascq = 0, reserved = 0;
    std::uint32_t delayMs = 0;
    std::uint32_t transferBytes = 0;
    std::uint32_t progressStart = 0, progressStep = 0;
};
struct LogEntry {
    std::uint8_t opcode, cdbLength, status, senseKey;
    std::uint8_t cdb[16];
    std::uint8_t asc, ascq, reserved[2];
    std::uint32_t dataOutLength, dataOutKept, transferred;
    std::vector<std::uint8_t> cdbBytes() const { return std::vector<std::uint8_t>(cdb, cdb + cdbLength); }
};

class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // Wine hands process ids out again, and a folder an earlier process could not remove
        // (its module still held the image) would lend this test that process's medium: take
        // only a folder that did not exist.
        do
            path_ = std::string(temp) + "orbx_dev_" + std::to_string(GetCurrentProcessId()) + "_" +
                    std::to_string(counter++);
        while (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
    }
    ~TempFolder() { removeTree(path_); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }

private:
    static void removeTree(const std::string& dir)
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = fd.cFileName;
                if (name == "." || name == "..")
                    continue;
                const std::string full = dir + "\\" + name;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(full);
                else
                    DeleteFileA(full.c_str());
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }
    std::string path_;
};

// The message boxes the transport would show, collected instead.
inline std::vector<std::string>& shownBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}
inline void collectBox(const char* text, const char*, aspi::MessageIcon) { shownBoxes().push_back(text); }

class VirtualBus {
public:
    // moduleName: the file in the library's folder to talk to (the one the transport loads).
    explicit VirtualBus(const wchar_t* moduleName = L"vor_spti.dll")
    {
        module_ = LoadLibraryW((AspiModule::libraryFolder() + moduleName).c_str());
        aspi::setMessageBoxFunction(collectBox);
    }
    ~VirtualBus()
    {
        if (module_)
            FreeLibrary(module_);
    }
    bool loaded() const { return module_ != nullptr; }

    // Switches the module to the scenario and initialises the transport over it.
    ::testing::AssertionResult load(const std::string& ini)
    {
        if (!module_)
            return ::testing::AssertionFailure() << "vor_spti.dll not in the library's folder";
        // A pressed medium needs its image: a missing one becomes 300 zero blocks.
        for (size_t at = ini.find("Image="); at != std::string::npos; at = ini.find("Image=", at + 1)) {
            const size_t end = ini.find('\n', at);
            const std::string name = ini.substr(at + 6, end - at - 6);
            if (GetFileAttributesA(folder.file(name).c_str()) == INVALID_FILE_ATTRIBUTES)
                folder.write(name, std::string(300 * 2048, '\0'));
        }
        const std::string path = folder.write("scenario.ini", ini);
        if (!fn<int(__cdecl*)(const char*)>("VorSpti_LoadScenario")(path.c_str()))
        {
            char why[512] = {};
            fn<int(__cdecl*)(char*, int)>("VorSpti_GetLastError")(why, sizeof why);
            return ::testing::AssertionFailure() << "scenario refused: " << why;
        }
        if (!orbx::scsiManager().init(false))
            return ::testing::AssertionFailure() << orbx::scsiManager().errorText();
        return ::testing::AssertionSuccess();
    }

    bool injectFault(int adapter, int target, const FaultSpec& spec)
    {
        return fn<int(__cdecl*)(int, int, const FaultSpec*)>("VorSpti_InjectFault")(adapter, target, &spec) != 0;
    }
    void clearFaults(int adapter = 0, int target = 0)
    {
        fn<int(__cdecl*)(int, int)>("VorSpti_ClearFaults")(adapter, target);
    }
    int logCount(int adapter = 0, int target = 0)
    {
        return fn<int(__cdecl*)(int, int)>("VorSpti_GetLogCount")(adapter, target);
    }
    LogEntry logEntry(int index, int adapter = 0, int target = 0)
    {
        LogEntry e{};
        fn<int(__cdecl*)(int, int, int, LogEntry*)>("VorSpti_GetLogEntry")(adapter, target, index, &e);
        return e;
    }
    // The data-out bytes the module kept of a logged command; the count, or 0.
    int dataOut(int index, std::uint8_t* out, int size, int adapter = 0, int target = 0)
    {
        return fn<int(__cdecl*)(int, int, int, std::uint8_t*, int)>("VorSpti_GetLogDataOut")(adapter, target, index,
                                                                                           out, size);
    }
    LogEntry lastEntry(int adapter = 0, int target = 0) { return logEntry(logCount(adapter, target) - 1, adapter, target); }
    // The data out that the module kept of a logged command (up to 4096 bytes).
    std::vector<std::uint8_t> logDataOut(int index, int adapter = 0, int target = 0)
    {
        std::vector<std::uint8_t> bytes(4096);
        const int n = fn<int(__cdecl*)(int, int, int, std::uint8_t*, int)>("VorSpti_GetLogDataOut")(
            adapter, target, index, bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }
    void clearLog(int adapter = 0, int target = 0) { fn<int(__cdecl*)(int, int)>("VorSpti_ClearLog")(adapter, target); }
    int timeout(int adapter = 0, int target = 0)
    {
        return fn<int(__cdecl*)(int, int)>("VorSpti_GetTimeout")(adapter, target);
    }
    // Every later command with the opcode ends good with these reply bytes (length -1 removes).
    bool setReply(int adapter, int target, int opcode, const std::uint8_t* bytes, int length)
    {
        return fn<int(__cdecl*)(int, int, int, const std::uint8_t*, int)>("VorSpti_SetReply")(adapter, target, opcode,
                                                                                            bytes, length) != 0;
    }
    // Every later command with the opcode fails with exactly these sense bytes (0 or -1 removes).
    bool setSense(int adapter, int target, int opcode, const std::uint8_t* bytes, int length)
    {
        return fn<int(__cdecl*)(int, int, int, const std::uint8_t*, int)>("VorSpti_SetSense")(adapter, target, opcode,
                                                                                            bytes, length) != 0;
    }
    // Keep up to bytes (at least 4096) of each later command's data out.
    bool setLogDataOutLimit(int adapter, int target, int bytes)
    {
        return fn<int(__cdecl*)(int, int, int)>("VorSpti_SetLogDataOutLimit")(adapter, target, bytes) != 0;
    }
    void advanceClock(std::uint32_t ms) { fn<void(__cdecl*)(std::uint32_t)>("VorSpti_AdvanceClock")(ms); }
    // Writes the drives and their media as they are now; a later load reads them back.
    bool saveScenario(const std::string& path)
    {
        return fn<int(__cdecl*)(const char*)>("VorSpti_SaveScenario")(path.c_str()) != 0;
    }

    TempFolder folder;

private:
    template <typename F>
    F fn(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    HMODULE module_ = nullptr;
};

// One adapter with a CD-ROM drive at target 0, its medium a file of `blocks` zero blocks.
inline std::string cdRomScenario(const std::string& extra = "")
{
    return "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\n"
           "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL CD\nRevision=1.00\nMedium=CD-ROM\nImage=cd.img\n" +
           extra;
}

} // namespace devtest
