// The disc object's answers from its session/track model and its disc information: ends,
// capacities and limits, layer sizes and the heuristic blank test.
#include "disc/CCD_Impl.h"

#include "orbx/OrbxExports.h"
#include "orbx/ICDInfo.h"
#include "orbx/ISessionTrackModel.h"

namespace orbx {

namespace {

constexpr std::int32_t kDetectBlank = 0;
constexpr std::int32_t kSetNotBlank = 1;

} // namespace

std::int64_t CCD_Impl::GetLastSessionEnd()
{
    Hold hold(*this);
    const std::int32_t count = model_ ? model_->GetSessionCount() : 0;
    if (count <= 0)
        return 0;
    return model_->GetSessionStart(count - 1) + model_->GetSessionLength(count - 1);
}

// Media whose structure read gives no layer sizes are split at the middle of what is
// recorded, layer 0 rounded up to whole blocking units. BD media report no layer count at
// all; a layer the disc does not have is 0 blocks.
std::int64_t CCD_Impl::GetLayerSize(std::int32_t layer)
{
    Hold hold(*this);
    if (!discInfo_)
        return 0;
    const std::int32_t layers = GetLayerCount();
    if (layers <= 0 || layer < 0 || layer >= layers)
        return 0;
    if (const std::uint64_t reported = discInfo_->GetLayerSize(static_cast<std::uint32_t>(layer)))
        return static_cast<std::int64_t>(reported);
    if (layer != 0)
        return GetLastSessionEnd() - GetLayerSize(0);
    const std::int64_t half = GetLastSessionEnd() / layers;
    std::int64_t unit = GetBlockingFactor();
    if (unit < 1)
        unit = 1;
    return (half + unit - 1) / unit * unit;
}

std::int32_t CCD_Impl::GetMaxSessionCount()
{
    Hold hold(*this);
    return model_ ? model_->GetMaxSessionCount() : 0;
}

std::int32_t CCD_Impl::GetMaxTrackCount()
{
    Hold hold(*this);
    return model_ ? model_->GetMaxTrackCount() : 0;
}

std::int64_t CCD_Impl::GetCapacity()
{
    Hold hold(*this);
    if (!requireAttached())
        return 0;
    return model_ ? model_->GetCapacity() : 0;
}

std::int32_t CCD_Impl::GetLayoutValue()
{
    Hold hold(*this);
    return model_ ? model_->GetModelValue() : 0;
}

std::int64_t CCD_Impl::GetWritableBlocks()
{
    Hold hold(*this);
    if (!requireAttached())
        return 0;
    return model_ ? model_->GetUsableCapacity() : 0;
}

// Preformatted media, and media that keep their tracks when erased, read as complete whether
// or not anything was written on them: there the file systems tell.
bool CCD_Impl::IsHeuristicallyBlank()
{
    Hold hold(*this);
    const std::int32_t mode = heuristicBlankMode_;
    if (mode == kSetNotBlank)
        return false;
    if (mode != kDetectBlank)
        return true;
    const std::int32_t type = GetDiscType();
    if (!ORBX_IsDiscTypePreformatted(type) && !ORBX_HasDiscTypeTracksAfterErase(type))
        return IsBlank();
    return GetFilesystemState() == 0;
}

} // namespace orbx
