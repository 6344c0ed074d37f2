#include "host/ProgressLine.h"

namespace host {

namespace {

constexpr std::int32_t kNoRate = -2;    // the step moves no data worth a rate
constexpr std::int32_t kReckoned = -1;  // the library measures no rate of the step

} // namespace

// The progress kinds the library's steps report under, and the speed kind that gives the
// rate of each.
struct ProgressLine::Step {
    std::int32_t kind;
    const char* name;
    std::int32_t speedKind;
    bool polled;  // whether the library asks about an abort during the step
};

namespace {

constexpr ProgressLine::Step kSteps[] = {
    {4, "building", kNoRate, true},     {5, "saving", kReckoned, true},      {1, "writing", 0, true},
    {2, "verifying", 1, true},          {25, "erasing", kNoRate, false},     {26, "formatting", kNoRate, false},
    {27, "closing", kNoRate, false},    {7, "analysing", kNoRate, true},
};

} // namespace

void ProgressLine::setTotalBytes(std::uint64_t bytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    totalBytes_ = bytes;
}

// The step is followed without a console too: a Ctrl+C is told against it.
void ProgressLine::progress(std::int32_t kind, std::int32_t percent)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    const Step* step = nullptr;
    for (const Step& s : kSteps)
        if (s.kind == kind)
            step = &s;
    if (!step)
        return;
    if (step != step_) {
        if (open_)
            std::fputc('\n', out_);
        open_ = false;
        step_ = step;
        percent_ = -1;
        reportedRate_ = -1;
        // The step's first report may come well into it: the rate counts from there.
        started_ = std::chrono::steady_clock::now();
        startPercent_ = percent;
    }
    if (percent == percent_)
        return;
    percent_ = percent;
    if (out_)
        draw();
}

void ProgressLine::speed(std::int32_t kind, std::uint64_t kilobytesPerSecond)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (step_ && step_->speedKind == kind)
        reportedRate_ = double(kilobytesPerSecond) * 1024.0;
}

void ProgressLine::finish()
{
    std::lock_guard<std::mutex> hold(lock_);
    if (open_)
        std::fputc('\n', out_);
    if (out_)
        std::fflush(out_);
    open_ = false;
    step_ = nullptr;
}

void ProgressLine::note(const std::string& text)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (open_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        open_ = false;
        // The next report draws the line again, even at the same percent.
        percent_ = -1;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::string ProgressLine::unstoppableStep()
{
    std::lock_guard<std::mutex> hold(lock_);
    return step_ && !step_->polled ? step_->name : "";
}

void ProgressLine::draw()
{
    double rate = reportedRate_;
    // Until the library measures a rate (it does so once a second or so), and for steps it
    // measures none of, the rate is the share of the total done over the time it took.
    if ((step_->speedKind == kReckoned || rate < 0) && totalBytes_ != 0) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        if (seconds > 0 && percent_ > startPercent_)
            rate = double(totalBytes_) * (percent_ - startPercent_) / 100.0 / seconds;
    }
    if (rate >= 0 && step_->speedKind != kNoRate)
        std::fprintf(out_, "\r%-10s %3d%%  %8.1f MB/s", step_->name, percent_, rate / 1e6);
    else
        std::fprintf(out_, "\r%-10s %3d%%", step_->name, percent_);
    std::fflush(out_);
    open_ = true;
}

} // namespace host
