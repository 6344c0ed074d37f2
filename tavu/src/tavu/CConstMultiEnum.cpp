#include "tavu/CConstMultiEnum.h"

#include "tavu/CArray.h"
#include "tavu/CEndOfEnumError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CInvalidObjectStateError.h"

namespace tavu {

CConstMultiEnum::CConstMultiEnum() : subEnums_(makeArray(__FILE__, __LINE__)) {}

void CConstMultiEnum::addEnum(IConstEnum* sub)
{
    if (started_)
        throw CInvalidObjectStateError(
            "No more sub enums can be added to a multi enum after one of its IConstEnum methods has been called.", this,
            nullptr);
    if (!sub) throw CInvalidArgError("sub", "addEnum", this, nullptr);
    subEnums_->append(sub);
    std::int32_t n = sub->getCount();
    if (n == -1)
        count_ = -1;
    else if (count_ != -1)
        count_ += n;
}

void CConstMultiEnum::advance()
{
    if (current_ && !current_->hasMoreElements()) {
        current_.reset();
        ++nextIndex_;
    }
    while (!current_ && nextIndex_ < subEnums_->getCount()) {
        // The array holds only what addEnum put there: a plain type test suffices.
        current_ = dynamic_cast<IConstEnum*>(subEnums_->get(nextIndex_));
        if (!current_->hasMoreElements()) {
            current_.reset();
            ++nextIndex_;
        }
    }
}

bool CConstMultiEnum::hasMoreElements()
{
    started_ = true;
    advance();
    return static_cast<bool>(current_);
}

std::int32_t CConstMultiEnum::getCount()
{
    started_ = true;
    return count_;
}

PC<IBase> CConstMultiEnum::nextConstElement()
{
    started_ = true;
    advance();
    if (!current_) throw CEndOfEnumError(this, nullptr);
    return current_->nextConstElement();
}

void CConstMultiEnum::reset()
{
    started_ = true;
    nextIndex_ = 0;
    current_.reset();
}

} // namespace tavu
