#pragma once
// orbx.dll as this program reaches it: loaded from beside the program, every export found by
// name with GetProcAddress, the manager made by its export. Nothing of the library is linked:
// objects are used through their interface tables only.
#include "orbx/IInterface.h"
#include "orbx/Ref.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace orbx {
class IManager;
class IProperties;
class IString;
}

namespace host {

class OrbxLibrary {
public:
    OrbxLibrary();
    ~OrbxLibrary();
    OrbxLibrary(const OrbxLibrary&) = delete;
    OrbxLibrary& operator=(const OrbxLibrary&) = delete;

    // False, with the reason in error(), when the DLL, an export or the manager is missing.
    bool open();
    const std::string& error() const { return error_; }

    template <class Fn> Fn exported(const char* name) const
    {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    // The export of the (interface number, out) kind, its object queried as T; null when the
    // export is missing or refuses.
    template <class T> orbx::Ref<T> make(const char* name, std::int32_t interfaceNumber) const
    {
        using Fn = bool (*)(std::int32_t, void**);
        auto fn = exported<Fn>(name);
        void* out = nullptr;
        if (!fn || !fn(interfaceNumber, &out))
            return {};
        return orbx::Ref<T>::adopt(static_cast<T*>(out));
    }

    orbx::IManager* manager() const { return manager_; }

    orbx::Ref<orbx::IString> text(const std::string& utf8) const;
    orbx::Ref<orbx::IString> text(const std::wstring& wide) const;
    orbx::Ref<orbx::IString> fileUrl(const std::wstring& path) const;
    // The message's text with its parameters filled in (UTF-8); "message N" when the table
    // has no text for it.
    std::string messageText(std::int32_t id, orbx::IProperties* parameters) const;
    // The calling thread's last error as its message text; empty when there is none.
    std::string lastErrorText() const;
    std::string discTypeName(std::int32_t discType) const;

private:
    HMODULE module_ = nullptr;
    orbx::IManager* manager_ = nullptr;
    std::string error_;
};

// The narrow (UTF-8 or ANSI, as the string was made) form of a string object, released.
std::string take(orbx::IString* s);

} // namespace host
