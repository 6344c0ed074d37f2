#pragma once
// The data-disc project made with the host's flags: bit 0 fixes the parameters' image mode
// at 1, bit 1 keeps each folder's children in insertion order instead of name order.
// Otherwise it is a CDataDiscProject.
#include "project/CDataDiscProject.h"

namespace orbx {

class CDataDiscExProject final : public CDataDiscProject {
public:
    enum Flags : std::int32_t {
        FixedParams = 1 << 0,
        InsertionOrdered = 1 << 1,
    };

    // Throws std::bad_alloc when a part cannot be made.
    CDataDiscExProject(IManager* manager, IFactory* factory, IString* typeId, std::int32_t flags)
        : CDataDiscProject(manager, factory, typeId, (flags & FixedParams) ? 1 : 0,
                           (flags & InsertionOrdered) == 0) {}

private:
    ~CDataDiscExProject() override = default;
};

} // namespace orbx
