#pragma once
// A file of a data tree, with the object attached to it (the tree does not use it).
#include "orbx/IDataComponentFile.h"
#include "project/TDataNode.h"

namespace orbx {

class CDataFile final : public TDataNode<IDataComponentFile, iid::DataComponentFile> {
public:
    // Throws std::bad_alloc. The attached object is referenced.
    CDataFile(DataComponentLink* link, IString* name, IString* convertedName, IString* sourceUrl,
              std::int64_t size, IInterface* attachedObject);

    void SetAttachedObject(IInterface* object) override;                     // slot 15
    IInterface* GetAttachedObject() override;                                // slot 16

    NodeKind kind() const override { return NodeKind::File; }

private:
    ~CDataFile() override;

    Ref<IInterface> attached_;
};

} // namespace orbx
