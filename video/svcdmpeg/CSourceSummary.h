#pragma once
// What the quick scan of an MPEG source found: the first picture and audio formats and the
// span of the pack times.
#include <cstdint>

namespace svcdmpeg {

enum class SummaryAudioType : std::int32_t { MPEG = 0, AC3 = 1, LPCM = 2 };

// Which pack header kind carried the first picture or audio: 0 none, 1 ISO 11172, 2 ISO 13818.
enum SummaryPackKind : std::int32_t { PackKindNone = 0, PackKindIso11172 = 1, PackKindIso13818 = 2 };

struct CSourceSummary {
    std::uint8_t reserved = 0;
    std::uint8_t valid = 0; // an audio or a video stream was found
    std::int32_t videoPackKind = PackKindNone;
    std::int32_t audioPackKind = PackKindNone;
    std::int32_t audioLayer = 0; // MPEG audio only
    double width = 0, height = 0, frameRate = 0, aspect = 0;
    double videoBitRate = 0; // kbit/s, -1 for a variable rate
    double audioBitRate = 0; // kbit/s, MPEG audio only
    double audioSampleRate = 0; // kHz
    double duration = 0; // s
    SummaryAudioType audioType = SummaryAudioType::MPEG;
};

} // namespace svcdmpeg
