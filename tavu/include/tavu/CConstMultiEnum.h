#pragma once
#include "tavu/CObject.h"
#include "tavu/IArray.h"
#include "tavu/IConstEnum.h"

#include <cstdint>

namespace tavu {

// CMultiEnum over constant enumerators: the same filling rule, counting and reset.
class CConstMultiEnum : public CObject, public virtual IConstEnum {
public:
    CConstMultiEnum();

    // Its getCount is taken now, once. A null sub throws CInvalidArgError.
    void addEnum(IConstEnum* sub);

    bool hasMoreElements() override;
    std::int32_t getCount() override;
    PC<IBase> nextConstElement() override;
    void reset() override;

private:
    void advance();

    // Destroyed after current_, so the sub-enumerator being read goes first.
    P<IArray> subEnums_;
    P<IConstEnum> current_;
    std::int32_t nextIndex_ = 0;
    std::int32_t count_ = 0;
    bool started_ = false;
};

} // namespace tavu
