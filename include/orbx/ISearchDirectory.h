#pragma once
// Walks a path of directory names from a volume directory (interface 42). Made by
// ORBX_CreateSearchDirectory.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDirectory;
class IString;

inline constexpr std::uint32_t SearchCreateMissing = 0x1;

class ISearchDirectory : public IInterface {
public:
    // path is split at '\' and '/'; "." stays, ".." goes up; names compare with ASCII letters
    // folded. The directory reached, with a reference, or null: a ".." above the root, or a
    // missing name without SearchCreateMissing.
    virtual IDirectory* FindDirectory(IDirectory* start, IString* path, std::uint32_t flags) = 0;  // slot 3
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 4

protected:
    ~ISearchDirectory() = default;
};

} // namespace orbx
