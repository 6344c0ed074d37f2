#pragma once
// What the copy and the loading creator share about the discs their images go to: the
// recordable types whose blank model can take a session/track structure, whether a disc
// must be erased before it takes one, and the refusal of a disc with its type.
#include <cstdint>

namespace orbx {

class IAcceptableDiscTypes;
class ICDR;
class ISessionTrackStructure;
class IStatusDevice;

struct TargetTypeRule {
    // DVD-RW, sequential or restricted overwrite, is left out: it takes one track only.
    bool leaveOutDvdRw = false;
    // Blocks that the type's largest capacity must hold.
    std::int64_t neededBlocks = 0;
    // The masks' minimum capacity; negative for none.
    std::int64_t minimum = -1;
};

// One mask per writable type 0..19, in order, whose blank model can record the structure
// and whose largest capacity holds the needed blocks. A type overwritten in place (and
// CD-RW, which is erased) may be in any state, every other type must be blank.
void AddTargetDiscTypes(IAcceptableDiscTypes* list, ISessionTrackStructure* structure, const TargetTypeRule& rule);

// A written CD-RW or DVD-RW; false for a disc that tells no type.
bool MustEraseBeforeWriting(ICDR* disc);

// The creators' refusal of a disc: the message (kind 1) with the disc's type as "DT".
void ReportDiscRefusal(IStatusDevice* device, std::int32_t origin, std::int32_t messageId, ICDR* disc);

} // namespace orbx
