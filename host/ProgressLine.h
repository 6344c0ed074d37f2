#pragma once
// The one terminal line that shows how far the library's current step has come: its name,
// the percent and the rate in MB/s. The step is named by the progress kind of the reports;
// a new step ends the line of the one before. Kinds that are no step of their own (the
// creator's outer progress, the transfer buffer's fill level) are not shown. Reports come
// from the library's threads.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace host {

class ProgressLine {
public:
    struct Step;  // a progress kind the line shows
    // out: where the line is drawn; null draws nothing.
    explicit ProgressLine(std::FILE* out) : out_(out) {}

    // bytes: what 100 percent of the steps that follow stands for, so that the rate can be
    // reckoned when the library reports none; 0 when unknown.
    void setTotalBytes(std::uint64_t bytes);
    void progress(std::int32_t kind, std::int32_t percent);
    // kB/s (1024 bytes) as the library measures its transfers; the kind says whose rate it is.
    void speed(std::int32_t kind, std::uint64_t kilobytesPerSecond);
    // Ends the line that is open, if any.
    void finish();
    // A line of text on standard error below the open line, which then starts afresh.
    void note(const std::string& text);
    // The name of the step under way when the library does not poll for an abort during it
    // (the drive works through one command), else empty.
    std::string unstoppableStep();

private:
    void draw();

    std::FILE* out_;
    std::mutex lock_;
    const Step* step_ = nullptr;
    std::int32_t percent_ = -1;
    std::int32_t startPercent_ = 0;
    std::uint64_t totalBytes_ = 0;
    double reportedRate_ = -1;  // bytes per second, when the library reports one
    std::chrono::steady_clock::time_point started_{};
    bool open_ = false;
};

} // namespace host
