#pragma once
// A host's feedback that the test owns for its whole run: no count, every progress report
// taken and no abort. A test's own record of the messages overrides OnMessage.
#include "orbx/IFeedback.h"
#include "orbx/InterfaceNumbers.h"

#include <mutex>
#include <vector>

namespace orbxtest {

class UncountedFeedback : public orbx::IFeedback {
public:
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        return *out != nullptr;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

protected:
    ~UncountedFeedback() = default;
};

// The ids of the error messages (those below 0) the host is told of, in order. A write's
// block-write thread and read-ahead filler report beside the caller: the record is locked.
class ErrorIds final : public UncountedFeedback {
public:
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties*) override
    {
        if (id < 0) {
            const std::lock_guard<std::mutex> hold(lock_);
            ids.push_back(id);
        }
        return true;
    }

    std::vector<std::int32_t> ids;

private:
    std::mutex lock_;
};

} // namespace orbxtest
