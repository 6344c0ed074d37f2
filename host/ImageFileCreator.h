#pragma once
// The creator that hands the writer an image read from a file (an ISO image or the library's
// own image file): the image as it is, for any disc the drive's own checks accept, with no
// image file or erase of its own.
#include "core/CInterface_Impl.h"
#include "core/Ref.h"
#include "image/IDiscImage.h"
#include "image/IDiscImageCreator.h"

namespace host {

class OrbxLibrary;

class ImageFileCreator final : public orbx::CInterface_Impl<orbx::IDiscImageCreator, orbx::iid::DiscImageCreator> {
public:
    ImageFileCreator(orbx::Ref<orbx::IDiscImage> image, const OrbxLibrary& library);

    orbx::IOptionsFilterProviderAndListener* GetOptionsFilterProvider(orbx::ICDWriter* drive,
                                                                      std::int32_t discType) override;
    orbx::IDiscImage* CreateDiscImage() override;
    std::int64_t GetImageSizeInBlocks() override { return blocks_; }
    std::int64_t GetImageSizeInBytes() override { return blocks_ * kBlockBytes; }
    std::int64_t BlocksToBytes(std::int64_t blocks) override { return blocks * kBlockBytes; }
    bool CheckTarget(orbx::ICDR*) override { return true; }
    orbx::IAcceptableDiscTypes* GetAcceptableDiscTypes() override { return nullptr; }
    bool NeedsImageFile(orbx::ICDR*) override { return false; }
    bool NeedsErase(orbx::ICDR*) override { return false; }
    bool SetProject(orbx::IProject*) override { return false; }
    bool AcceptsProject(orbx::IProject*) override { return false; }
    orbx::IProject* GetProject() override { return nullptr; }
    std::int32_t GetImageKind() override { return 0; }
    bool SetImageKind(std::int32_t) override { return false; }
    void SetStatusDevice(orbx::IStatusDevice*) override {}

private:
    static constexpr std::int64_t kBlockBytes = 2048;

    orbx::Ref<orbx::IDiscImage> image_;
    const OrbxLibrary& library_;
    std::int64_t blocks_ = 0;
};

} // namespace host
