#pragma once
// CPacketInfo: the record of one pack of an MPEG program stream (or of one unparsed block),
// with the compatibility flags its layout left and the fields of its elementary stream.
#include "fs/svcdmpeg/CSystemHeaderInfo.h"

#include <cstdint>
#include <memory>

namespace svcdmpeg {

class CStreamTable;

enum StreamKind : std::int32_t {
    KindNone = -1,      // not assigned yet
    KindEmpty = 0,      // no elementary stream: empty pack or foreign data
    KindAudio = 1,
    KindVideo = 2,
    KindPrivate1 = 3,   // private stream 1 inside an ISO 11172 pack
    KindZeroBlock = 4,  // 2324 zero bytes where a pack was expected
};

enum AudioType : std::int32_t { AudioNone = 0, AudioMPEG = 1, AudioAC3 = 2, AudioLPCM = 3 };

struct CVideoFields {
    std::uint32_t width;
    std::uint32_t height;
    double bitRate;     // kbit/s; -1 for a variable rate
    double aspect;
    double frameRate;
    double pictureTime; // s
    double gopTime;     // s
    std::uint8_t randomAccess; // sequence header, GOP header and I-picture in this packet
};

struct CMPEGAudioFields {
    std::uint8_t established;
    std::uint32_t anomalies;
    std::uint32_t layer;
    double sampleRate; // kHz
    std::uint32_t mode;
    double bitRate;    // kbit/s
};

struct CAC3Fields {
    std::uint8_t established;
    std::uint32_t anomalies;
    double sampleRate;
    std::uint32_t channels;
};

struct CLPCMFields {
    std::uint8_t established;
    double sampleRate;
    std::uint32_t anomalies;
    std::uint32_t channels;
    std::uint8_t dynamicRangeFlag;
};

// The four groups share one space; which one holds is said by the kind, video parsed and
// audio type of the record.
union CStreamFields {
    CVideoFields video;
    CMPEGAudioFields mpeg;
    CAC3Fields ac3;
    CLPCMFields lpcm;
};

class CPacketInfo {
public:
    CPacketInfo() { Zero(); }
    // Copies duplicate the system header info: each record owns its own.
    CPacketInfo(const CPacketInfo& other);
    CPacketInfo& operator=(const CPacketInfo& other);
    CPacketInfo(CPacketInfo&&) noexcept = default;
    CPacketInfo& operator=(CPacketInfo&&) noexcept = default;

    // Everything 0, no system header.
    void Zero();
    // The state at the start of a parse: kind -1, flags 0x1FE7F, no system header.
    void Reset();

    // Assigns the record to a stream and takes its ordinal from the table. A record that is
    // the stream's last packet already (parsed again after more data came) first restores the
    // entry from the saved half, so a repeated parse counts once.
    void SetStream(std::int32_t kind, std::int32_t number, CStreamTable* table);

    bool IsParsedVideo() const { return kind == KindVideo && videoParsed; }

    std::uint8_t endPack;
    std::uint8_t videoParsed;
    std::int32_t audioType;
    std::uint32_t flags;
    double time; // system clock reference, s
    std::int32_t streamNumber;
    std::int32_t kind;
    std::int32_t ordinal;
    std::unique_ptr<CSystemHeaderInfo> systemHeader;
    CStreamFields stream;
};

} // namespace svcdmpeg
