#include "tavu/win32/CRegistryValueStore.h"

#include "tavu/CConstArray.h"
#include "tavu/CEmptyEnum.h"
#include "tavu/CError.h"
#include "tavu/CException.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CStringFormat.h"
#include "tavu/IConstEnum.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"
#include "tavu/win32/win32Error.h"

#include <shlwapi.h>

#include <cstring>
#include <vector>

namespace tavu::win32 {

namespace {

const wchar_t* w(const String& wide) { return wideText(wide); }

[[noreturn]] void fail(LONG code) { throwWin32Error(static_cast<std::uint32_t>(code), String(), nullptr); }

} // namespace

CRegistryValueStore::CRegistryValueStore(HKEY parent, const String& path, StoreAccess flags, std::uint8_t view)
    : flags_(flags)
{
    REGSAM access = static_cast<REGSAM>(view) << 8;
    if (allows(flags, StoreAccess::Read)) access |= KEY_READ;
    String widePath = toWChar(path);
    if (!allows(flags, StoreAccess::Write)) {
        HKEY key = nullptr;
        const LONG result = RegOpenKeyExW(parent, w(widePath), 0, access, &key);
        if (result == ERROR_FILE_NOT_FOUND) return;
        if (result != ERROR_SUCCESS) fail(result);
        key_ = key;
    } else {
        key_ = createKey(parent, path, access | KEY_WRITE);
    }
}

CRegistryValueStore::~CRegistryValueStore()
{
    if (key_) RegCloseKey(key_);
}

HKEY CRegistryValueStore::parseRootKey(const String& name)
{
    if (name == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
    if (name == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
    if (name == "HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
    if (name == "HKEY_USERS") return HKEY_USERS;
    throw CError(String("Unknown registry base key: ") + name);
}

HKEY CRegistryValueStore::createKey(HKEY parent, const String& path, REGSAM access)
{
    String widePath = toWChar(path);
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(parent, w(widePath), 0, nullptr, 0, access, nullptr, &key, nullptr);
    if (result == ERROR_FILE_NOT_FOUND) {
        const wchar_t* text = w(widePath);
        const wchar_t* last = std::wcsrchr(text, L'\\');
        if (last) {
            HKEY above = createKey(parent, fromWChar(text, static_cast<std::int32_t>(last - text)), access);
            RegCloseKey(above);
            result = RegCreateKeyExW(parent, text, 0, nullptr, 0, access, nullptr, &key, nullptr);
        }
    }
    if (result != ERROR_SUCCESS) fail(result);
    return key;
}

void CRegistryValueStore::setValue(const String& name, DWORD type, const void* data, DWORD count)
{
    if (!key_) fail(ERROR_ACCESS_DENIED);
    String wideName = toWChar(name);
    const LONG result = RegSetValueExW(key_, w(wideName), 0, type, static_cast<const BYTE*>(data), count);
    if (result != ERROR_SUCCESS) fail(result);
}

void CRegistryValueStore::load(IInStream*) { throw CMethodNotImplementedError(String("CRegistryValueStore::load"), this); }
void CRegistryValueStore::store(IOutStream*) { throw CMethodNotImplementedError(String("CRegistryValueStore::store"), this); }

StoreAccess CRegistryValueStore::getFlags() const { return flags_; }

void CRegistryValueStore::storeString(const String& name, const String& value)
{
    String wide = toWChar(value);
    setValue(name, REG_SZ, wide.data(), static_cast<DWORD>(wide.byteLength() + 2));
}

void CRegistryValueStore::storeInt(const String& name, std::int32_t value) { setValue(name, REG_DWORD, &value, sizeof value); }

void CRegistryValueStore::storeInt64(const String& name, std::int64_t value) { setValue(name, REG_QWORD, &value, sizeof value); }

void CRegistryValueStore::storeBool(const String& name, bool value)
{
    const DWORD data = value ? 1 : 0;
    setValue(name, REG_DWORD, &data, sizeof data);
}

void CRegistryValueStore::storeDouble(const String& name, double value) { setValue(name, REG_BINARY, &value, sizeof value); }

void CRegistryValueStore::storeBinary(const String& name, IMemoryBlock* block)
{
    setValue(name, REG_BINARY, block ? block->getConstData() : nullptr, block ? static_cast<DWORD>(block->getSize()) : 0);
}

void CRegistryValueStore::storeBinary(const String& name, const void* data, std::int32_t count)
{
    setValue(name, REG_BINARY, data, static_cast<DWORD>(count > 0 ? count : 0));
}

bool CRegistryValueStore::readFixed(const String& name, DWORD expectedType, void* buffer, DWORD size)
{
    if (!key_) return false;
    String wideName = toWChar(name);
    DWORD type = 0;
    DWORD got = size;
    const LONG result = RegQueryValueExW(key_, w(wideName), nullptr, &type, static_cast<BYTE*>(buffer), &got);
    if (result == ERROR_FILE_NOT_FOUND) return false;
    // A longer value of another type is no value of this kind either, like a shorter one.
    if (result == ERROR_MORE_DATA && type != expectedType) return false;
    if (result != ERROR_SUCCESS) fail(result);
    return type == expectedType && got == size;
}

P<IMemoryBlock> CRegistryValueStore::readVariable(const String& name, DWORD expectedType)
{
    if (!key_) return nullptr;
    String wideName = toWChar(name);
    DWORD type = 0;
    DWORD size = 0;
    LONG result = RegQueryValueExW(key_, w(wideName), nullptr, &type, nullptr, &size);
    if (result == ERROR_FILE_NOT_FOUND) return nullptr;
    if (result != ERROR_SUCCESS) fail(result);
    if (type != expectedType) return nullptr;
    P<CMemoryBlock> block = P<CMemoryBlock>::adopt(new CMemoryBlock(static_cast<std::int32_t>(size), nullptr));
    result = RegQueryValueExW(key_, w(wideName), nullptr, &type, size ? block->getData() : nullptr, &size);
    if (result == ERROR_FILE_NOT_FOUND) return nullptr;
    if (result != ERROR_SUCCESS) fail(result);
    block->setSize(static_cast<std::int32_t>(size));
    return block;
}

String CRegistryValueStore::textOf(const P<IMemoryBlock>& block)
{
    std::int32_t units = block->getSize() / 2;
    std::vector<wchar_t> text(static_cast<std::size_t>(units) + 1, 0);
    if (units) std::memcpy(text.data(), block->getConstData(), static_cast<std::size_t>(units) * 2);
    // Windows keeps what the writer gave: the terminator is usually there, but not always.
    if (units > 0 && text[static_cast<std::size_t>(units) - 1] == 0) --units;
    return units == 0 ? String::emptyUTF8() : fromWChar(text.data(), units);
}

String CRegistryValueStore::loadString(const String& name, const String& fallback, bool* found)
{
    P<IMemoryBlock> block = readVariable(name, REG_SZ);
    const bool present = block && block->getSize() >= 2;
    if (found) *found = present;
    return present ? textOf(block) : fallback;
}

std::int32_t CRegistryValueStore::loadInt(const String& name, std::int32_t fallback, bool* found)
{
    std::int32_t value = 0;
    const bool present = readFixed(name, REG_DWORD, &value, sizeof value);
    if (found) *found = present;
    return present ? value : fallback;
}

std::int64_t CRegistryValueStore::loadInt64(const String& name, std::int64_t fallback, bool* found)
{
    std::int64_t value = 0;
    const bool present = readFixed(name, REG_QWORD, &value, sizeof value);
    if (found) *found = present;
    return present ? value : fallback;
}

bool CRegistryValueStore::loadBool(const String& name, bool fallback, bool* found)
{
    DWORD value = 0;
    const bool present = readFixed(name, REG_DWORD, &value, sizeof value);
    if (found) *found = present;
    return present ? value != 0 : fallback;
}

double CRegistryValueStore::loadDouble(const String& name, double fallback, bool* found)
{
    double value = 0;
    const bool present = readFixed(name, REG_BINARY, &value, sizeof value);
    if (found) *found = present;
    return present ? value : fallback;
}

P<IMemoryBlock> CRegistryValueStore::loadBinary(const String& name, IMemoryBlock* fallback, bool* found)
{
    P<IMemoryBlock> block = readVariable(name, REG_BINARY);
    if (found) *found = block != nullptr;
    return block ? block : P<IMemoryBlock>(fallback);
}

P<IValueStore> CRegistryValueStore::getSubStore(const String& name, StoreAccess flags)
{
    if (!key_) return nullptr;
    P<CRegistryValueStore> sub = P<CRegistryValueStore>::adopt(new CRegistryValueStore(key_, name, flags, 0));
    if (!sub->key_) return nullptr;
    return sub;
}

bool CRegistryValueStore::hasValue(const String& name)
{
    if (!key_) return false;
    String wideName = toWChar(name);
    return RegQueryValueExW(key_, w(wideName), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool CRegistryValueStore::hasSubStore(const String& name)
{
    if (!key_) return false;
    String wideName = toWChar(name);
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key_, w(wideName), 0, KEY_QUERY_VALUE, &sub) != ERROR_SUCCESS) return false;
    RegCloseKey(sub);
    return true;
}

P<IConstEnum> CRegistryValueStore::enumNames(bool subKeys)
{
    if (!key_) return P<IConstEnum>::adopt(new CEmptyEnum);
    DWORD longestKey = 0;
    DWORD longestValue = 0;
    const LONG info = RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, &longestKey, nullptr, nullptr, &longestValue,
                                       nullptr, nullptr, nullptr);
    if (info != ERROR_SUCCESS) fail(info);
    const DWORD longest = subKeys ? longestKey : longestValue;
    const DWORD capacity = (2 * longest > static_cast<DWORD>(MinNameBuffer) ? 2 * longest : static_cast<DWORD>(MinNameBuffer)) + 2;
    std::vector<wchar_t> buffer(capacity);
    P<CConstArray> names = P<CConstArray>::adopt(new CConstArray);
    for (DWORD index = 0;; ++index) {
        DWORD length = capacity;
        const LONG result = subKeys ? RegEnumKeyExW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                                    : RegEnumValueW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS) break;
        String name = fromWChar(buffer.data(), static_cast<std::int32_t>(length));
        names->append(name.get());
    }
    return names->getConstEnum();
}

P<IConstEnum> CRegistryValueStore::enumValues() { return enumNames(false); }

P<IConstEnum> CRegistryValueStore::enumSubStores() { return enumNames(true); }

void CRegistryValueStore::removeValue(const String& name)
{
    if (!key_) fail(ERROR_FILE_NOT_FOUND);
    String wideName = toWChar(name);
    const LONG result = RegDeleteValueW(key_, w(wideName));
    if (result != ERROR_SUCCESS) fail(result);
}

void CRegistryValueStore::removeSubStore(const String& name)
{
    if (!key_) fail(ERROR_FILE_NOT_FOUND);
    String wideName = toWChar(name);
    HKEY sub = nullptr;
    const LONG opened = RegOpenKeyExW(key_, w(wideName), 0, KEY_QUERY_VALUE, &sub);
    if (opened != ERROR_SUCCESS) fail(opened);
    RegCloseKey(sub);
    const LONG result = static_cast<LONG>(SHDeleteKeyW(key_, w(wideName)));
    if (result != ERROR_SUCCESS) fail(result);
}

void CRegistryValueStore::flush() {}

void CRegistryValueStore::reload() {}

void CRegistryValueStore::assignTo(IValueStore* target)
{
    P<IConstEnum> values = enumValues();
    while (values->hasMoreElements()) {
        String name(dynamicCast<IString>(const_cast<IBase*>(values->nextConstElement().get())));
        String wideName = toWChar(name);
        DWORD type = 0;
        const LONG result = RegQueryValueExW(key_, w(wideName), nullptr, &type, nullptr, nullptr);
        // Deleted since the listing: there is nothing to copy.
        if (result == ERROR_FILE_NOT_FOUND) continue;
        if (result != ERROR_SUCCESS) {
            CStringFormat message(String("CRegistryValueStore::assignTo failed with '%d'"));
            message.addInt32(static_cast<std::int32_t>(result));
            throw CException(message.str(), String(""));
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_BINARY && type != REG_DWORD &&
            type != REG_DWORD_BIG_ENDIAN && type != REG_QWORD)
            continue;
        // Read once, as it is: a value gone or retyped by then, or a number of a size its kind
        // does not have, is left out; the typed loads would answer their defaults, and the
        // target would keep those as data.
        P<IMemoryBlock> data = readVariable(name, type);
        if (!data) continue;
        const std::int32_t size = data->getSize();
        switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            target->storeString(name, textOf(data));
            break;
        case REG_BINARY:
            target->storeBinary(name, data.get());
            break;
        case REG_DWORD:
        case REG_DWORD_BIG_ENDIAN:
            if (size == 4) {
                std::uint32_t number = 0;
                std::memcpy(&number, data->getConstData(), sizeof number);
                if (type == REG_DWORD_BIG_ENDIAN) number = __builtin_bswap32(number);
                target->storeInt(name, static_cast<std::int32_t>(number));
            }
            break;
        case REG_QWORD:
            if (size == 8) {
                std::int64_t number = 0;
                std::memcpy(&number, data->getConstData(), sizeof number);
                target->storeInt64(name, number);
            }
            break;
        }
    }
    P<IConstEnum> subKeys = enumSubStores();
    while (subKeys->hasMoreElements()) {
        String name(dynamicCast<IString>(const_cast<IBase*>(subKeys->nextConstElement().get())));
        P<IValueStore> from = getSubStore(name, StoreAccess::Read);
        P<IValueStore> to = target->getSubStore(name, StoreAccess::Write);
        if (from && to) from->assignTo(to.get());
    }
}

} // namespace tavu::win32
