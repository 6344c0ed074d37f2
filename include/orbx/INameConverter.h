#pragma once
// Turns host names of files, directories and volume labels into identifiers legal in one
// file system, unique within the converter. A key (any value the caller picks per object)
// remembers the identifier chosen for it: asking again for the key gives the same bytes.
// Modes: 0 a file, 1 a directory, anything else a volume label.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class INameConverter : public IInterface {
public:
    // Bytes of the key's identifier (two per unit for the 16-bit file systems); converts and
    // records a new key. 0xFFFFFFFF when the name cannot be converted.
    virtual std::uint32_t GetConvertedLength(std::uint32_t key, IString* name, std::int32_t mode) = 0;  // slot 3
    // Writes the key's identifier without a terminator (UCS-2 big-endian for the 16-bit file
    // systems); out must hold GetConvertedLength bytes.
    virtual bool ConvertName(std::uint32_t key, std::uint8_t* out, IString* name, std::int32_t mode) = 0;  // slot 4
    // The identifier as a new string (one reference for the caller), or null.
    virtual IString* ConvertToString(std::uint32_t key, IString* name, std::int32_t mode) = 0;  // slot 5
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                                    // slot 6
    // As ConvertToString, without the version suffix of a file identifier.
    virtual IString* ConvertToStringWithoutVersion(std::uint32_t key, IString* name, std::int32_t mode) = 0;  // slot 7
    // Later identifiers of this converter avoid the name.
    virtual void ReserveName(IString* name) = 0;                                                  // slot 8

protected:
    ~INameConverter() = default;
};

} // namespace orbx
