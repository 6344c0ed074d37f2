#include "image/TargetDiscTypes.h"

#include "core/DiscType.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscType.h"
#include "orbx/ISessionTrackModel.h"
#include "trackmodel/SessionTrackModelFactories.h"

namespace orbx {

namespace {

constexpr std::int32_t kCdRw = 2, kDvdRw = 7, kDvdRwRestricted = 10;
constexpr std::int32_t kDiscTypeInfo = 2;
constexpr std::int32_t kErrorKind = 1;

} // namespace

void AddTargetDiscTypes(IAcceptableDiscTypes* list, ISessionTrackStructure* structure, const TargetTypeRule& rule)
{
    if (!list || !structure)
        return;
    for (std::int32_t t = 0; t < kDiscTypeCount; ++t) {
        if (rule.leaveOutDvdRw && (t == kDvdRw || t == kDvdRwRestricted))
            continue;
        if (!ORBX_IsDiscTypeWriteable(t))
            continue;
        Ref<ISessionTrackModel> model = Ref<ISessionTrackModel>::adopt(CreateBlankDiscSessionTrackModel(t));
        if (!model || !model->CanRecord(structure) || ORBX_GetMaximumDiscCapacity(t, -1) < rule.neededBlocks)
            continue;
        const bool anyState = GetDiscTypeOverwriteClass(t, true) == OverwriteClass::InPlace || t == kCdRw;
        Ref<IString> name = Ref<IString>::adopt(ORBX_GetStringFromDiscType(t));
        list->AddMask(name ? name->GetA() : nullptr, nullptr, anyState ? -1 : 1, -1, -1, rule.minimum);
    }
}

bool MustEraseBeforeWriting(ICDR* disc)
{
    if (!disc)
        return false;
    Ref<IInterface> info = Ref<IInterface>::adopt(disc->GetDiscInfo(kDiscTypeInfo, iid::DiscType));
    Ref<IDiscType> type = queryAs<IDiscType>(info.get(), iid::DiscType);
    if (!type)
        return false;
    const std::int32_t t = type->GetDiscType();
    return (t == kCdRw || t == kDvdRw) && !disc->IsBlank();
}

void ReportDiscRefusal(IStatusDevice* device, std::int32_t origin, std::int32_t messageId, ICDR* disc)
{
    const std::int32_t type = disc ? disc->GetDiscType() : -1;
    reportMessage(device, origin, kErrorKind, messageId,
                  {{"DT", PropertyType::Int, static_cast<std::uint32_t>(type)}});
}

} // namespace orbx
