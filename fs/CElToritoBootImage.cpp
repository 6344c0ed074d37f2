/*
 * Converts between a boot image description and its one-line option text. Parser and formatter
 * share the prefix and the two name tables, so a text the formatter builds parses back to the same
 * four numbers. The text has no place for the id string: a parsed image has none, and formatting
 * drops it. Both directions give null rather than a partly filled result.
 */
#include "fs/CElToritoBootImage.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orbx {

namespace {

constexpr char kPrefix[] = "bootimage.raw:";

struct Named {
    std::int32_t value;
    const char* name;
};
constexpr Named kPlatforms[] = {{0, "x86"}, {1, "ppc"}, {2, "mac"}, {0xEF, "efi"}};
constexpr Named kEmulations[] = {{0, "noemulation"}, {1, "120disk"}, {2, "144disk"}, {3, "288disk"}, {4, "harddisk"}};

template <std::size_t N> const char* nameOf(const Named (&table)[N], std::int32_t value)
{
    for (const Named& n : table)
        if (n.value == value)
            return n.name;
    return nullptr;
}

template <std::size_t N> bool valueOf(const Named (&table)[N], const std::string& name, std::int32_t& value)
{
    for (const Named& n : table)
        if (name == n.name) {
            value = n.value;
            return true;
        }
    return false;
}

// One decimal integer as "%d" reads it.
bool decimal(const std::string& field, std::int32_t& value)
{
    // Text after the number is ignored and leading blanks are skipped: "4x" gives 4, while "x4"
    // fails.
    return std::sscanf(field.c_str(), "%d", &value) == 1;
}

} // namespace

CElToritoBootImage::CElToritoBootImage(IString* id, std::uint32_t emulation, std::uint32_t platform,
                                       std::uint32_t loadSegment, std::uint32_t sectorCount)
    : id_(id), emulation_(emulation), platform_(platform), loadSegment_(loadSegment), sectorCount_(sectorCount)
{
}

IString* CElToritoBootImage::GetIdString()
{
    // The caller gets a reference of its own beside the one id_ keeps.
    if (id_)
        id_->AddRef();
    return id_.get();
}

void CElToritoBootImage::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CElToritoBootImage();
}

const char* ElToritoPlatformName(std::int32_t platform) { return nameOf(kPlatforms, platform); }
const char* ElToritoEmulationName(std::int32_t emulation) { return nameOf(kEmulations, emulation); }

CElToritoBootImage* ParseElToritoBootOptions(IString* text)
{
    const char* a = text ? text->GetA() : nullptr;
    // sizeof counts the closing zero byte, so one is taken off and just the 14 characters of the
    // prefix are compared.
    if (!a || std::strncmp(a, kPrefix, sizeof kPrefix - 1) != 0)
        return nullptr;
    std::vector<std::string> fields;
    std::string field;
    // The zero byte must close the last field too, so it is tested inside the loop; the final ";"
    // is therefore optional.
    for (const char* p = a + sizeof kPrefix - 1;; ++p) {
        if (*p == ';' || *p == 0) {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
            if (*p == 0)
                break;
        } else {
            field.push_back(*p);
        }
    }
    std::int32_t platform, emulation, sectors, segment;
    // The fields are converted left to right and the first failure returns, so no variable is used
    // before it is set.
    if (fields.size() < 4 || !valueOf(kPlatforms, fields[0], platform) || !valueOf(kEmulations, fields[1], emulation) ||
        !decimal(fields[2], sectors) || !decimal(fields[3], segment))
        return nullptr;
    // The text puts sectors before segment, the constructor segment before sectors:
    // "bootimage.raw:x86;noemulation;4;0;" gives sector count 4 and load segment 0.
    return new CElToritoBootImage(nullptr, std::uint32_t(emulation), std::uint32_t(platform), std::uint32_t(segment),
                                  std::uint32_t(sectors));
}

IString* FormatElToritoBootOptions(IManager* manager, IElToritoBootImage* image)
{
    if (!manager || !image)
        return nullptr;
    const char* platform = ElToritoPlatformName(std::int32_t(image->GetPlatform()));
    const char* emulation = ElToritoEmulationName(std::int32_t(image->GetEmulation()));
    if (!platform || !emulation)
        return nullptr;
    // The signed casts match the parser's "%d": 0xFFFFFFFF is written as -1 and reads back as
    // 0xFFFFFFFF.
    const std::string text = std::string(kPrefix) + platform + ";" + emulation + ";" +
                             std::to_string(std::int32_t(image->GetSectorCount())) + ";" +
                             std::to_string(std::int32_t(image->GetLoadSegment())) + ";";
    return manager->CreateString(text.c_str(), std::int32_t(text.size()));
}

} // namespace orbx
