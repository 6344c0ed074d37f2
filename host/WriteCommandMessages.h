#pragma once
// What `orbx-host write` says for the library's messages about the disc it writes: the
// library's texts name the function that failed and call every disc a CD, so the command
// words these in its own terms, naming the medium as it is (a DVD-R, a BD-R) and the drive.
#include <cstdint>
#include <string>

namespace orbx {
class IProperties;
}

namespace host {

struct WriteTarget {
    std::string medium;  // "DVD-R"
    std::string drive;   // "EMUDRV DEMO RECORDER 2.00"
};

// The command's own text for the message, or empty when the library's text stands.
std::string writeMessageText(std::int32_t id, orbx::IProperties* parameters, const WriteTarget& target);

} // namespace host
