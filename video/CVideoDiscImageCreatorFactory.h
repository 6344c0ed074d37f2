#pragma once
// The maker of video-disc image creators (interface 99): a creator for every project that
// holds a "SimpleVideo" component. A plain count, nothing else.
#include "core/CInterface_Impl.h"
#include "image/IDiscImageCreatorFactory.h"

namespace orbx {

class CVideoDiscImageCreatorFactory final
    : public CInterface_Impl<IDiscImageCreatorFactoryObject, iid::DiscImageCreatorFactory> {
public:
    CVideoDiscImageCreatorFactory() = default;

    // A new creator that has taken the project; null (no creator left) when it does not
    // accept the project or cannot be made. statusDevice null: the video manager's.
    IDiscImageCreator* Create(IProject* project, IStatusDevice* statusDevice) override;  // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 4

private:
    ~CVideoDiscImageCreatorFactory() override = default;
};

} // namespace orbx
