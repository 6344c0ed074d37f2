#include "host/ImageFileCreator.h"

#include "host/PermissiveFilterProvider.h"

#include "image/ISessionData.h"
#include "image/ISessionedDiscImage.h"
#include "stream/IBlockReadStream.h"

namespace host {

ImageFileCreator::ImageFileCreator(orbx::Ref<orbx::IDiscImage> image, const OrbxLibrary& library)
    : image_(std::move(image)), library_(library)
{
    // The size is the blocks of every session of the image.
    orbx::Ref<orbx::ISessionedDiscImage> sessioned =
        orbx::queryAs<orbx::ISessionedDiscImage>(image_.get(), orbx::iid::SessionedDiscImage);
    for (std::int32_t i = 0, count = sessioned ? sessioned->GetSessionCount() : 0; i < count; ++i) {
        orbx::Ref<orbx::ISessionData> data = orbx::Ref<orbx::ISessionData>::adopt(sessioned->GetSessionData(i));
        orbx::Ref<orbx::IBlockReadStream> stream =
            data ? orbx::Ref<orbx::IBlockReadStream>::adopt(data->GetStream()) : nullptr;
        if (stream)
            blocks_ += std::int64_t(stream->GetBlockCount());
    }
}

orbx::IOptionsFilterProviderAndListener* ImageFileCreator::GetOptionsFilterProvider(orbx::ICDWriter*, std::int32_t)
{
    return new PermissiveFilterProvider(library_);
}

orbx::IDiscImage* ImageFileCreator::CreateDiscImage() { return orbx::Ref<orbx::IDiscImage>(image_).detach(); }

} // namespace host
