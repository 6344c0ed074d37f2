#pragma once
// Puts a stand-in in the test program's own import of a system function for the life of the
// object, so that a test can count the calls the library's objects linked into the program
// make, or make a call take its time as a slow disk would. The program must import the
// function by name; when it does not, the patch does nothing and original() is null.
#include <windows.h>

#include <cstring>

namespace streamtest {

class ImportPatch {
public:
    ImportPatch(const char* function, const void* standIn)
    {
        auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.VirtualAddress == 0)
            return;
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
            if (d->OriginalFirstThunk == 0)
                continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                auto* named = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0) {
                    slot_ = &slots->u1.Function;
                    original_ = *slot_;
                    put(reinterpret_cast<decltype(original_)>(standIn));
                    return;
                }
            }
        }
    }
    ~ImportPatch()
    {
        if (slot_)
            put(original_);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool patched() const { return slot_ != nullptr; }
    // The function the program called before the patch, for the stand-in to pass calls on.
    template <typename F> F original() const { return reinterpret_cast<F>(original_); }

private:
    void put(decltype(IMAGE_THUNK_DATA{}.u1.Function) value)
    {
        DWORD old = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, old, &old);
    }

    decltype(IMAGE_THUNK_DATA{}.u1.Function)* slot_ = nullptr;
    decltype(IMAGE_THUNK_DATA{}.u1.Function) original_ = 0;
};

} // namespace streamtest
