#pragma once
// The write options that suit one creator's image on one drive and disc type: a provider
// whose filter is derived from the creator's build parameters and the drive's write
// capabilities for the disc type, read once when the provider is made.
#include "orbx/Ref.h"
#include "orbx/ICDWriter.h"
#include "orbx/WriterCaps.h"
#include "image/BuildParameters.h"
#include "options/COptionsFilterProvider_Impl.h"

namespace orbx {

class CDiscImageCreatorOptionsFilterProvider final : public COptionsFilterProvider_Impl {
public:
    // Takes a reference on the drive and asks it for the disc type's capabilities into a
    // cleared record; a refused query leaves the record cleared.
    CDiscImageCreatorOptionsFilterProvider(ICDWriter* drive, std::int32_t discType);

    // Null until the first SetParameters, and null when the drive allows no write mode
    // for the image.
    IOptionsFilter* GetOptionsFilter() override;                            // slot 3

    // Stores them, then tells the listeners that the filter changed.
    void SetParameters(const BuildParameters& parameters);

private:
    ~CDiscImageCreatorOptionsFilterProvider() override = default;

    Ref<ICDWriter> drive_;
    std::int32_t discType_;
    WriterCaps capabilities_{};
    bool parametersSet_ = false;
    BuildParameters parameters_;
};

} // namespace orbx
