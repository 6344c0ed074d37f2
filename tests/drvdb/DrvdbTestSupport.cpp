#include "tests/drvdb/DrvdbTestSupport.h"

#include "tests/support/LibraryEnvironment.h"

#include "drvdb/DatabaseText.h"
#include "tavu/utfConversion.h"

#include <atomic>

namespace {
// The long-path file functions need the entry points that a manager's creation looks up.
const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::No);
} // namespace

namespace drvdbtest {

namespace {

std::wstring wide(const std::string& s) { return tavu::utf8ToWstring(s); }

std::string uniqueName(const char* prefix)
{
    static std::atomic<int> counter{0};
    return std::string(prefix) + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++);
}

} // namespace

bool writeFile(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = bytes.empty() || (WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                                      written == bytes.size());
    CloseHandle(h);
    return ok;
}

void removeTree(const std::string& path)
{
    // In the long form, so that folders deeper than the old path limit go too.
    const std::wstring dir = path.rfind("\\\\", 0) == 0 ? wide(path) : L"\\\\?\\" + wide(path);
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring full = dir + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(tavu::wstringToUtf8(full));
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

TempFolder::TempFolder(const std::string& name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::string base = tavu::wstringToUtf8(temp);
    if (!base.empty() && base.back() == '\\')
        base.pop_back();
    path_ = base + "\\" + (name.empty() ? uniqueName("orbx_drvdb_") : name);
    CreateDirectoryW(wide(path_).c_str(), nullptr);
}

TempFolder::~TempFolder() { removeTree(path_); }

std::string TempFolder::write(const std::string& name, const std::string& bytes) const
{
    writeFile(file(name), bytes);
    return file(name);
}

std::string TempFolder::url(const std::string& name) const { return drvdb::pathToFileUrl(file(name)); }

TempKey::TempKey() : path_("Software\\orbx-tests\\" + uniqueName("drvdb_")) { RegCloseKey(create("")); }

TempKey::~TempKey() { RegDeleteTreeW(HKEY_CURRENT_USER, wide(path_).c_str()); }

std::string TempKey::url() const
{
    std::string url = "reg:///HKEY_CURRENT_USER/" + path_;
    for (char& c : url)
        if (c == '\\')
            c = '/';
    return url;
}

HKEY TempKey::create(const std::string& subkey)
{
    HKEY key = nullptr;
    const std::string path = subkey.empty() ? path_ : path_ + "\\" + subkey;
    RegCreateKeyExW(HKEY_CURRENT_USER, wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

void TempKey::setText(const std::string& subkey, const std::string& name, const std::string& data)
{
    HKEY key = create(subkey);
    const std::wstring w = wide(data);
    RegSetValueExW(key, wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   DWORD((w.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void TempKey::setNumber(const std::string& subkey, const std::string& name, std::uint32_t value)
{
    HKEY key = create(subkey);
    RegSetValueExW(key, wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

std::string databaseText(const std::string& rootAttributes, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<driver-database " + rootAttributes + ">\n" + body +
           "</driver-database>\n";
}

} // namespace drvdbtest
