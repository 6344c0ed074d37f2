#include "tavu/TMultiEnum.h"

#include "tavu/CArray.h"
#include "tavu/CEndOfEnumError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CInvalidObjectStateError.h"
#include "tavu/IConstEnum.h"
#include "tavu/IEnum.h"

namespace tavu {

namespace {
template <class Sub> const char* tooLateText();
template <> const char* tooLateText<IEnum>()
{
    return "No more sub enums can be added to a multi enum after one of its IEnum methods has been called.";
}
template <> const char* tooLateText<IConstEnum>()
{
    return "No more sub enums can be added to a multi enum after one of its IConstEnum methods has been called.";
}
} // namespace

template <class Sub> TMultiEnum<Sub>::TMultiEnum() : subEnums_(makeArray(__FILE__, __LINE__)) {}

template <class Sub> void TMultiEnum<Sub>::addEnum(Sub* sub)
{
    if (started_) throw CInvalidObjectStateError(tooLateText<Sub>(), this, nullptr);
    if (!sub) throw CInvalidArgError("sub", "addEnum", this, nullptr);
    subEnums_->append(sub);
    std::int32_t n = sub->getCount();
    if (n == -1)
        count_ = -1;
    else if (count_ != -1)
        count_ += n;
}

template <class Sub> void TMultiEnum<Sub>::advance()
{
    if (current_ && !current_->hasMoreElements()) {
        current_.reset();
        ++nextIndex_;
    }
    while (!current_ && nextIndex_ < subEnums_->getCount()) {
        // The array holds only what addEnum put there: a plain type test suffices.
        current_ = dynamic_cast<Sub*>(subEnums_->get(nextIndex_));
        if (!current_->hasMoreElements()) {
            current_.reset();
            ++nextIndex_;
        }
    }
}

template <class Sub> bool TMultiEnum<Sub>::hasMoreElements()
{
    started_ = true;
    advance();
    return static_cast<bool>(current_);
}

template <class Sub> std::int32_t TMultiEnum<Sub>::getCount()
{
    started_ = true;
    return count_;
}

template <class Sub> Sub& TMultiEnum<Sub>::nextSource()
{
    started_ = true;
    advance();
    if (!current_) throw CEndOfEnumError(this, nullptr);
    return *current_;
}

template <class Sub> void TMultiEnum<Sub>::reset()
{
    started_ = true;
    nextIndex_ = 0;
    current_.reset();
}

template class TMultiEnum<IEnum>;
template class TMultiEnum<IConstEnum>;

} // namespace tavu
