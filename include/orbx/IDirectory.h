#pragma once
// A directory of a volume's tree. Every operation that hands out a node adds a reference.
#include "orbx/INode.h"

namespace orbx {

class IEnum;
class IFile;
class IReadStream;

class IDirectory : public INode {
public:
    // Reads the children of a directory of an existing disc: flags 1 directories, 2 files.
    // True at once for a new directory; false when its records cannot be read.
    virtual bool ImportChildren(std::uint32_t flags) = 0;                    // slot 13
    // Drops the places of removed children; an imported directory lets go of all children.
    virtual void PurgeChildren() = 0;                                        // slot 14
    // kind 1 subdirectories, 2 files, 3 all children; null for another kind.
    virtual IEnum* EnumChildren(std::int32_t kind) = 0;                      // slot 15
    // A file sharing the data of another file of the same kind of volume; null for a node of
    // another class.
    virtual IFile* AddFileCopy(INode* file) = 0;                             // slot 16
    virtual IFile* AddFile(IString* name, IReadStream* data) = 0;            // slot 17
    virtual IDirectory* AddDirectory(IString* name) = 0;                     // slot 18
    // False while the directory is locked or when the node is not one of its children.
    virtual bool RemoveChild(INode* node) = 0;                               // slot 19

protected:
    ~IDirectory() = default;
};

} // namespace orbx
