#pragma once
// One file, folder, drive root or shell item: a snapshot taken when the object was made (for
// a cursor, when it moved to the entry). The setters write through to the file system first
// and then update the snapshot.
//
// Time values are signed 64-bit microseconds since 1900-01-01 00:00 UTC.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IURI;

// The attribute flags a file object shows and sets; other bits read as 0 and are ignored
// when written.
enum class FileObjectFlags : std::uint32_t {
    none = 0,
    hidden = 1,
    readOnly = 2,
};

constexpr FileObjectFlags operator|(FileObjectFlags a, FileObjectFlags b)
{
    return static_cast<FileObjectFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

constexpr bool hasFlag(FileObjectFlags set, FileObjectFlags flag)
{
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

class IFileObject : public virtual IBase {
public:
    // File-system objects give 1 for a folder and 0 for anything else.
    virtual std::uint32_t getType() = 0;                       // slot 0
    virtual bool isFile() = 0;                                 // slot 1
    virtual bool isFolder() = 0;                               // slot 2
    virtual bool isBrowsable() = 0;                            // slot 3
    virtual bool isContainer() = 0;                            // slot 4
    // The file name, or the display name of a drive root.
    virtual String getName() = 0;                              // slot 5
    virtual std::int64_t getSize() = 0;                        // slot 6
    virtual std::int64_t getLastAccessTime() = 0;              // slot 7
    virtual std::int64_t getLastWriteTime() = 0;               // slot 8
    virtual std::int64_t getCreationTime() = 0;                // slot 9
    virtual void setCreationTime(std::int64_t time) = 0;       // slot 10
    virtual FileObjectFlags getFlags() = 0;                    // slot 11
    virtual void setFlags(FileObjectFlags flags) = 0;          // slot 12
    // For a folder the URI's path ends with "/".
    virtual P<IURI> getURI() = 0;                              // slot 13
    // The URI naming the icon (open selects the open-folder icon), or null.
    virtual P<IURI> getIcon(bool open) = 0;                    // slot 14
    // The description of the object's file type, or empty.
    virtual String getTypeName() = 0;                          // slot 15
};

} // namespace tavu
