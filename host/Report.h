#pragma once
// What the user sees of one command while the library works: the progress line, the
// first error the library sent as a message and the warnings shown about the image (their
// texts formatted when they came, since the parameters belong to the sender).
#include "host/ProgressLine.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace orbx {
class IProperties;
}

namespace host {

class OrbxLibrary;

class Report {
public:
    explicit Report(const OrbxLibrary& library);

    ProgressLine& line() { return line_; }
    // A command's own text for a message (empty: the library's text stands); called on the
    // thread that sends the message, while its parameters are there.
    using Wording = std::function<std::string(std::int32_t id, orbx::IProperties* parameters)>;
    void setWording(Wording wording) { wording_ = std::move(wording); }
    void message(std::int32_t id, orbx::IProperties* parameters);
    // The first error message, or else the thread's last error; empty when neither is there.
    std::string failure() const;
    // The warnings about the image that the user is shown, each kind once, in the order
    // they came.
    std::vector<std::string> warnings() const;

private:
    const OrbxLibrary& library_;
    ProgressLine line_;
    Wording wording_;
    mutable std::mutex lock_;
    std::string firstError_;
    std::vector<std::int32_t> warningIds_;
    std::vector<std::string> warnings_;
};

} // namespace host
