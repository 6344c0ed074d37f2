#pragma once
// Settings stores: trees of named stores, each holding named typed values and named
// sub-stores. A missing value, sub-store or file answers the caller's default, null or
// false; failures that must not pass silently are thrown.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IConstEnum;
class IInStream;
class IMemoryBlock;
class IOutStream;

// What a store or sub-store is opened for. Write also creates what is missing (a sub-store,
// a registry key).
enum class StoreAccess : std::uint32_t {
    None = 0,
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

constexpr StoreAccess operator|(StoreAccess a, StoreAccess b)
{
    return static_cast<StoreAccess>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// True when flags hold every bit of wanted.
constexpr bool allows(StoreAccess flags, StoreAccess wanted)
{
    return (static_cast<std::uint32_t>(flags) & static_cast<std::uint32_t>(wanted)) == static_cast<std::uint32_t>(wanted);
}

class IValueStore : public virtual IBase {
public:
    // Replaces the whole content by what the stream holds.
    virtual void load(IInStream* source) = 0;                                            // slot 0
    // Writes the whole content to the stream.
    virtual void store(IOutStream* target) = 0;                                          // slot 1
    virtual StoreAccess getFlags() const = 0;                                            // slot 2
    // Each store replaces a value of that name of any type.
    virtual void storeString(const String& name, const String& value) = 0;              // slot 3
    virtual void storeInt(const String& name, std::int32_t value) = 0;                  // slot 4
    virtual void storeInt64(const String& name, std::int64_t value) = 0;                // slot 5
    virtual void storeBool(const String& name, bool value) = 0;                         // slot 6
    virtual void storeDouble(const String& name, double value) = 0;                     // slot 7
    virtual void storeBinary(const String& name, IMemoryBlock* block) = 0;              // slot 8
    virtual void storeBinary(const String& name, const void* data, std::int32_t count) = 0;  // slot 9
    // Each load answers the default when the value is missing; found, when given, says
    // whether a value the load could read was there.
    virtual String loadString(const String& name, const String& fallback, bool* found) = 0;  // slot 10
    virtual std::int32_t loadInt(const String& name, std::int32_t fallback, bool* found) = 0;  // slot 11
    virtual std::int64_t loadInt64(const String& name, std::int64_t fallback, bool* found) = 0;  // slot 12
    virtual bool loadBool(const String& name, bool fallback, bool* found) = 0;          // slot 13
    virtual double loadDouble(const String& name, double fallback, bool* found) = 0;    // slot 14
    // The default block (a reference added, or null) when the value is missing. The XML
    // store leaves found as the caller set it.
    virtual P<IMemoryBlock> loadBinary(const String& name, IMemoryBlock* fallback, bool* found) = 0;  // slot 15
    // Null when the sub-store is missing and flags lack Write; the object carries the flags
    // given here.
    virtual P<IValueStore> getSubStore(const String& name, StoreAccess flags) = 0;      // slot 16
    virtual bool hasValue(const String& name) = 0;                                       // slot 17
    virtual bool hasSubStore(const String& name) = 0;                                    // slot 18
    // The names as IString elements.
    virtual P<IConstEnum> enumValues() = 0;                                              // slot 19
    virtual P<IConstEnum> enumSubStores() = 0;                                           // slot 20
    virtual void removeValue(const String& name) = 0;                                    // slot 21
    virtual void removeSubStore(const String& name) = 0;                                 // slot 22
    // Makes the changes durable in the backing file.
    virtual void flush() = 0;                                                            // slot 23
    // Reads the backing file again, dropping what was not written.
    virtual void reload() = 0;                                                           // slot 24
    // Copies every value and sub-store into target, recursively.
    virtual void assignTo(IValueStore* target) = 0;                                      // slot 25
};

} // namespace tavu
