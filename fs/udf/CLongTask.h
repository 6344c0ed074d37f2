#pragma once
// The progress of a long UDF operation: a scope that moves its parent's progress from where
// it stood by 100 / scale while it runs, and notices the user's cancellation.
#include "fs/Delegate.h"

#include <memory>

namespace fs::udf {

// What a progress scope reports to: the volume open's holder, or another scope.
struct SProgress {
    bool aborted = false;
    double progress = 0;                // percent, at most 100
    dg::CInterface* callback = nullptr; // given the percent; false cancels. Not owned.
};

class CLongTask : public SProgress {
public:
    // Reports 0 at once, so a cancelled operation stops before it starts (fs::CUserAborted).
    CLongTask(SProgress& parent, double scale);
    // Reports 100. A cancellation answered now leaves the parent's aborted flag set instead
    // of throwing from the destructor.
    ~CLongTask();
    CLongTask(const CLongTask&) = delete;
    CLongTask& operator=(const CLongTask&) = delete;

    // The parent's progress becomes base + percent / scale and goes to the parent's callback;
    // throws fs::CUserAborted when that answers false. False when the parent was aborted.
    bool ReportToParent(int percent);

private:
    SProgress& parent_;
    double base_;
    double scale_;
    std::unique_ptr<dg::CInterface> delegate_;
};

} // namespace fs::udf
