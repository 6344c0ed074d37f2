#include "device/SenseInfo.h"

#include <cstdio>

#include "tavu/ByteReader.h"

SenseLayout SenseLayoutOf(const std::uint8_t* sense)
{
    switch (sense ? sense[0] & 0x7F : 0) {
    case 0x70:
    case 0x71: return SenseLayout::Fixed;
    case 0x72:
    case 0x73: return SenseLayout::Descriptor;
    default: return SenseLayout::Unknown;
    }
}

SenseInfo DecodeSense(const std::uint8_t* sense, std::uint32_t length)
{
    SenseInfo info;
    tavu::ByteReader bytes(sense, length);
    switch (SenseLayoutOf(length ? sense : nullptr)) {
    case SenseLayout::Fixed:
        info.key = bytes.u8At(2) & 0x0F;
        info.asc = bytes.u8At(12);
        info.ascq = bytes.u8At(13);
        if (bytes.u8At(15) & 0x80)
            info.progress = bytes.u16BEAt(16);
        break;
    case SenseLayout::Descriptor:
        info.key = bytes.u8At(1) & 0x0F;
        info.asc = bytes.u8At(2);
        info.ascq = bytes.u8At(3);
        break;
    case SenseLayout::Unknown:
        break;
    }
    // Fields beyond the bytes there are read as 0 (the reader fails softly).
    if (!bytes.ok() && info.progress >= 0)
        info.progress = -1;
    return info;
}

bool IsResetOrMediumChange(const SenseInfo& sense)
{
    return sense.key == 6 && (sense.asc == 0x29 || (sense.asc == 0x28 && sense.ascq == 0));
}

bool IsBusyNotReady(const SenseInfo& sense)
{
    return sense.key == 2 && sense.asc == 0x04 && (sense.ascq == 0x01 || (sense.ascq >= 0x04 && sense.ascq <= 0x09));
}

const char* SenseKeyName(std::int32_t key)
{
    static constexpr const char* kNames[15] = {
        "NO SENSE",        "RECOVERED ERROR", "NOT READY",    "MEDIUM ERROR",    "HARDWARE ERROR",
        "ILLEGAL REQUEST", "UNIT ATTENTION",  "DATA PROTECT", "BLANK CHECK",     "VENDOR SPECIFIC",
        "COPY ABORTED",    "ABORTED COMMAND", "UNKNOWN",      "VOLUME OVERFLOW", "MISCOMPARE"};
    return key >= 0 && key < 15 ? kNames[key] : "UNKNOWN";
}

std::int32_t SenseToDiscState(const SenseInfo* sense)
{
    const std::int32_t code = (sense->asc & 0xFF) << 8 | (sense->ascq & 0xFF);
    if (code == 0x0000)
        return 0;
    if (code == 0x0016 || (code >= 0x0018 && code <= 0x001C) || (code >= 0x0400 && code <= 0x0409))
        return -90;
    if (code >= 0x3A00 && code <= 0x3A04)
        return -89;
    return -91;
}

std::string FormatHexDumpText(const std::uint8_t* data, std::uint32_t length, std::uint32_t bytesPerLine)
{
    std::string text;
    if (!data || length == 0 || bytesPerLine == 0)
        return text;
    text.reserve(length * 3 + length / bytesPerLine + 1);
    char byte[4];
    for (std::uint32_t i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02X ", data[i]);
        text += byte;
        if ((i + 1) % bytesPerLine == 0 || i + 1 == length)
            text += '\n';
    }
    return text;
}
