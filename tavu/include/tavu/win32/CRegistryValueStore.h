#pragma once
// The settings store over a registry key: its values are the store's values, its sub-keys
// the sub-stores. Every change goes to the registry at once; flush and reload do nothing.
// Strings are REG_SZ, 32-bit integers and Booleans REG_DWORD, 64-bit integers REG_QWORD,
// doubles and binary data REG_BINARY (a double as its 8 IEEE 754 bytes).
#include "tavu/CObject.h"
#include "tavu/IValueStore.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu::win32 {

class CRegistryValueStore : public CObject, public virtual IValueStore {
public:
    // path is below parent, names separated by "\" (empty for parent itself). Without Write
    // a missing key leaves the store empty: it finds nothing and its writes fail with access
    // denied; with Write the whole missing path is created. view goes into bits 8 to 15 of
    // the access mask (1 is KEY_WOW64_64KEY, 2 KEY_WOW64_32KEY).
    CRegistryValueStore(HKEY parent, const String& path, StoreAccess flags, std::uint8_t view);
    ~CRegistryValueStore() override;

    // The predefined key of "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"
    // or "HKEY_USERS" (exact case); CError "Unknown registry base key: <name>" otherwise.
    static HKEY parseRootKey(const String& name);

    virtual void setValue(const String& name, DWORD type, const void* data, DWORD count);
    virtual HKEY createKey(HKEY parent, const String& path, REGSAM access);

    void load(IInStream* source) override;
    void store(IOutStream* target) override;
    StoreAccess getFlags() const override;
    void storeString(const String& name, const String& value) override;
    void storeInt(const String& name, std::int32_t value) override;
    void storeInt64(const String& name, std::int64_t value) override;
    void storeBool(const String& name, bool value) override;
    void storeDouble(const String& name, double value) override;
    void storeBinary(const String& name, IMemoryBlock* block) override;
    void storeBinary(const String& name, const void* data, std::int32_t count) override;
    // REG_SZ only; a terminating zero is dropped, a value without one keeps every character.
    String loadString(const String& name, const String& fallback, bool* found) override;
    // The fixed-size loads answer the default for a value of another type whatever its size;
    // a value of the right type but longer throws the Windows error ERROR_MORE_DATA.
    std::int32_t loadInt(const String& name, std::int32_t fallback, bool* found) override;
    std::int64_t loadInt64(const String& name, std::int64_t fallback, bool* found) override;
    bool loadBool(const String& name, bool fallback, bool* found) override;
    double loadDouble(const String& name, double fallback, bool* found) override;
    P<IMemoryBlock> loadBinary(const String& name, IMemoryBlock* fallback, bool* found) override;
    P<IValueStore> getSubStore(const String& name, StoreAccess flags) override;
    bool hasValue(const String& name) override;
    bool hasSubStore(const String& name) override;
    P<IConstEnum> enumValues() override;
    P<IConstEnum> enumSubStores() override;
    // A missing name throws CFileNotFoundError.
    void removeValue(const String& name) override;
    void removeSubStore(const String& name) override;
    void flush() override;
    void reload() override;
    // REG_EXPAND_SZ values arrive as their unexpanded text, REG_DWORD_BIG_ENDIAN values as
    // the number they hold, a REG_SZ too short for its terminator as empty text. A value of
    // another type, a number of another size and a value deleted meanwhile are left out.
    void assignTo(IValueStore* target) override;

private:
    static constexpr std::int32_t MinNameBuffer = 2048;

    bool readFixed(const String& name, DWORD expectedType, void* buffer, DWORD size);
    P<IMemoryBlock> readVariable(const String& name, DWORD expectedType);
    static String textOf(const P<IMemoryBlock>& block);
    P<IConstEnum> enumNames(bool subKeys);

    HKEY key_ = nullptr;
    const StoreAccess flags_;
};

} // namespace tavu::win32
