#include "record/AreaFormatting.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/IRAAreaFormat.h"
#include "orbx/IRAArea.h"

#include <array>
#include <utility>

namespace orbx {

namespace {

enum : std::int32_t {
    kFormattingStarted = 73,
    kFormattingCompleted = 74,
    kFormattingFailed = -65,
    kCapacityExceeded = -34,
};
constexpr std::int32_t kOrigin = 1, kKindError = 1, kKindStatus = 2;
constexpr std::int32_t kReformat = 1, kContinueOnly = 2;

// (variant, kind) in the order they are tried. Variant 1 continues an interrupted format,
// which only a formatted area can have.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 4> kFormattedOrder{{{1, 1}, {0, 1}, {1, 0}, {0, 0}}};
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 2> kBlankOrder{{{0, 1}, {0, 0}}};

void send(IStatusDevice* sd, std::int32_t kind, std::int32_t id) { reportMessage(sd, kOrigin, kind, id, {}); }

bool fail(IStatusDevice* sd, std::int32_t id)
{
    send(sd, kKindError, id);
    return false;
}

// Whether the medium offers formats and every one of them is too small for need.
bool allTooSmall(IEnum* formats, std::int64_t need)
{
    if (need < 0)
        return false;
    formats->Reset();
    bool any = false;
    while (formats->HasMore()) {
        Ref<IRAAreaFormat> entry = Ref<IRAAreaFormat>::adopt(static_cast<IRAAreaFormat*>(formats->Next(iid::RAAreaFormat)));
        if (!entry)
            continue;
        any = true;
        if (entry->GetBlockCount() >= static_cast<std::uint64_t>(need))
            return false;
    }
    return any;
}

} // namespace

Ref<IRAAreaFormat> FindFormat(IEnum* formats, std::int64_t need, std::uint8_t variant, std::uint8_t kind)
{
    formats->Reset();
    while (formats->HasMore()) {
        Ref<IRAAreaFormat> entry = Ref<IRAAreaFormat>::adopt(static_cast<IRAAreaFormat*>(formats->Next(iid::RAAreaFormat)));
        if (entry && entry->GetBlockCount() >= static_cast<std::uint64_t>(need) && entry->GetVariant() == variant &&
            entry->GetKind() == kind)
            return entry;
    }
    return {};
}

bool FormatAreaForImage(IRAArea* area, std::int64_t need, std::int32_t formatMode, IStatusDevice* sd)
{
    Ref<IEnum> formats = Ref<IEnum>::adopt(area->EnumFormats());
    if (!formats)
        return fail(sd, kFormattingFailed);
    // The area's own state tells whether it is formatted: a random-access area is usable only
    // once formatted, and its length is then the formatted capacity.
    const bool formatted = area->IsWritable();
    const std::int64_t capacity = static_cast<std::int64_t>(area->GetRALength());
    if (formatted && capacity >= need && !area->IsFormatIncomplete() && formatMode != kReformat)
        return true;

    Ref<IRAAreaFormat> entry;
    if (formatted) {
        for (const auto& [variant, kind] : kFormattedOrder)
            if ((entry = FindFormat(formats.get(), need, variant, kind)))
                break;
    } else {
        for (const auto& [variant, kind] : kBlankOrder)
            if ((entry = FindFormat(formats.get(), need, variant, kind)))
                break;
    }
    if (!entry)
        return fail(sd, allTooSmall(formats.get(), need) ? kCapacityExceeded : kFormattingFailed);
    if (formatMode == kContinueOnly && entry->GetVariant() == 0)
        return fail(sd, kFormattingFailed);

    send(sd, kKindStatus, kFormattingStarted);
    if (!area->Format(entry.get()))
        return fail(sd, kFormattingFailed);
    send(sd, kKindStatus, kFormattingCompleted);
    return true;
}

} // namespace orbx
