#pragma once
// The disc-image component ("DiscImage"): an image URL and an optional file format, with
// listeners held without a reference. No lock.
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IDiscImageComponent.h"
#include "project/TComponent.h"

#include <vector>

namespace orbx {

class CDiscImageComponent_Impl final : public TComponent<IDiscImageComponent, iid::DiscImageComponent> {
public:
    // A new component with one reference; null when it cannot be made.
    static CDiscImageComponent_Impl* create(IManager* manager, IInterface* project);

    // Without memory for the entry nothing is registered and nobody told (-120).
    void AddListener(IDiscImageComponentListener* listener) override;        // slot 6
    void RemoveListener(IDiscImageComponentListener* listener) override;     // slot 7
    void SetImageURL(IString* url) override;                                 // slot 8
    void SetImageFormat(IFileFormat* format) override;                       // slot 9
    IString* GetImageURL() override;                                         // slot 10
    IFileFormat* GetImageFormat() override;                                  // slot 11

    // Replaces every property with the other's (an empty set stays empty) and takes its URL
    // and format. Tells nobody.
    void CopyFrom(CDiscImageComponent_Impl* other);

private:
    CDiscImageComponent_Impl(IManager* manager, IInterface* project);
    ~CDiscImageComponent_Impl() override;

    Ref<IString> url_;
    Ref<IFileFormat> format_;
    std::vector<IDiscImageComponentListener*> listeners_;
};

} // namespace orbx
