#pragma once
// Walks a path of directory names from a volume directory, creating what is missing on
// request. Holds nothing between calls but the manager.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/ISearchDirectory.h"

namespace orbx {

class IManager;

class CSearchDirectory_Impl final : public CInterface_Impl<ISearchDirectory, iid::SearchDirectory> {
public:
    // manager is referenced.
    explicit CSearchDirectory_Impl(IManager* manager) : manager_(manager) {}

    IDirectory* FindDirectory(IDirectory* start, IString* path, std::uint32_t flags) override;  // slot 3
    void DeletingDestructor(std::uint32_t) override { delete this; }         // slot 4

private:
    ~CSearchDirectory_Impl() override = default;

    Ref<IManager> manager_;
};

} // namespace orbx
