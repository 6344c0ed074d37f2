#pragma once
// What a resolved mapping does to a drive: its capability values go into the drive's
// properties, its operation indices into the drive's own copy of its driver record.
#include "drvdb/AlternativeLists.h"
#include "drvdb/IFallbacks.h"
#include "drvdb/IMapping.h"

#include <cstdint>
#include <optional>

class TiXmlElement;

namespace orbx {
class IProperties;
} // namespace orbx

namespace drvdb {

// The six driver operations every adapted copy must keep, in the order the report writes them.
extern const char* const kMappedDriverOperations[6];
// The media operations mapped per disc type, in the order they are resolved and reported.
extern const char* const kMappedMediaOperations[28];

// Every property of mapping into properties under its disc type name and id: capability
// values ("Caps_*", "Device", a disc type name followed by "Caps_"; letter case aside) as
// 32-bit floats, the others as strings.
void ApplyMappingCapabilities(IMapping& mapping, orbx::IProperties* properties);

// The index the mapping gives operation for discType (null: none) within a list of count
// entries: its value, followed through the fallback rules while it lies outside the list.
// None for an absent or negative value, a value without a rule, or rules that come back to
// a value already seen.
std::optional<std::int32_t> ResolveOperationIndex(IMapping& mapping, IFallbacks* rules, std::int32_t count,
                                                  const char* operation, const char* discType);
// The same for a disc type's table: its own name, then its parents (CD-RW, CD-R, CD-ROM, then
// no disc type; the DVD types to DVD-ROM, DVD+R DL to DVD+R, DVD-RW (RO) to DVD-RW).
std::optional<std::int32_t> ResolveDiscTypeIndex(IMapping& mapping, IFallbacks* rules, std::int32_t count,
                                                 const char* operation, std::int32_t discType);

// Adapts copy to the mapping: the six driver operations, then (when none of them is left
// empty; otherwise the copy is put back as it was) the media operations of every disc type.
// False, with nothing changed, without rules.
bool ApplyDriverMapping(IMapping& mapping, IFallbacks* rules, MediaDriver* copy,
                        const AlternativeLists& lists = AlternativeLists());

// Writes "orbxdriver:mapping" under parent: the list position of every configured operation of
// copy. False without a parent.
bool WriteDriverMappingReport(const MediaDriver& copy, TiXmlElement* parent,
                              const AlternativeLists& lists = AlternativeLists());

} // namespace drvdb
