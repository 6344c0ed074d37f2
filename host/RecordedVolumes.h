#pragma once
// What a disc holds as its file-system analysis finds it. A medium written in place (DVD-RAM,
// DVD+RW, DVD-RW in restricted overwrite, BD-RE) reads as complete and as one track over its
// whole capacity whether anything was written on it or not: only its volumes tell whether it
// holds data and where the data ends. The empty volume an erase leaves on such a medium
// (labelled "EMPTY MEDIA", its set terminator marked so) counts as no volume.
#include <cstdint>

namespace orbx {
class ICDR;
}

namespace host {

class OrbxLibrary;

class RecordedVolumes {
public:
    // Asks the disc for its analysis, which the disc object keeps.
    explicit RecordedVolumes(orbx::ICDR* disc);

    // An ISO 9660 volume or a UDF partition other than the erase's empty volume.
    bool found() const { return end_ > 0; }
    // The block after the last region of the analysis; 0 when nothing was found.
    std::uint64_t endBlock() const { return end_; }

private:
    std::uint64_t end_ = 0;
};

// Whether the disc type is written in place: rewritable, and never finalised, as a medium
// without sessions to close.
bool writtenInPlace(const OrbxLibrary& library, std::int32_t discType);

} // namespace host
