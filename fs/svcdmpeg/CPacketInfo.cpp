/*
 * Copies and clears pack records and links each one to its stream's previous packet through the
 * current and saved halves of the stream table.
 */
#include "fs/svcdmpeg/CPacketInfo.h"

#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/CStreamTable.h"

#include <cstring>

namespace svcdmpeg {

CPacketInfo::CPacketInfo(const CPacketInfo& other)
{
    *this = other;
}

CPacketInfo& CPacketInfo::operator=(const CPacketInfo& other)
{
    if (this == &other)
        return *this;
    endPack = other.endPack;
    videoParsed = other.videoParsed;
    audioType = other.audioType;
    flags = other.flags;
    time = other.time;
    streamNumber = other.streamNumber;
    kind = other.kind;
    ordinal = other.ordinal;
    // A unique_ptr cannot be copied, so the header info is cloned, and a null one clears what this
    // record held.
    systemHeader = other.systemHeader ? std::make_unique<CSystemHeaderInfo>(*other.systemHeader)
                                      : nullptr;
    stream = other.stream;
    return *this;
}

void CPacketInfo::Zero()
{
    endPack = 0;
    videoParsed = 0;
    audioType = AudioNone;
    flags = 0;
    time = 0.0;
    streamNumber = 0;
    kind = 0;
    ordinal = 0;
    systemHeader.reset();
    std::memset(&stream, 0, sizeof stream);
}

void CPacketInfo::Reset()
{
    Zero();
    kind = KindNone;
    flags = flags::Initial;
}

void CPacketInfo::SetStream(std::int32_t newKind, std::int32_t number, CStreamTable* table)
{
    kind = newKind;
    streamNumber = number;
    ordinal = 0;
    const int i = CStreamTable::Index(newKind, number);
    if (!table || !CStreamTable::ValidIndex(i))
        return;
    CStreamState& cur = table->current[i];
    CStreamState& save = table->saved[i];
    // A repeated parse drops what the first one changed in the entry and keeps the count. Records
    // are told apart by address, so a copy counts as a new packet.
    if (cur.last == this) {
        cur = save;
    } else {
        cur.packetCount += 1;
        cur.previous = save.last;
        cur.last = this;
        save = cur;
    }
    // The first packet of a stream gets 0, the next 1. The previous record must still exist here,
    // since its ordinal is read.
    ordinal = cur.previous ? cur.previous->ordinal + 1 : 0;
}

} // namespace svcdmpeg
