#pragma once
// A folder, file or link of a data project's tree. Every operation of this face is also
// reached through the folder (61), file (62) and link (63) faces.
#include "orbx/IInterface.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

class IDataComponent;
class IDataComponentFolder;
class IString;

// Indexes of a node's three time stamps.
enum class NodeTime : std::int32_t { Modification = 0, Creation = 1, LastAccess = 2 };

// GetKind's answers.
enum class NodeKind : std::int32_t { Folder = 0, File = 1, Link = 2 };

class IDataComponentNode : public IInterface {
public:
    // Renames the node and moves it to its new place among its siblings, then reports the old
    // names (OnRenamed). No name is checked. False, with nothing changed, when either is null.
    virtual bool SetNames(IString* name, IString* convertedName) = 0;        // slot 3
    // Referenced.
    virtual IString* GetName() = 0;                                          // slot 4
    // The name under which file systems will record the node; referenced, or null.
    virtual IString* GetConvertedName() = 0;                                 // slot 5
    // Copies record index (0..2); another index leaves *out as it was.
    virtual void GetTime(FileTimeValue* out, std::int32_t index) = 0;       // slot 6
    // OnTimeChanging first, then stored; another index than 0..2 does nothing.
    virtual void SetTime(FileTimeValue value, std::int32_t index) = 0;      // slot 7
    // OnSizeChanging first, then stored.
    virtual void SetSize(std::int64_t size) = 0;                             // slot 8
    virtual std::int64_t GetSize() = 0;                                      // slot 9
    // The source URL as the locator map spells it; referenced.
    virtual IString* GetSource() = 0;                                        // slot 10
    // Referenced; null at the root and once the node has left its folder.
    virtual IDataComponentFolder* GetParent() = 0;                           // slot 11
    // "/" followed by the names from below the root down to the node, joined by "/"; the
    // root's path is "/". Referenced.
    virtual IString* GetPath() = 0;                                          // slot 12
    // A NodeKind value.
    virtual std::int32_t GetKind() = 0;                                      // slot 13
    // Referenced.
    virtual IDataComponent* GetComponent() = 0;                              // slot 14

protected:
    ~IDataComponentNode() = default;
};

} // namespace orbx
