#pragma once
// The steps every command that records a disc shares: the drive the user named, a fresh disc
// object of it, the creator the process-wide registry picks for a project, and the library's
// disc-image writer running an erase or a write with verification. Each step that fails has
// already told the user in one line and answers the exit code; Done means go on.
#include "host/WriteCommandMessages.h"

#include "orbx/Ref.h"
#include "orbx/ICDReader_Internal.h"

#include <cstdint>
#include <string>

namespace orbx {
class ICDR;
class IDiscImageCreator;
class IDiscImageWriter;
class IOptionsFilter;
class IProject;
}

namespace host {

class HostStatusDevice;
class OrbxLibrary;
class Report;

class DiscRecorder {
public:
    DiscRecorder(const OrbxLibrary& library, Report& report, HostStatusDevice& status, WriteTarget& target)
        : library_(library), report_(report), status_(status), target_(target)
    {
    }

    // The drive by its number or letter; refused (BadInput) when none answers or it does not
    // write.
    int chooseDrive(const std::wstring& name);
    // The disc in the drive as it is now; null, told, when there is none. Also names the medium
    // for the messages.
    orbx::Ref<orbx::ICDR> disc();
    // Refuses a pressed disc before any creator sees it: the writer would take it for a disc to
    // format.
    int refusePressed(orbx::ICDR* disc);
    orbx::Ref<orbx::IDiscImageCreator> creatorOf(orbx::IProject* project);

    // An erase project written to the disc through the writer: quick, or the whole disc. A
    // sequential medium (CD-RW, DVD-RW) must read blank afterwards; one written in place, which
    // reads as complete whatever it holds, must hold no volume but the erase's empty one.
    int erase(bool full);

    enum class Erase { No, Quick, Whole };
    struct Settings {
        std::int32_t speed = 0;      // a factor of the base speed; 0: the drive's own
        bool simulate = false;
        bool verify = true;          // when the drive reads and the image has data to compare
        int finalise = -1;           // 1 finalise, 0 leave open, -1 as the image asks
        Erase erase = Erase::No;     // the user's choice to erase the disc before the write
        bool eraseOffered = false;   // whether the command takes --erase, for the refusal's words
        std::string source;          // what is written, for the line "<source> onto the DVD-R in ..."
    };
    // The creator's image onto the disc (the one given, which the creator may have read, or
    // the drive's disc as it is now), then verified; the last line says what was done. A disc
    // that holds data is written only when the settings erase it, and every refusal of the
    // creator or of the disc comes before that erase.
    int write(orbx::IDiscImageCreator* creator, const Settings& settings, orbx::ICDR* given = nullptr);

    orbx::ICDReader_Internal* drive() const { return drive_.get(); }

private:
    orbx::Ref<orbx::IOptionsFilter> filterOf(orbx::IDiscImageWriter& writer) const;
    // BadInput, told, when the disc holds data that the write would replace: a disc the
    // creator must have erased first, or a medium written in place that holds a volume.
    int refuseHeldData(orbx::IDiscImageWriter& writer, orbx::ICDR* disc, bool eraseOffered);

    const OrbxLibrary& library_;
    Report& report_;
    HostStatusDevice& status_;
    WriteTarget& target_;
    orbx::Ref<orbx::ICDReader_Internal> drive_;
    std::wstring driveName_;  // as the user named it
};

} // namespace host
