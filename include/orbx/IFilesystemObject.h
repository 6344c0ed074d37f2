#pragma once
// One file or folder of a file system named by URI.
#include "orbx/IInterface.h"
#include "orbx/Win32MacroGuard.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

class IString;

// Which time GetTime answers; any other value gives the last write.
enum class FileTimeKind : std::int32_t {
    LastWrite = 0,
    Creation = 1,
    LastAccess = 2,
};

class IFilesystemObject : public IInterface {
public:
    // The last part of the name, new reference; null when there is none.
    virtual IString* GetName() = 0;                                         // slot 3
    // The 16-byte value is returned through result, as a compiler returns a struct of
    // that size from a member function; the answer is result.
    virtual FileTimeValue* GetTime(FileTimeValue* result, std::int32_t which) = 0;  // slot 4
    // The full URI, new reference; null when there is none.
    virtual IString* GetURI() = 0;                                          // slot 5
    virtual std::uint64_t GetSize() = 0;                                    // slot 6
    virtual bool IsFolder() = 0;                                            // slot 7
    // No object: a cursor before its first or after its last entry, or a clone of one.
    virtual bool IsEnd() = 0;                                               // slot 8
    // A stand-alone object with the present values, new reference.
    virtual IFilesystemObject* Clone() = 0;                                 // slot 9

protected:
    ~IFilesystemObject() = default;
};

} // namespace orbx
