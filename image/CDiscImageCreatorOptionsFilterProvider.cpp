/*
 * Turns an image's build parameters and a drive's capabilities into an options filter. The
 * constructor reads the capabilities once, SetParameters stores the parameters, and
 * GetOptionsFilter works out the allowed write modes, picks a default among them and then narrows
 * the other options. The filter is built afresh on each call.
 */
#include "image/CDiscImageCreatorOptionsFilterProvider.h"

#include "orbx/IBuildOptionsFilter.h"
#include "orbx/IOptionsFilter.h"
#include "orbx/OptionKey.h"
#include "options/OptionsFactories.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orbx {

namespace {

// The DVD-R family, whose track-at-once writing of several data tracks keeps the tracks
// apart instead of ruling out track-at-once.
bool isDvdMinusType(std::int32_t discType)
{
    return discType == 5 || discType == 7 || discType == 10 || discType == 11 || discType == 12;
}

void hold(IBuildOptionsFilter& build, OptionKey key, std::int32_t value)
{
    // The same value for all three arguments leaves the option a single choice.
    build.SetRange(keyNumber(key), value, value, value);
}

// The preference rows of OptionKey.h: finalise or leave open, track- or session-at-once first.
const std::array<std::int32_t, 4>& preferenceRow(bool leaveOpen, bool sessionAtOnceFirst)
{
    return kWriteModePreferences[(leaveOpen ? 2 : 0) + (sessionAtOnceFirst ? 1 : 0)];
}

} // namespace

CDiscImageCreatorOptionsFilterProvider::CDiscImageCreatorOptionsFilterProvider(ICDWriter* drive,
                                                                               std::int32_t discType)
    : drive_(drive), discType_(discType)
{
    // The answer is not looked at: a drive that cannot tell leaves the record cleared,
    // which allows no write mode.
    if (drive_)
        drive_->GetWriterCaps(discType_, &capabilities_);
}

void CDiscImageCreatorOptionsFilterProvider::SetParameters(const BuildParameters& parameters)
{
    parameters_ = parameters;
    parametersSet_ = true;
    // Comes after the store, so a listener that asks for the filter at once gets one built from
    // the new parameters.
    NotifyFilterChanged();
}

IOptionsFilter* CDiscImageCreatorOptionsFilterProvider::GetOptionsFilter()
{
    if (!parametersSet_)
        return nullptr;
    const BuildParameters& p = parameters_;
    const WriterCaps& c = capabilities_;
    const bool multiDataTracks = p.trackKind != TrackKind::Audio && p.newTracks >= 2;
    const bool dvdMinusMultiTrack = isDvdMinusType(discType_) && multiDataTracks;
    // Two Mode1 tracks rule out track-at-once on most disc types, but on type 5 dvdMinusMultiTrack
    // is true and noTao stays as the parameters set it. Mixed counts as data here.
    const bool noTao = p.noTrackAtOnce || (multiDataTracks && !dvdMinusMultiTrack);
    const bool oneSessionInAll = p.existingSessions + p.newSessions < 2;

    // Ascending by construction: each mode is tested in order.
    std::vector<std::int32_t> modes;
    // mustFinalise rules out modes 0 and 1, so only 2 and 3 can remain. With sessions already on
    // the disc, sao is not enough and realSao is needed.
    if (!p.mustFinalise && c.dao && (p.existingSessions == 0 ? c.sao : c.realSao))
        modes.push_back(0);
    if (c.taoMs && c.tao && !noTao && !p.mustFinalise &&
        (p.trackKind == TrackKind::Audio || (p.trackKind == TrackKind::Mode1 && p.newTracks == 1)))
        modes.push_back(1);
    if (c.dao && (oneSessionInAll || c.realSao))
        modes.push_back(2);
    if (c.tao && !noTao && (oneSessionInAll || c.taoMs))
        modes.push_back(3);
    if (modes.empty())
        return nullptr;

    // The first preferred mode that is also allowed wins. With modes {0, 2}, a row reading 3, 2,
    // 1, 0 would give 2; the lowest mode stands if the row matches none.
    std::int32_t defaultMode = modes.front();
    for (std::int32_t m : preferenceRow(p.preferOpen, p.preferSessionAtOnce && !dvdMinusMultiTrack))
        if (std::find(modes.begin(), modes.end(), m) != modes.end()) {
            defaultMode = m;
            break;
        }

    Ref<IBuildOptionsFilter> build = Ref<IBuildOptionsFilter>::adopt(CreateBuildOptionsFilter());
    if (!build)
        return nullptr;
    build->Begin();
    build->SetList(keyNumber(OptionKey::WriteMode), modes.data(), static_cast<std::int32_t>(modes.size()),
                   defaultMode);
    if (!c.simulateDao || !c.simulate || p.eraseJob || (!c.simulateRealSao && p.newSessions != 1))
        hold(*build, OptionKey::Simulate, 0);
    if (p.trackKind != TrackKind::Mode1)
        hold(*build, OptionKey::Verify, 0);
    if (p.eraseJob)
        build->SetRange(keyNumber(OptionKey::EraseMode), 1, 2, 1);
    if (p.imageKind == 1)
        hold(*build, OptionKey::ZeroFillOnReadError, 0);
    // A required format takes precedence over formattingAllowed, which is looked at only when none
    // is required.
    if (p.formattingRequired)
        hold(*build, OptionKey::FormatMode, 2);
    else if (!p.formattingAllowed)
        hold(*build, OptionKey::FormatMode, 0);
    build->Finish();
    return build->GetFilter();
}

} // namespace orbx
