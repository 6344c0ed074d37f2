#include "drvdb/RegistryKey.h"

#include "tavu/utfConversion.h"

#include <memory>

namespace drvdb {

namespace {

std::wstring wide(const std::string& utf8) { return tavu::utf8ToWstring(utf8); }

std::string narrow(const wchar_t* text, std::size_t units)
{
    return tavu::wstringToUtf8(std::wstring(text, units));
}

// REG_SZ data as text: up to its first NUL, and without one when the writer left it out.
std::string dataText(const std::vector<wchar_t>& data, DWORD bytes)
{
    std::size_t units = bytes / sizeof(wchar_t);
    std::size_t end = 0;
    while (end < units && data[end])
        ++end;
    return narrow(data.data(), end);
}

} // namespace

LONG RegistryKey::open(HKEY parent, const std::string& path, RegistryKey* out)
{
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(parent, wide(path).c_str(), 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS)
        *out = RegistryKey(key);
    return status;
}

std::vector<std::pair<std::string, std::string>> RegistryKey::textValues() const
{
    std::vector<std::pair<std::string, std::string>> values;
    DWORD count = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return values;
    std::vector<wchar_t> name(maxName + 1);
    std::vector<wchar_t> data(maxData / sizeof(wchar_t) + 1);
    for (DWORD i = 0; i < count; ++i) {
        DWORD nameUnits = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        LONG status = RegEnumValueW(key_, i, name.data(), &nameUnits, nullptr, &type,
                                    reinterpret_cast<BYTE*>(data.data()), &bytes);
        // A value that grew since the key was measured is passed over, like one of another type.
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        values.emplace_back(narrow(name.data(), nameUnits), dataText(data, bytes));
    }
    return values;
}

bool RegistryKey::text(const char* name, std::string* out) const
{
    const std::wstring w = wide(name);
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key_, w.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1);
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key_, w.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    *out = dataText(data, bytes);
    return true;
}

} // namespace drvdb
