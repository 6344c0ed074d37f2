#pragma once
// The host's feedback during a write through the drive object: every message id with the
// integer parameters the write tests look at, progress, buffer level, speed and an abort
// answered at a chosen poll. The block-write thread reports beside the caller's fill loop,
// so every record is taken under the lock.
#include "orbx/IFeedback.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace disctest {

class WriteFeedback final : public orbx::IFeedback {
public:
    struct Message {
        std::int32_t level, id;
        std::map<std::string, std::int32_t> values;
        std::string text;  // "MESSAGE" of a plain message (59)
        std::int32_t operator[](const std::string& name) const
        {
            auto at = values.find(name);
            return at == values.end() ? -1 : at->second;
        }
    };
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t level, std::int32_t id, orbx::IProperties* p) override
    {
        Message m{level, id, {}, {}};
        static const char* const kNames[] = {"BLOCKS", "SENSEKEY", "ASC", "ASCQ", "TRACK", "PREDICTED_START",
                                             "ACTUAL_START", "LENGTH", "MINUTES", "SECONDS", "FRAMES",
                                             "SESSION", "SIMULATION", "DT"};
        for (const char* name : kNames) {
            std::int32_t value = 0;
            if (p && p->GetIntA(name, &value))
                m.values[name] = value;
        }
        orbx::IInterface* text = nullptr;
        if (id == 59 && p && p->GetInterfaceA("MESSAGE", &text) && text) {
            m.text = static_cast<orbx::IString*>(text)->GetA();
            text->Release();
        }
        const std::lock_guard<std::mutex> hold(lock_);
        all.push_back(m);
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t kind, std::int32_t percent) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        progress.push_back({kind, percent});
        return true;
    }
    bool OnProgress2(orbx::IInterface*, std::int32_t kind, std::int32_t percent) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        levels.push_back({kind, percent});
        return true;
    }
    // The callback runs outside the lock: a test's callback may stall the polling thread
    // while the other thread goes on reporting.
    bool IsAborted(orbx::IInterface*, std::int32_t) override
    {
        int poll = 0;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            poll = ++polls;
        }
        if (onPoll)
            onPoll(poll);
        return poll == abortAtPoll;
    }
    bool OnSpeed(orbx::IInterface*, std::int32_t kind, std::uint64_t value) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        speeds.push_back({kind, std::int32_t(value)});
        return true;
    }
    void DeletingDestructor(std::uint32_t) override {}

    void clear()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        all.clear();
        progress.clear();
        levels.clear();
        speeds.clear();
        polls = 0;
    }
    int countOf(std::int32_t id) const
    {
        return int(std::count_if(all.begin(), all.end(), [&](const Message& m) { return m.id == id; }));
    }
    const Message* find(std::int32_t id) const
    {
        for (const Message& m : all)
            if (m.id == id)
                return &m;
        return nullptr;
    }
    // The ids in order, each run of a repeated id (the chunks' 36) as one.
    std::vector<std::int32_t> sequence(std::initializer_list<std::int32_t> of) const
    {
        std::vector<std::int32_t> ids;
        for (const Message& m : all)
            if (std::find(of.begin(), of.end(), m.id) != of.end() && (ids.empty() || ids.back() != m.id || m.id != 36))
                ids.push_back(m.id);
        return ids;
    }

    std::vector<Message> all;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress, levels, speeds;
    int polls = 0, abortAtPoll = 0;
    std::function<void(int poll)> onPoll;  // runs on the polling thread, before the answer

private:
    std::mutex lock_;
};

} // namespace disctest
