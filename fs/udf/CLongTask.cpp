/*
 * Scales the percent of a running step into its share of the parent's progress and hands each
 * change up to the parent's callback. A false answer there becomes a CUserAborted exception that
 * unwinds the work.
 */
#include "fs/udf/CLongTask.h"

#include "fs/CUserAborted.h"

#include <algorithm>

namespace fs::udf {

namespace {

constexpr double kComplete = 100.0;

} // namespace

CLongTask::CLongTask(SProgress& parent, double scale)
    : parent_(parent), base_(parent.progress), scale_(scale > 0 ? scale : 1.0)
{
    delegate_ = dg::CMember<CLongTask>(this, &CLongTask::ReportToParent).Clone();
    // A scope inside this one reports through this one's delegate.
    callback = delegate_.get();
    delegate_->Invoke(0);
}

CLongTask::~CLongTask()
{
    try {
        delegate_->Invoke(static_cast<int>(kComplete));
    } catch (const CUserAborted&) {
    }
}

bool CLongTask::ReportToParent(int percent)
{
    progress = percent;
    // With base 20 and scale 4, percent 50 gives 20 + 12.5 = 32.5; the callback receives 32.
    parent_.progress = std::min(kComplete, base_ + percent / scale_);
    if (parent_.callback && !parent_.callback->Invoke(static_cast<int>(parent_.progress))) {
        parent_.aborted = true;
        aborted = true;
        throw CUserAborted();
    }
    return !parent_.aborted;
}

} // namespace fs::udf
