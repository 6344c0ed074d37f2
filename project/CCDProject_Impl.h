#pragma once
// The older project file of a disc's planned sessions: their layouts and data joined into one
// stream that begins with a header and two tables, and such a stream planned again on a blank
// disc. One thread at a time.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "project/CDProjectFile.h"
#include "orbx/ICDProject.h"

#include <optional>

namespace orbx {

class IManager;
class IStatusDevice;

class CCDProject_Impl final : public CInterface_Impl<ICDProject, iid::CDProject> {
public:
    // manager is referenced.
    explicit CCDProject_Impl(IManager* manager);

    void Reserved(std::uint32_t) override {}                                 // slot 3
    std::int32_t GetTypeCode() override { return 15; }                       // slot 4
    bool BuildFromDisc(ICDR* disc) override;                                 // slot 5
    bool LoadFromStream(IReadStream* stream) override;                       // slot 6
    bool LoadFromFile(IString* path) override;                               // slot 7
    bool SaveToFile(IString* path) override;                                 // slot 8
    IReadStream* GetStream() override;                                       // slot 9
    bool ApplyToDisc(ICDR* disc) override;                                   // slot 10
    bool IsDiscChanged() override;                                           // slot 11
    bool LockTray(bool lock) override;                                       // slot 12
    void DeletingDestructor(std::uint32_t) override { delete this; }         // slot 13

private:
    ~CCDProject_Impl() override = default;

    bool buildFromDisc(ICDR* disc);
    bool loadFromStream(IReadStream* stream);
    bool applyToDisc(ICDR* disc);

    Ref<IStatusDevice> statusDevice_;
    Ref<IManager> manager_;
    Ref<ICDR> disc_;
    // The header and tables; none before a build or load.
    std::optional<CDProjectImage> image_;
    Ref<IReadStream> stream_;
};

} // namespace orbx
