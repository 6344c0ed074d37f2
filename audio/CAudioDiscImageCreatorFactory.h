#pragma once
// The maker of audio-CD image creators (interface 99): a creator for every project that
// holds an "Audio" component. A plain count, nothing else.
#include "core/CInterface_Impl.h"
#include "image/IDiscImageCreatorFactory.h"

namespace orbx {

class CAudioDiscImageCreatorFactory final
    : public CInterface_Impl<IDiscImageCreatorFactoryObject, iid::DiscImageCreatorFactory> {
public:
    CAudioDiscImageCreatorFactory() = default;

    // A new creator that has taken the project; null when it does not accept the project
    // or cannot be made. statusDevice null: the audio manager's.
    IDiscImageCreator* Create(IProject* project, IStatusDevice* statusDevice) override;  // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 4

private:
    ~CAudioDiscImageCreatorFactory() override = default;
};

} // namespace orbx
