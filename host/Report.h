#pragma once
// What the user sees of one command while the library works: the progress line, the first
// error the library sent as a message (a drive command given up unanswered counting as one),
// the warnings shown about the image (their texts formatted when they came, since the parameters belong to the sender) and, once sources are
// watched, every file of them that could not be read. The progress line goes to the console alone: to standard output when that is one,
// else to standard error when that is one, else nowhere, so that a script that reads the
// output finds the command's own lines only.
#include "host/ProgressLine.h"

#include <cstdint>
#include <functional>
#include <map>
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
    // The line is followed by Ctrl+C while the report stands.
    explicit Report(const OrbxLibrary& library);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    ProgressLine& line() { return line_; }
    // A command's own text for a message (empty: the library's text stands); called on the
    // thread that sends the message, while its parameters are there.
    using Wording = std::function<std::string(std::int32_t id, orbx::IProperties* parameters)>;
    void setWording(Wording wording) { wording_ = std::move(wording); }
    void message(std::int32_t id, orbx::IProperties* parameters);
    // The first error message, or else the thread's last error; empty when neither is there.
    // A file that could not be read is no failure of the step.
    std::string failure() const;
    // The warnings about the image that the user is shown, each kind once, in the order
    // they came.
    std::vector<std::string> warnings() const;

    // From now on a file error that names a file inside folder (the library goes on with the
    // file's data as zeros or empty) is kept apart, once per file, instead of as an error;
    // the command's output file, which may lie there too, stays an error.
    void watchSources(const std::wstring& folder, const std::wstring& output);
    struct Unreadable {
        std::wstring path;          // as the library named it, made whole
        std::wstring relative;      // below the watched folder
        std::int32_t windowsError;  // -1 when no report gave one
    };
    std::vector<Unreadable> unreadable() const;

private:
    // Whether the message named a source file; it is then kept.
    bool keptAsUnreadable(std::int32_t id, orbx::IProperties* parameters);
    // The command's own text for a message, else the report's for a file error ("<file>: the
    // disk is full", the cause alone for the command's output, which its line names); empty
    // when the library's text stands.
    std::string worded(std::int32_t id, orbx::IProperties* parameters) const;
    // Whether the path is the output or a file named after it (its part files).
    bool isOutput(const std::wstring& key) const;

    const OrbxLibrary& library_;
    ProgressLine line_;
    Wording wording_;
    mutable std::mutex lock_;
    std::string firstError_;
    std::vector<std::int32_t> warningIds_;
    std::vector<std::string> warnings_;
    std::wstring sources_;  // the watched folder, whole, upper-case, ending in '\'; empty when none
    std::wstring output_;   // the output file, whole and upper-case; empty when none is watched
    std::vector<Unreadable> unreadable_;
    std::map<std::wstring, std::size_t> unreadableIndex_;  // by the upper-case path
};

} // namespace host
