// The exported names, predicates and speed conversions of disc types.
#include "core/CEnumInterfaceCollHolder.h"
#include "core/DiscType.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

#include <cstring>
#include <new>
#include <vector>

using namespace orbx;

namespace {

constexpr std::uint32_t kCannotBeFinalized = discTypeSet({4, 8, 10, 16, 19});
constexpr std::uint32_t kTracksAfterErase = discTypeSet({4, 8, 15, 16, 19});
constexpr std::uint32_t kEraseable = discTypeSet({2, 4, 7, 8, 10, 15, 16, 19});
constexpr std::uint32_t kFormatable = discTypeSet({4, 7, 8, 10, 15, 16, 19});
constexpr std::uint32_t kPreformatted = discTypeSet({4});
constexpr std::uint32_t kWriteable = discTypeSet({1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 18, 19});

// Upper bounds of a sane speed factor, and what a speed above them is corrected to.
constexpr double kMaxCDFactor = 53.0;
constexpr double kCorrectedCDFactor = 52.0;
constexpr double kMaxDVDFactor = 16.0;
constexpr double kCorrectedNegativeFactor = 1.0;

bool asciiEqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

IString* makeName(const char* text)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    return manager ? manager->CreateString(text, -1) : nullptr;
}

} // namespace

extern "C" {

std::int32_t ORBX_GetDiscTypeCategory(std::int32_t discType)
{
    return static_cast<std::int32_t>(discTypeCategory(discType));
}

std::int32_t ORBX_GetPrimaryDiscType(std::int32_t discType)
{
    return primaryDiscType(discType);
}

bool ORBX_DiscTypesComePossiblyFromSameDisc(std::int32_t a, std::int32_t b)
{
    if (discTypeCategory(a) != discTypeCategory(b))
        return false;
    if (IsDiscTypeReadOnly(a) || IsDiscTypeReadOnly(b))
        return true;
    return primaryDiscType(a) == primaryDiscType(b);
}

IString* ORBX_GetStringFromDiscType(std::int32_t discType)
{
    return makeName(discTypeName(discType));
}

IString* ORBX_GetStringFromDiscTypeCategory(std::int32_t category)
{
    return makeName(discCategoryName(static_cast<DiscCategory>(category)));
}

std::int32_t ORBX_GetIntFromDiscType(IString* name)
{
    if (!name)
        return kUnknownDiscType;
    const char* text = name->GetA();
    for (std::int32_t t = 0; t < kDiscTypeCount; ++t)
        if (asciiEqualNoCase(text, discTypeName(t)))
            return t;
    return kUnknownDiscType;
}

std::int32_t ORBX_GetIntFromDiscTypeCategory(IString* name)
{
    if (!name)
        return static_cast<std::int32_t>(DiscCategory::Unknown);
    const char* text = name->GetA();
    for (std::int32_t c = 0; c < kDiscCategoryCount; ++c)
        if (asciiEqualNoCase(text, discCategoryName(static_cast<DiscCategory>(c))))
            return c;
    return static_cast<std::int32_t>(DiscCategory::Unknown);
}

IEnum* ORBX_EnumDiscTypes()
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!manager)
        return nullptr;
    std::vector<IString*> names;
    try {
        names.reserve(kDiscTypeCount);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (std::int32_t t = 0; t < kDiscTypeCount; ++t) {
        IString* s = manager->CreateString(discTypeName(t), -1);
        if (!s)
            break;
        names.push_back(s);
    }
    if (names.size() == std::size_t(kDiscTypeCount)) {
        if (auto* e = new (std::nothrow) CEnumInterfaceCollHolder<std::vector<IString*>>(std::move(names)))
            return e;
    }
    for (IString* s : names)
        s->Release();
    return nullptr;
}

bool ORBX_CanDiscTypeBeFinalized(std::int32_t discType)
{
    return !inDiscTypeSet(kCannotBeFinalized, discType);
}

bool ORBX_HasDiscTypeTracksAfterErase(std::int32_t discType)
{
    return inDiscTypeSet(kTracksAfterErase, discType);
}

bool ORBX_IsDiscTypeEraseable(std::int32_t discType)
{
    return inDiscTypeSet(kEraseable, discType);
}

bool ORBX_IsDiscTypeFormatable(std::int32_t discType)
{
    return inDiscTypeSet(kFormatable, discType);
}

bool ORBX_IsDiscTypePreformatted(std::int32_t discType)
{
    return inDiscTypeSet(kPreformatted, discType);
}

bool ORBX_IsDiscTypeWriteable(std::int32_t discType)
{
    return inDiscTypeSet(kWriteable, discType);
}

double ORBX_KBSSpeedToXSpeed(double kbps, std::int32_t discType)
{
    double base = baseSpeedKBps(discType);
    return base > 0.0 ? kbps / base : kbps;
}

double ORBX_XSpeedToKBSSpeed(double factor, std::int32_t discType)
{
    double base = baseSpeedKBps(discType);
    return base > 0.0 ? factor * base : factor;
}

bool ORBX_IsSaneXSpeed(double factor, std::int32_t discType, double* corrected)
{
    bool sane = true;
    double c = factor;
    DiscCategory category = discTypeCategory(discType);
    if (category == DiscCategory::CD || category == DiscCategory::DVD || category == DiscCategory::BD) {
        if (factor < 0.0) {
            c = kCorrectedNegativeFactor;
            sane = false;
        } else if (category == DiscCategory::CD && factor > kMaxCDFactor) {
            c = kCorrectedCDFactor;
            sane = false;
        } else if (category == DiscCategory::DVD && factor > kMaxDVDFactor) {
            c = kMaxDVDFactor;
            sane = false;
        }
    }
    if (corrected)
        *corrected = c;
    return sane;
}

bool ORBX_IsSaneKBSSpeed(double kbps, std::int32_t discType, double* corrected)
{
    double c = 0.0;
    bool sane = ORBX_IsSaneXSpeed(ORBX_KBSSpeedToXSpeed(kbps, discType), discType, &c);
    if (corrected)
        *corrected = sane ? kbps : ORBX_XSpeedToKBSSpeed(c, discType);
    return sane;
}

} // extern "C"
