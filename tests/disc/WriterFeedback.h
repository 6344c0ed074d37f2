#pragma once
// What the drive's checks, erases and writes tell the host: every message with its two
// leading values and its integer parameters, and the progress values by channel.
#include "orbx/IFeedback.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace disctest {

class WriterFeedback final : public orbx::IFeedback {
public:
    struct Message {
        std::int32_t c1, c2, id;
        std::map<std::string, std::int32_t> values;
        std::string text;  // the "MESSAGE" string of a plain message
        std::int32_t value(const char* name) const
        {
            auto it = values.find(name);
            return it == values.end() ? -999 : it->second;
        }
    };

    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        Message m{c1, c2, id, {}, {}};
        orbx::IInterface* text = nullptr;
        if (parameters && parameters->GetInterfaceA("MESSAGE", &text) && text) {
            m.text = static_cast<orbx::IString*>(text)->GetA();
            text->Release();
        }
        static const char* const kNames[] = {"TRACK", "SENSEKEY", "ASC", "ASCQ", "DT", "SPEED", "SPEEDKBS",
                                             "SIMULATION", "DAO", "MULTISESSION", "FINALIZED", "WSPEED", "BLOCKS",
                                             "PREDICTED_START", "ACTUAL_START", "LENGTH", "SESSION"};
        for (const char* name : kNames) {
            std::int32_t v = 0;
            if (parameters && parameters->GetIntA(name, &v))
                m.values[name] = v;
        }
        std::lock_guard<std::mutex> hold(lock_);
        messages.push_back(std::move(m));
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t channel, std::int32_t percent) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        progress.push_back({channel, percent});
        return true;
    }
    bool OnProgress2(orbx::IInterface*, std::int32_t channel, std::int32_t percent) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        progress2.push_back({channel, percent});
        return true;
    }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return abort; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

    void clear()
    {
        std::lock_guard<std::mutex> hold(lock_);
        messages.clear();
        progress.clear();
        progress2.clear();
    }
    std::vector<std::int32_t> ids() const
    {
        std::vector<std::int32_t> all;
        for (const Message& m : messages)
            all.push_back(m.id);
        return all;
    }
    // The ids in order, leaving out those not listed.
    std::vector<std::int32_t> idsAmong(std::initializer_list<std::int32_t> wanted) const
    {
        std::vector<std::int32_t> all;
        for (const Message& m : messages)
            for (std::int32_t w : wanted)
                if (m.id == w)
                    all.push_back(m.id);
        return all;
    }
    const Message* find(std::int32_t id) const
    {
        for (const Message& m : messages)
            if (m.id == id)
                return &m;
        return nullptr;
    }
    std::vector<std::int32_t> channels() const
    {
        std::vector<std::int32_t> all;
        for (auto [channel, value] : progress)
            all.push_back(channel);
        return all;
    }

    std::vector<Message> messages;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress, progress2;
    bool abort = false;

private:
    std::mutex lock_;
};

} // namespace disctest
