#include "disc/SectorFormat.h"

namespace orbx {

namespace {

constexpr SectorFormat kFirstFormat = -3;
constexpr SectorFormat kLastFormat = 14;

// One row per format from -3 to 14: bytes per block, locator name, then head and tail of
// the read-mode columns raw (0, 2), raw with sub-channel (1, 3) and user data (4).
struct FormatRow {
    std::int32_t blockSize;
    const char* name;
    struct Cut {
        bool convertible;
        std::int32_t head;
        std::int32_t tail;
    } cut[3];
};

constexpr FormatRow::Cut kNo{false, 0, 0};

// A raw sector is 12 bytes sync, 4 header and 2336 behind them; mode 1 puts 2048 bytes of
// user data and 288 of EDC, zeros and ECC there (ECMA-130 14), mode 2 form 1 an 8-byte
// sub-header, 2048 bytes of data and 280 of EDC and ECC, form 2 the sub-header, 2324 bytes
// of data and a 4-byte EDC (CD-ROM XA).
//
// Rows that no published layout fixes are settled so that converting gives the format's
// own block size: format 1 is a raw sector and 16 bytes more (0, -16 raw; 0, 80 with
// sub-channel); formats 2 and 3 already carry the sub-channel (0, 0); formats 9 and 13 hold
// their user data where form 1 keeps it (-8, -280).
constexpr FormatRow kRows[] = {
    /* -3 */ {2352, "audio", {{true, 0, 0}, {true, 0, 96}, kNo}},
    /* -2 */ {0, "raw", {{true, 0, 0}, {true, 0, 96}, {true, -16, -288}}},
    /* -1 */ {2352, "raw", {{true, 0, 0}, {true, 0, 96}, {true, -16, -288}}},
    /*  0 */ {2352, "raw", {{true, 0, 0}, {true, 0, 96}, {true, -16, -288}}},
    /*  1 */ {2368, "raw", {{true, 0, -16}, {true, 0, 80}, {true, -16, -304}}},
    /*  2 */ {2448, "raw", {{true, 0, -96}, {true, 0, 0}, {true, -16, -384}}},
    /*  3 */ {2448, "raw", {{true, 0, -96}, {true, 0, 0}, {true, -16, -384}}},
    /*  4 */ {0, "raw", {{true, 0, 0}, {true, 0, 96}, kNo}},
    /*  5 */ {0, "raw", {{true, 0, 0}, {true, 0, 96}, kNo}},
    /*  6 */ {0, "raw", {{true, 0, 0}, {true, 0, 96}, kNo}},
    /*  7 */ {0, "raw", {{true, 0, 0}, {true, 0, 96}, kNo}},
    /*  8 */ {2048, "mode1", {{true, 16, 288}, {true, 16, 384}, {true, 0, 0}}},
    /*  9 */ {2336, "mode2", {{true, 16, 0}, {true, 16, 96}, {true, -8, -280}}},
    /* 10 */ {2048, "mode2form1", {{true, 24, 280}, {true, 24, 376}, {true, 0, 0}}},
    /* 11 */ {2056, "raw", {{true, 16, 280}, {true, 16, 376}, {true, -8, 0}}},
    /* 12 */ {2328, "mode2form2", {{true, 24, 0}, {true, 24, 96}, kNo}},
    /* 13 */ {2336, "mode2", {{true, 16, 0}, {true, 16, 96}, {true, -8, -280}}},
    /* 14 */ {2336, "mode2", {{true, 16, 0}, {true, 16, 96}, kNo}},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kLastFormat - kFirstFormat + 1);

const FormatRow* rowOf(SectorFormat format)
{
    if (format < kFirstFormat || format > kLastFormat)
        return nullptr;
    return &kRows[format - kFirstFormat];
}

// The cut column of a read mode; modes outside 0 to 4 read as raw sectors here.
int cutColumn(ReadMode mode)
{
    switch (mode) {
    case 1:
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 0;
    }
}

} // namespace

std::int32_t GetSectorFormatBlockSize(SectorFormat format)
{
    const FormatRow* row = rowOf(format);
    return row ? row->blockSize : 0;
}

std::int32_t GetReadModeBlockSize(ReadMode mode)
{
    switch (mode) {
    case 0:
    case 2:
        return 2352;
    case 1:
    case 3:
        return 2448;
    default:
        return 2048;
    }
}

bool GetSectorFormatCut(SectorFormat format, ReadMode mode, std::int32_t* head, std::int32_t* tail)
{
    *head = 0;
    *tail = 0;
    const int column = cutColumn(mode);
    const FormatRow* row = rowOf(format);
    if (!row) {
        // An unknown format is taken for a raw sector, which has no user data to give.
        if (column == 2)
            return false;
        row = rowOf(sector_format::Raw);
    }
    const FormatRow::Cut& cut = row->cut[column];
    if (!cut.convertible)
        return false;
    *head = cut.head;
    *tail = cut.tail;
    return true;
}

SectorFormat GetSectorFormatFromBlockSize(std::int32_t blockSize, TrackType type)
{
    using namespace sector_format;
    switch (blockSize) {
    case 2048:
        return type == track_type::Mode1 ? Mode1 : type == track_type::Mode2 ? Mode2Form1 : RawUnknown;
    case 2056:
        return type == track_type::Mode2 ? Mode2Form1Sub : RawUnknown;
    case 2328:
        return type == track_type::Mode2 ? Mode2Form2 : RawUnknown;
    case 2336:
        return type == track_type::Mode2 ? Mode2 : RawUnknown;
    case 2352:
        switch (type) {
        case track_type::Mode1:
            return Mode1;
        case track_type::Mode2:
            return Mode2;
        case track_type::Audio:
            return Audio;
        case track_type::RawUnknown:
            return Raw;
        default:
            return RawUnknown;
        }
    case 2368:
        return Raw16;
    case 2448:
        return RawSub;
    default:
        return RawUnknown;
    }
}

bool SectorFormatAccepts(SectorFormat wanted, SectorFormat native)
{
    using namespace sector_format;
    if (wanted >= Raw && wanted <= RawSubAlt)
        return true;
    if (wanted == Mode1 || wanted == Audio)
        return native == wanted;
    if (wanted == Mode2)
        return native >= Mode2 && native <= Mode2Alt2;
    if (wanted >= Mode2Form1 && wanted <= Mode2Alt2)
        return native >= Mode2Form1 && native <= Mode2Alt2;
    return false;
}

const char* GetSectorFormatName(SectorFormat format)
{
    const FormatRow* row = rowOf(format);
    return row ? row->name : "raw";
}

} // namespace orbx
