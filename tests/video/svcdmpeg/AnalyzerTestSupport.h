#pragma once
// What the analyser's tests put behind the manager: sources held in memory under
// "memtest:" URIs, whose streams note the long skips they make, and a status device that
// records progress and answers abort polls.
#include "MpegStreamWriter.h"

#include "orbx/IManager.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mpegtest {

// The library manager, created once for the test program.
orbx::IManager* TestManager();
orbx::Ref<orbx::IString> Text(const std::string& text);

// Sources by name, reachable as "memtest:<name>" through the manager while the object lives.
class MemorySources {
public:
    MemorySources();
    ~MemorySources();
    // The bytes must stay unchanged while streams over them exist.
    orbx::Ref<orbx::IString> Add(const std::string& name, Bytes bytes);
    // A source whose streams fail to read anything at or past byte failAt, as a damaged
    // medium does, however often they are rewound.
    orbx::Ref<orbx::IString> AddFailing(const std::string& name, Bytes bytes, std::uint64_t failAt);
    // A source whose streams tell size as their size, the bytes being its first ones.
    orbx::Ref<orbx::IString> AddClaimingSize(const std::string& name, Bytes bytes, std::uint64_t size);
    // Where the streams of name stood after each skip longer than any PES packet (the moves
    // of the quick scan, not its stepping over packets), in order.
    std::vector<std::uint64_t> LongSkips(const std::string& name) const;
    // The furthest position a stream of name read to before its first long skip.
    std::uint64_t ReadBeforeFirstLongSkip(const std::string& name) const;

    struct Source {
        Bytes bytes;
        std::vector<std::uint64_t> longSkips;
        std::uint64_t readBeforeSkip = 0;
        std::uint64_t failAt = ~std::uint64_t(0);
        std::uint64_t claimedSize = 0; // 0: the size of the bytes
    };

private:
    class Creator;
    std::map<std::string, std::unique_ptr<Source>> sources_;
    orbx::Ref<orbx::IReadStreamCreator> creator_;
};

// Records the progress reports; answers true to the abort poll from poll number abortAt on
// (1 for the first; 0 never).
class RecordingStatusDevice final : public orbx::IStatusDevice {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 || n == 19 ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t, orbx::IProperties*) override { ++messages; }
    void SetProgress(std::int32_t kind, std::int32_t percent) override { progress.push_back({kind, percent}); }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t kind) override
    {
        pollKinds.push_back(kind);
        return abortAt > 0 && int(pollKinds.size()) >= abortAt;
    }
    orbx::IProperties* CreateProperties() override { return nullptr; }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    struct Report {
        std::int32_t kind;
        std::int32_t percent;
    };
    std::int32_t count = 1;
    int abortAt = 0;
    int messages = 0;
    std::vector<Report> progress;
    std::vector<std::int32_t> pollKinds;
};

} // namespace mpegtest
