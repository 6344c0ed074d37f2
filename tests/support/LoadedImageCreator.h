#pragma once
// The creator of a host that holds orbx.dll and an image the library read from a file: it
// hands the writer that image for every disc, with the library's own permissive filter, and
// needs neither an image file nor an erase.
#include "tests/core/OrbxDll.h"
#include "tests/support/DllPermissiveProvider.h"

#include "core/CInterface_Impl.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"

#include <cstdint>
#include <utility>

namespace orbxtest {

class LoadedImageCreator final
    : public orbx::CInterface_Impl<orbx::IDiscImageCreator, orbx::iid::DiscImageCreator> {
public:
    LoadedImageCreator(orbx::Ref<orbx::IDiscImage> image, const OrbxDll& dll) : image_(std::move(image)), dll_(dll) {}
    orbx::IOptionsFilterProviderAndListener* GetOptionsFilterProvider(orbx::ICDWriter*, std::int32_t) override
    {
        return new DllPermissiveProvider(dll_);
    }
    orbx::IDiscImage* CreateDiscImage() override { return orbx::Ref<orbx::IDiscImage>(image_).detach(); }
    std::int64_t GetImageSizeInBlocks() override { return 0; }
    std::int64_t GetImageSizeInBytes() override { return 0; }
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
    const OrbxDll& dll_;
};

// The creator of the image that the library's own reader makes of the file at `url` in
// `format`; null when the reader refuses the file.
inline orbx::Ref<LoadedImageCreator> loadedImageCreator(orbx::IURLSerializer* serializer, orbx::IString* url,
                                                        orbx::IString* format, const OrbxDll& dll)
{
    auto loaded = orbx::Ref<orbx::IInterface>::adopt(serializer->Load(url, orbx::iid::DiscImage, format, nullptr));
    if (!loaded)
        return nullptr;
    return orbx::Ref<LoadedImageCreator>::adopt(
        new LoadedImageCreator(orbx::queryAs<orbx::IDiscImage>(loaded.get(), orbx::iid::DiscImage), dll));
}

} // namespace orbxtest
