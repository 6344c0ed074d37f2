#include "image/FilesystemFlags.h"

#include <cstring>
#include <iterator>

namespace orbx {

namespace {

struct IsoLevel {
    const char* name;
};
constexpr IsoLevel kIsoLevels[] = {{"ISO9660-Level 1"}, {"ISO9660-Level 2"}, {"Romeo"}};

struct UdfRevision {
    std::int32_t revision;
    const char* name;
};
constexpr UdfRevision kUdfRevisions[] = {
    {0x102, "UDF 1.02"}, {0x150, "UDF 1.50"}, {0x200, "UDF 2.00"},
    {0x201, "UDF 2.01"}, {0x250, "UDF 2.50"}, {0x260, "UDF 2.60"},
};

// The order in which a name is matched: Joliet, the ISO levels from the most permissive
// down, then the UDF revisions upwards.
struct NamedFlag {
    const char* name;
    std::uint32_t flag;
};
constexpr NamedFlag kFlagOrder[] = {
    {"Joliet", fs_flag::Joliet},        {"Romeo", fs_flag::Romeo},
    {"ISO9660-Level 2", fs_flag::IsoLevel2}, {"ISO9660-Level 1", fs_flag::IsoLevel1},
    {"UDF 1.02", fs_flag::Udf102},      {"UDF 1.50", fs_flag::Udf150},
    {"UDF 2.00", fs_flag::Udf200},      {"UDF 2.01", fs_flag::Udf201},
    {"UDF 2.50", fs_flag::Udf250},      {"UDF 2.60", fs_flag::Udf260},
};

} // namespace

const char* isoLevelName(std::uint32_t level)
{
    return level < std::size(kIsoLevels) ? kIsoLevels[level].name : nullptr;
}

const char* udfRevisionName(std::int32_t revision)
{
    for (const UdfRevision& r : kUdfRevisions)
        if (r.revision == revision)
            return r.name;
    return nullptr;
}

bool isoLevelOfName(const char* name, std::uint32_t& level)
{
    if (!name)
        return false;
    for (std::uint32_t i = 0; i < std::size(kIsoLevels); ++i)
        if (std::strcmp(name, kIsoLevels[i].name) == 0) {
            level = i;
            return true;
        }
    return false;
}

bool udfRevisionOfName(const char* name, std::int32_t& revision)
{
    if (!name)
        return false;
    for (const UdfRevision& r : kUdfRevisions)
        if (std::strcmp(name, r.name) == 0) {
            revision = r.revision;
            return true;
        }
    return false;
}

std::uint32_t filesystemFlagOfName(const char* name)
{
    if (!name)
        return fs_flag::None;
    for (const NamedFlag& f : kFlagOrder)
        if (_stricmp(name, f.name) == 0)
            return f.flag;
    return fs_flag::None;
}

} // namespace orbx
