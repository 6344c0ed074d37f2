#include "core/DiscType.h"

namespace orbx {

namespace {

constexpr const char* kNames[kDiscTypeCount] = {
    "CD-ROM", "CD-R", "CD-RW", "DVD-ROM", "DVD-RAM", "DVD-R", "DVD+R", "DVD-RW", "DVD+RW",
    "DVD+R DL", "DVD-RW (RO)", "DVD-R DL", "DVD-R DL (LJ)", "BD-ROM", "BD-R", "BD-R (RR)",
    "BD-RE", "HDDVD-ROM", "HDDVD-R", "HDDVD-RW",
};

constexpr const char* kCategoryNames[kDiscCategoryCount] = {"CD", "DVD", "BD", "HDDVD"};

constexpr double kBaseSpeed[kDiscCategoryCount] = {176.0, 1385.0, 4496.0, 1385.0};

constexpr std::uint32_t kReadOnly = discTypeSet({0, 3, 13, 17});
constexpr std::uint32_t kRewritable = discTypeSet({2, 4, 7, 8, 10, 16});
constexpr std::uint32_t kSequential = discTypeSet({1, 2, 5, 6, 9, 11, 14, 18});
constexpr std::uint32_t kInPlace = discTypeSet({4, 8, 10, 16, 19});

} // namespace

bool isKnownDiscType(std::int32_t type)
{
    return type >= 0 && type < kDiscTypeCount;
}

bool inDiscTypeSet(std::uint32_t set, std::int32_t type)
{
    return isKnownDiscType(type) && (set >> type & 1u);
}

const char* discTypeName(std::int32_t type)
{
    return isKnownDiscType(type) ? kNames[type] : "UNKNOWN";
}

DiscCategory discTypeCategory(std::int32_t type)
{
    if (type < 0 || type >= kDiscTypeCount)
        return DiscCategory::Unknown;
    if (type <= 2)
        return DiscCategory::CD;
    if (type <= 12)
        return DiscCategory::DVD;
    if (type <= 16)
        return DiscCategory::BD;
    return DiscCategory::HDDVD;
}

const char* discCategoryName(DiscCategory category)
{
    auto i = static_cast<std::int32_t>(category);
    return (i >= 0 && i < kDiscCategoryCount) ? kCategoryNames[i] : "UNKNOWN";
}

std::int32_t primaryDiscType(std::int32_t type)
{
    switch (type) {
    case 10: return 7;
    case 12: return 11;
    case 15: return 14;
    default: return type;
    }
}

double baseSpeedKBps(std::int32_t type)
{
    auto i = static_cast<std::int32_t>(discTypeCategory(type));
    return i >= 0 ? kBaseSpeed[i] : 0.0;
}

bool IsDiscTypeReadOnly(std::int32_t type)
{
    return inDiscTypeSet(kReadOnly, type);
}

bool IsRewritableDiscType(std::int32_t type)
{
    return inDiscTypeSet(kRewritable, type);
}

OverwriteClass GetDiscTypeOverwriteClass(std::int32_t type, bool overwritableInPlace)
{
    if (inDiscTypeSet(kReadOnly, type))
        return OverwriteClass::ReadOnly;
    if (inDiscTypeSet(kSequential, type))
        return OverwriteClass::Sequential;
    if (inDiscTypeSet(kInPlace, type))
        return OverwriteClass::InPlace;
    if (type == 7)
        return overwritableInPlace ? OverwriteClass::InPlace : OverwriteClass::Unknown;
    return OverwriteClass::Unknown;
}

} // namespace orbx
