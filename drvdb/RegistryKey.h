#pragma once
// An open registry key and the text values the database reads from it.
#include "core/Win32.h"

#include <string>
#include <utility>
#include <vector>

namespace drvdb {

class RegistryKey {
public:
    RegistryKey() = default;
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() { reset(); }
    RegistryKey(RegistryKey&& o) noexcept : key_(std::exchange(o.key_, nullptr)) {}
    RegistryKey& operator=(RegistryKey&& o) noexcept
    {
        if (this != &o) {
            reset();
            key_ = std::exchange(o.key_, nullptr);
        }
        return *this;
    }

    // The subkey at path (UTF-8, "\" separated) opened for reading; the system's code on failure.
    static LONG open(HKEY parent, const std::string& path, RegistryKey* out);

    HKEY get() const { return key_; }
    HKEY release() { return std::exchange(key_, nullptr); }
    void reset()
    {
        if (key_)
            RegCloseKey(std::exchange(key_, nullptr));
    }

    // Every REG_SZ value in enumeration order as (name, data), UTF-8.
    std::vector<std::pair<std::string, std::string>> textValues() const;
    // A REG_SZ value's data; false when it is missing or of another type.
    bool text(const char* name, std::string* out) const;

private:
    HKEY key_ = nullptr;
};

} // namespace drvdb
