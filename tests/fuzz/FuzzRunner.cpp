/*
 * Runs a driver over a range of generated inputs and tallies how each one ended. runPass makes an
 * input from the seed and its index, records it in gCurrent, feeds it to the driver, then checks
 * its largest allocation and its time. Escaped C++ exceptions and oversized allocations are
 * counted and the pass goes on, whereas a hang ends the process from the watchdog's thread. The
 * crash filter and the watchdog both depend on gCurrent to save the input at fault, so it must be
 * set before the feed begins.
 */
#include "FuzzRunner.h"

#include "Allocations.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace fuzz {

namespace {

// Seconds one input may run before it counts as a hang.
constexpr int kWatchdogSeconds = 5;

// No single allocation may pass this bound for an input of the given size: fixed buffers of
// the readers, plus a few times what the input itself could fill.
std::size_t allocationBound(std::size_t inputSize) { return (16u << 20) + 8 * inputSize; }

// What the crash filter and the watchdog need to name the input that ended the process.
struct Current {
    const Driver* driver = nullptr;
    std::uint64_t seed = 0;
    std::uint64_t index = 0;
    // Borrowed from the loop in runPass, not owned. It is null before the first input and after a
    // pass, and onCrash then reports nothing.
    const Bytes* input = nullptr;
};
Current gCurrent;

// Driver "udf-cursor", kind "crash", seed 7 and index 42 give
// "fuzz-udf-cursor-crash-seed7-input42.bin", a relative name that lands in the current directory.
std::string faultFile(const char* kind)
{
    char name[160];
    std::snprintf(name, sizeof name, "fuzz-%s-%s-seed%llu-input%llu.bin", gCurrent.driver->name, kind,
                  static_cast<unsigned long long>(gCurrent.seed), static_cast<unsigned long long>(gCurrent.index));
    return name;
}

void saveCurrent(const char* kind)
{
    std::string name = faultFile(kind);
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(gCurrent.input->data(), 1, gCurrent.input->size(), f);
        std::fclose(f);
    }
    std::fprintf(stderr, "fuzz: %s %s at input %llu of seed %llu, saved as %s\n", gCurrent.driver->name, kind,
                 static_cast<unsigned long long>(gCurrent.index), static_cast<unsigned long long>(gCurrent.seed),
                 name.c_str());
    // The watchdog calls TerminateProcess right after this, which runs no stdio cleanup.
    std::fflush(stderr);
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* info)
{
    if (gCurrent.input) {
        std::fprintf(stderr, "fuzz: exception 0x%08lX\n", info->ExceptionRecord->ExceptionCode);
        saveCurrent("crash");
    }
    // Passes the exception on, so the system's usual handling still ends the process.
    return EXCEPTION_CONTINUE_SEARCH;
}

// Ends the process when one input runs too long; joined before the pass returns.
class Watchdog {
public:
    Watchdog() : thread_([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            // Setting the flag under the mutex keeps the wake-up from falling between the
            // watcher's test of stop_ and its sleep, where it would be lost.
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // Stores the clock's raw tick count; zero is reserved for "no input is running".
    void started() { startedAt_.store(std::chrono::steady_clock::now().time_since_epoch().count()); }
    void finished() { startedAt_.store(0); }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for returns false on each 200 ms timeout, which runs one check, and true once stop_
        // is set. A hang is thus noticed roughly 5 to 5.2 seconds after the input started.
        while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stop_; })) {
            auto at = startedAt_.load();
            if (at == 0) continue;
            auto now = std::chrono::steady_clock::now().time_since_epoch().count();
            auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::seconds(kWatchdogSeconds)).count();
            if (now - at > limit) {
                saveCurrent("hang");
                // The parser's thread is stuck: no orderly end can be had.
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<std::chrono::steady_clock::rep> startedAt_{0};
    // Must stay the last member: the thread starts in the constructor and uses the members above
    // at once, so they have to be initialised first.
    std::thread thread_;
};

// A file that cannot be opened gives the same empty result as an empty file; the seed functions
// test for that.
Bytes readWhole(const std::string& path)
{
    Bytes out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            out.insert(out.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return out;
}

} // namespace

// Covers the indices first to first + count - 1. To run the input of index 42 again, pass the same
// seed with first 42 and count 1.
PassResult runPass(const Driver& driver, std::uint64_t seed, std::uint64_t first, std::uint64_t count)
{
    PassResult result;
    std::vector<Bytes> seeds = driver.seeds();
    if (seeds.empty()) {
        result.faults.push_back("no seeds");
        return result;
    }
    // Runs parallel to seeds, with layouts[k] describing seeds[k]; it stays empty for a driver
    // without a layout.
    std::vector<Layout> layouts;
    if (driver.layout)
        for (const Bytes& s : seeds) layouts.push_back(driver.layout(s));
    auto previousFilter = SetUnhandledExceptionFilter(onCrash);
    Watchdog watchdog;
    for (std::uint64_t i = first; i < first + count; ++i) {
        Bytes input = driver.layout ? structuredInputAt(seed, i, seeds, layouts) : inputAt(seed, i, seeds);
        // Set before the watchdog is started, since saveCurrent follows these pointers from the
        // other thread.
        gCurrent = {&driver, seed, i, &input};
        auto start = std::chrono::steady_clock::now();
        watchdog.started();
        // Done after the input is built, so that generating it does not count against the reader.
        resetLargestAllocation();
        try {
            if (driver.feed(input) == Outcome::Success) ++result.successes;
            else ++result.clean;
        } catch (const std::exception& e) {
            ++result.crashes;
            saveCurrent("crash");
            result.faults.push_back("input " + std::to_string(i) + ": escaped " + e.what());
        } catch (...) {
            ++result.crashes;
            saveCurrent("crash");
            result.faults.push_back("input " + std::to_string(i) + ": escaped an unknown exception");
        }
        // Reached after a caught exception as well, because both handlers swallow it.
        watchdog.finished();
        const std::size_t largest = largestAllocation();
        if (largest > result.largestAllocation) {
            result.largestAllocation = largest;
            result.largestIndex = i;
        }
        // Checked apart from the outcome, so one input can count as both a success and a crash. An
        // input of 1 MiB may allocate up to 16 + 8 = 24 MiB at once.
        if (largest > allocationBound(input.size())) {
            ++result.crashes;
            saveCurrent("allocation");
            result.faults.push_back("input " + std::to_string(i) + ": one allocation of " + std::to_string(largest) +
                                    " bytes for " + std::to_string(input.size()) + " bytes of input");
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > result.slowestMs) {
            result.slowestMs = ms;
            result.slowestIndex = i;
        }
        ++result.inputs;
    }
    // The last input has been destroyed, so the pointer to it must not remain.
    gCurrent = {};
    SetUnhandledExceptionFilter(previousFilter);
    return result;
}

std::string tableRow(const Driver& driver, const PassResult& r)
{
    char row[256];
    std::snprintf(row, sizeof row, "%s %llu %llu %llu %llu %llu %.2f %llu", driver.name,
                  static_cast<unsigned long long>(r.inputs), static_cast<unsigned long long>(r.clean),
                  static_cast<unsigned long long>(r.successes), static_cast<unsigned long long>(r.crashes),
                  static_cast<unsigned long long>(r.hangs), r.slowestMs,
                  static_cast<unsigned long long>(r.largestAllocation));
    return row;
}

// "Z:" is put straight before the macro, which therefore has to start with a slash: "/data" and
// "a.iso" give "Z:/data/a.iso".
Bytes testData(const std::string& relative)
{
    return readWhole(std::string("Z:") + ORBX_TESTDATA_DIR + "/" + relative);
}

Bytes sourceFile(const std::string& relative)
{
    return readWhole(std::string("Z:") + ORBX_SOURCE_DIR + "/" + relative);
}

} // namespace fuzz
