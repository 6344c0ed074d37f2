#include "tavu/TFrailArray.h"

namespace tavu {

template class TSimpleArray<PFrail<IBase>>;
template class TCleaningSimpleArray<PFrail<IBase>>;

CFrailArrayTemplateBase::CFrailArrayTemplateBase()
    : entries_(P<FrailArrayStorage>::adopt(new FrailArrayStorage(TSimpleArray<PFrail<IBase>>::DefaultGrowthStep)))
{
}

void CFrailArrayTemplateBase::appendBase(IBase* element, bool owned)
{
    entries_->array.append(owned ? PFrail<IBase>::owning(element) : PFrail<IBase>(element));
}

bool CFrailArrayTemplateBase::removeBase(IBase* element)
{
    std::int32_t index = entries_->array.indexOf(element);
    if (index < 0) return false;
    entries_->array.removeAt(index);
    return true;
}

} // namespace tavu
