#include "device/CDInfoRecord.h"

#include "tavu/COutOfmemoryException.h"

#include <new>

namespace orbx {

void freeCDInfoRecord(CDInfoRecord& record)
{
    delete[] record.discInformation;
    delete[] record.sessionInformation;
    delete[] record.pma;
    delete[] record.toc;
    delete[] record.trackInformation;
    delete[] record.fullToc;
    delete[] record.cdTextPacks;
    delete[] record.layerSizes;
    record = CDInfoRecord{};
}

namespace {

std::uint8_t* replaceBuffer(std::uint8_t*& field, std::uint32_t size)
{
    auto* block = new (std::nothrow) std::uint8_t[size]();
    if (!block)
        throw tavu::COutOfmemoryException(tavu::String(), size);
    delete[] field;
    field = block;
    return block;
}

} // namespace

void MakeBlankCdDiscInfo(CDInfoRecord& record)
{
    std::uint8_t* d = replaceBuffer(record.discInformation, kDiscInformationSize);
    d[1] = 0x20;                       // 32 bytes follow the length field
    d[3] = d[4] = d[5] = d[6] = 1;     // first track, sessions, tracks of the last session
    d[8] = 0xFF;                       // disc type not defined
    d[17] = 0x61; d[18] = 0x1B;        // lead-in start 97:27:00
    d[21] = 0x4A; d[22] = 0x19;        // last possible lead-out start 74:25:00
}

void MakeDefaultSessionInfo(CDInfoRecord& record)
{
    std::uint8_t* d = replaceBuffer(record.sessionInformation, kSessionInformationSize);
    d[1] = 0x0C;
    d[2] = d[3] = 1;                   // first and last session
    d[5] = 0x10;                       // ADR 1, control 0
    d[6] = 1;                          // first track of the last session
}

} // namespace orbx
