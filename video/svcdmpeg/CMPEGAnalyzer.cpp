#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include "video/VideoCDTrackPayload.h"

#include "orbx/IStatusDevice.h"

#include "orbx/IManager.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IReadStream.h"

namespace svcdmpeg {

CMPEGAnalyzer::CMPEGAnalyzer(orbx::IManager* manager)
    : manager_(manager), workBuffer_(std::size_t(2 * BlockSize))
{
}

CMPEGAnalyzer::~CMPEGAnalyzer()
{
    Clear();
}

void CMPEGAnalyzer::Clear()
{
    // The stream infos point into the records.
    streamInfos_.clear();
    records_.clear();
    records_.shrink_to_fit();
    recordCount_ = 0;
    statusDevice_.reset();
}

void CMPEGAnalyzer::SetPacketLimit(std::uint32_t low, std::uint32_t high)
{
    packetLimit_ = std::int64_t(std::uint64_t(high) << 32 | low);
}

orbx::Ref<orbx::IReadStream> CMPEGAnalyzer::OpenSource(orbx::IString* uri, orbx::IStatusDevice* status,
                                                       bool* videoCDTrack)
{
    *videoCDTrack = false;
    auto creator = orbx::queryAs<orbx::IReadStreamCreator>(manager_.get(), orbx::iid::ReadStreamCreator);
    if (!creator || !uri)
        return nullptr;
    auto source = orbx::Ref<orbx::IReadStream>::adopt(creator->CreateReadStream(uri, status));
    if (!source)
        return nullptr;
    if (auto payload = orbx::Ref<orbx::IReadStream>::adopt(orbx::OpenVideoCDTrackPayload(source.get(), status))) {
        *videoCDTrack = true;
        return payload;
    }
    return source;
}

} // namespace svcdmpeg
