#pragma once
// Makes data-disc projects with the host's flags (CDataDiscExProject); Create uses both flags.
#include "project/CProjectFactory.h"

namespace orbx {

class IDataProject;

class CDataDiscExProjectFactory final : public CProjectFactory {
public:
    // Throws std::bad_alloc when its texts cannot be made.
    explicit CDataDiscExProjectFactory(IManager* manager) : CProjectFactory(manager, L"Data-Disc Project", L"project.datadisc") {}

    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6
    // A project with these flags (bit 0: parameters fixed; bit 1: insertion order), as its
    // IDataProject face with one reference; null when it cannot be made. Not part of
    // IFactory: it follows the destructor.
    virtual IDataProject* CreateWithFlags(std::int32_t flags);               // slot 7

private:
    ~CDataDiscExProjectFactory() = default;
};

} // namespace orbx
