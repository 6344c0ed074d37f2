#pragma once
// A file of a volume's tree.
#include "orbx/INode.h"

namespace orbx {

class IReadStream;

class IFile : public INode {
public:
    // What the file was made from, with a reference; its size is the file's.
    virtual IReadStream* GetSource() = 0;                                    // slot 13
    // True when the file's bytes are not in the volume's file bytes (size-only files, copies).
    virtual bool IsUncounted() = 0;                                          // slot 14

protected:
    ~IFile() = default;
};

} // namespace orbx
