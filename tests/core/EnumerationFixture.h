#pragma once
// What the device-enumeration tests share: a scenario of virtual drives that vor_spti.dll
// takes from the environment when it is first loaded, the machine-wide settings of the
// enumeration in the registry's 32-bit view (made by the test, removed after it), and the
// module's test exports. The settings are the prefix's own, so these tests run one at a time
// (CMakeLists.txt gives them one resource lock).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace enumtest {

inline constexpr char kEnumConfig[] = "SOFTWARE\\vortanix\\driver2\\enumconfig";
inline constexpr char kEnumConfigFallback[] = "SOFTWARE\\vortanix\\driver2ext\\enumconfig";
inline constexpr char kBusDriverConfig[] = "SOFTWARE\\vortanix\\driver2ext\\busdriverconfig";

// Values set under HKEY_LOCAL_MACHINE for one test; the enumconfig keys it made and the
// values it set go when it ends.
class MachineSettings {
public:
    MachineSettings() = default;
    MachineSettings(const MachineSettings&) = delete;
    MachineSettings& operator=(const MachineSettings&) = delete;
    ~MachineSettings()
    {
        for (const auto& [key, value] : values_) {
            HKEY h = nullptr;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &h) == ERROR_SUCCESS) {
                RegDeleteValueA(h, value.c_str());
                RegCloseKey(h);
            }
        }
        for (const std::string& key : keys_)
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_32KEY, 0);
    }
    // The key alone, without a value.
    void key(const char* key)
    {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &h,
                                  nullptr),
                  ERROR_SUCCESS)
            << key;
        RegCloseKey(h);
        if (std::string(key) != kBusDriverConfig)
            keys_.push_back(key);
    }
    void dword(const char* key, const char* value, std::uint32_t data) { set(key, value, REG_DWORD, &data, sizeof data); }
    void set(const char* key, const char* value, DWORD type, const void* data, DWORD size)
    {
        this->key(key);
        HKEY h = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &h), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(h, value, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(h);
        values_.emplace_back(key, value);
    }

private:
    std::vector<std::string> keys_;
    std::vector<std::pair<std::string, std::string>> values_;
};

// A throw-away folder with the scenario, and VOR_SPTI_SCENARIO naming it for the module's
// first load.
class ScenarioFolder {
public:
    ScenarioFolder()
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // Wine gives process ids again: the counter keeps a folder of an earlier process apart.
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        path_ = std::string(temp) + "orbx_enum_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(now.QuadPart);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~ScenarioFolder()
    {
        SetEnvironmentVariableA("VOR_SPTI_SCENARIO", nullptr);
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((path_ + "\\" + fd.cFileName).c_str());
            while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryA(path_.c_str());
    }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }
    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }
    // The scenario the module loads first.
    void use(const std::string& ini) { SetEnvironmentVariableA("VOR_SPTI_SCENARIO", write("scenario.ini", ini).c_str()); }
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string path_;
};

// Drives at host adapter 0, targets 0 up; each entry is a target's own lines.
inline std::string scenario(const std::vector<std::string>& targets, const std::string& extra = "")
{
    std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=" +
                      std::to_string(targets.size()) + "\n";
    for (size_t t = 0; t < targets.size(); ++t)
        ini += "[Adapter0.Target" + std::to_string(t) + "]\n" + targets[t];
    return ini + extra;
}

inline const std::string kDvdWriter = "Vendor=EMUDRV\nProduct=DVD WRITER\nRevision=1.00\nMedium=none\nDriveLetter=E\n";
inline const std::string kCdReader =
    "Vendor=EMUDRV\nProduct=CD READER\nRevision=2.00\nProfiles=0008\nMedium=none\n";
inline const std::string kOtherDevice = "Vendor=EMUDRV\nProduct=DISK\nRevision=3.00\nDeviceType=0\nMedium=none\n";

// The test exports of the loaded module (null functions when it is not loaded).
struct Module {
    HMODULE handle = GetModuleHandleW(L"vor_spti.dll");
    template <class F> F get(const char* name) const
    {
        return handle ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
    }
    int validation(int a, int t) const { return get<int(__cdecl*)(int, int)>("VorSpti_GetValidation")(a, t); }
    bool load(const std::string& path) const { return get<int(__cdecl*)(const char*)>("VorSpti_LoadScenario")(path.c_str()); }
    int logCount(int a, int t) const { return get<int(__cdecl*)(int, int)>("VorSpti_GetLogCount")(a, t); }
    std::uint8_t logOpcode(int a, int t, int i) const
    {
        std::uint8_t entry[64] = {};  // the module's LogEntry: opcode first
        get<int(__cdecl*)(int, int, int, void*)>("VorSpti_GetLogEntry")(a, t, i, entry);
        return entry[0];
    }
};

// The log's lines without their CR LF; false in crlf when a line ends otherwise.
inline std::vector<std::string> logLines(const std::string& text, bool* crlf)
{
    std::vector<std::string> lines;
    *crlf = true;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            *crlf = false;
            lines.push_back(text.substr(at));
            break;
        }
        if (end == at || text[end - 1] != '\r')
            *crlf = false;
        lines.push_back(text.substr(at, end - at - (end > at && text[end - 1] == '\r' ? 1 : 0)));
        at = end + 1;
    }
    return lines;
}

} // namespace enumtest
