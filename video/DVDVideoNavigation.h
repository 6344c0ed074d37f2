#pragma once
// The navigation files of a DVD-video disc made from finished video objects: the video
// manager's IFO (VIDEO_TS.IFO) and one IFO per title set (VTS_nn_0.IFO), each a buffer of
// whole 2048-byte sectors. Every multi-byte field is big-endian; sector numbers inside an IFO
// count from its first sector, those of video data from the first sector of the set's first
// VOB. Plain data in, bytes out: the imager gathers the facts of its sources, checks them
// (CheckDVDTitleSets) and hands them here.
#include <cstdint>
#include <string>
#include <vector>

namespace orbx {

enum class DVDAudioCoding : std::uint8_t { Other, MPEG, AC3, LPCM };

struct DVDAudioStreamFacts {
    DVDAudioCoding coding = DVDAudioCoding::Other;
    bool iso13818Pack = false;  // MPEG audio: the stream's packs are ISO 13818 packs
    std::uint32_t channels = 0; // 0 when unknown
};

// What the tables need of one source (one video object).
struct DVDSourceFacts {
    double duration = 0;            // seconds
    std::uint32_t packs = 0;        // 2048-byte packs, the VOB's sectors
    double firstPackTime = 0;       // seconds, the clock of pack 0
    std::vector<std::uint32_t> navPacks; // pack indexes of the NAV packs, ascending
    std::vector<double> navTimes;   // their clocks, seconds
    std::int32_t width = 0, height = 0;
    double aspect = 0;              // picture height / width as the stream says it
    bool videoIso13818Pack = false; // the first video stream's packs are ISO 13818 packs
    std::vector<DVDAudioStreamFacts> audio;
};

struct DVDChapterPlan {
    std::int32_t source = 0;  // index into the source list
    double stillTime = -1.0;  // seconds of still picture after the chapter; below 0: none
};

struct DVDTitleSetPlan {
    std::vector<DVDChapterPlan> chapters;
};

// What writing a title set's IFO fixed, for the video manager and the file placement.
struct DVDTitleSetIFO {
    std::vector<std::uint8_t> bytes;
    std::uint32_t sectors = 0;
    std::uint64_t vobuCount = 0;
    std::uint32_t timeMapSector = 0, cellAddressSector = 0, vobuMapSector = 0;
    std::uint64_t size = 0;       // IFO, VOBs and BUP, in sectors
    std::uint64_t startSector = 0; // relative to the video manager's first sector
};

inline constexpr std::uint32_t kDVDSectorBytes = 2048;
inline constexpr std::size_t kDVDMaxSources = 98;
inline constexpr std::size_t kDVDMaxTitleSets = 99;    // VTS_nn: two digits
inline constexpr std::size_t kDVDMaxChapters = 9;      // VTS_nn_c.VOB: one digit
inline constexpr std::size_t kDVDMaxAudioStreams = 8;

// 25 for PAL heights (576, 288), 30 otherwise.
std::int32_t DVDFrameRate(std::int32_t height);
// Hours, minutes, seconds and frames as BCD bytes; the frame byte carries 0xC0 for 30
// frames a second, 0x40 otherwise.
std::uint32_t SecondsToDVDTime(double seconds, std::int32_t frameRate);
// The video attributes, the audio count and 8 bytes per audio stream (at most eight):
// 4 + 8 x 8 bytes at out.
void WriteStreamAttributes(std::uint8_t* out, const DVDSourceFacts& source);

// An empty text when every title set can be written; otherwise what is wrong. The tables
// address each chapter's VOB by its pack count and find its VOBUs by its NAV packs, so a set
// without chapters, a chapter without NAV pack or an unknown source would point nowhere; a
// set of more than 65,535 seconds has more time-map entries than the map can count.
std::string CheckDVDTitleSets(const std::vector<DVDTitleSetPlan>& sets, const std::vector<DVDSourceFacts>& sources);

// The IFO of title set index (0-based); sizes and table sectors in the result. The plan must
// have passed CheckDVDTitleSets.
DVDTitleSetIFO BuildTitleSetIFO(std::int32_t index, const DVDTitleSetPlan& set,
                                const std::vector<DVDSourceFacts>& sources);

// The video manager's IFO over the title sets' IFOs, whose start sectors it fixes.
std::vector<std::uint8_t> BuildVideoManagerIFO(const std::vector<DVDTitleSetPlan>& sets,
                                               std::vector<DVDTitleSetIFO>& ifos,
                                               const std::vector<DVDSourceFacts>& sources);

} // namespace orbx
