#pragma once
// A factory of one creator class: it makes the creator and keeps it only when the creator
// accepts the project. Creator gives static create(IStatusDevice*) -> Creator* (null when
// it cannot be made). Face is the creator face handed out, named when Creator reaches
// IDiscImageCreator through more than one base. No state but the count.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"

namespace orbx {

template <class Creator, class Face = IDiscImageCreator>
class TDiscImageCreatorFactory final
    : public CInterface_Impl<IDiscImageCreatorFactoryObject, iid::DiscImageCreatorFactory> {
public:
    TDiscImageCreatorFactory() = default;

    IDiscImageCreator* Create(IProject* project, IStatusDevice* statusDevice) override  // slot 3
    {
        Ref<Creator> creator = Ref<Creator>::adopt(Creator::create(statusDevice));
        if (!creator || !creator->AcceptsProject(project))
            return nullptr;
        creator->SetProject(project);
        return static_cast<Face*>(creator.detach());
    }

    void DeletingDestructor(std::uint32_t flags) override                     // slot 4
    {
        if (flags & 1)
            delete this;
        else
            this->~TDiscImageCreatorFactory();
    }

private:
    ~TDiscImageCreatorFactory() override = default;
};

} // namespace orbx
