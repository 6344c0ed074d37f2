#include "host/WriteCommandMessages.h"

#include "orbx/IProperties.h"

#include <cstdio>

namespace host {

namespace {

// A parameter the sender made as a signed or an unsigned number; 0 when it is not there.
std::int64_t number(orbx::IProperties* parameters, const char* name)
{
    std::int32_t signedValue = 0;
    if (parameters && parameters->GetIntA(name, &signedValue))
        return signedValue;
    std::uint32_t value = 0;
    if (parameters && parameters->GetUIntA(name, &value))
        return value;
    return 0;
}

// "(sense 5/24/00)" as the drive gave key, ASC and ASCQ.
std::string sense(orbx::IProperties* parameters)
{
    char text[40];
    std::snprintf(text, sizeof text, "(sense %X/%02X/%02X)", unsigned(number(parameters, "SENSEKEY") & 0xFF),
                  unsigned(number(parameters, "ASC") & 0xFF), unsigned(number(parameters, "ASCQ") & 0xFF));
    return text;
}

} // namespace

std::string writeMessageText(std::int32_t id, orbx::IProperties* parameters, const WriteTarget& target)
{
    const std::string disc = "the " + (target.medium.empty() ? std::string("disc") : target.medium)
                             + (target.drive.empty() ? std::string() : " in " + target.drive);
    const std::string track = "track " + std::to_string(number(parameters, "TRACK")) + " of the image";
    switch (id) {
    case -22: return disc + " is read-only";
    case -68: return disc + " did not take the start of the session " + sense(parameters);
    case -29: return "the image holds a session without data, which " + disc + " cannot record";
    case -30: return disc + " takes no further session: it was not left open for one";
    case -31: return "written at once, " + disc + " must be finalized: it can hold no further session";
    case -32: return "the drive cannot add a session written at once to " + disc;
    case -33: return "the drive does not write " + disc + " at once";
    case -34: return "the image does not fit on " + disc;
    case -35: return track + " has no data";
    case -36: return "the data of " + track + " is not as long as the image says";
    case -37:
    case -38:
    case -39: return "the data of " + track + " cannot be read";
    case -44: return disc + " takes no new session";
    case -45: return "the drive does not tell what it can record on " + disc;
    case -57: return "the drive cannot record the image's kind of track on " + disc;
    // The creators' refusals of a target, whose texts give the disc type by its number.
    case -77: return disc + " cannot be written: it is finalised or full";
    case -78: return disc + " is not empty";
    case -79: return "the image does not fit on " + disc;
    case -80: return disc + " is empty";
    case -81: return disc + " cannot be erased";
    case -82: return "the image is not compatible with " + disc;
    case -58: return "the drive does not write " + disc + " session at once";
    // The verification compares the disc with the image a piece at a time and names the
    // piece's first block, not the block that differs; how long a piece is, the library's
    // reading of the disc decides.
    case -87:
        return "they differ in the piece that the verification compared from block "
               + std::to_string(number(parameters, "LBA"));
    default: return {};
    }
}

} // namespace host
