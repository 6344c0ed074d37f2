#pragma once
// The enumerator of the file systems in a container: "embobj:" container "#fs@" offset ":"
// path names a directory (and a name pattern) of its Joliet, ISO 9660 or UDF tree, or with
// the path "/" the file systems themselves.
#include "orbx/IFilesystemEnumerator.h"

#include <cstdint>

namespace orbx {

class IISOFilesystemEnumerator : public IFilesystemEnumerator {
public:
    // The flags word handed to the ISO 9660 and Joliet cursors made afterwards; always true.
    virtual bool SetFlags(std::uint32_t flags) = 0;                         // slot 5
    virtual std::uint32_t GetFlags() = 0;                                   // slot 6
    virtual void DeletingDestructor(std::uint32_t flags) = 0;               // slot 7

protected:
    ~IISOFilesystemEnumerator() = default;
};

} // namespace orbx
