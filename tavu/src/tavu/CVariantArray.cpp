#include "tavu/CVariantArray.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/cast.h"

namespace tavu {

CVariantArray::CVariantArray() : elements_(P<CArray>::adopt(new CArray(InitialCapacity))) {}

String CVariantArray::asString() const
{
    String text;
    const std::int32_t count = elements_->size();
    for (std::int32_t i = 0; i < count; ++i) {
        if (i != 0) text += ", ";
        text += get(i)->asString();
    }
    return text;
}

P<IVariant> CVariantArray::clone() const
{
    P<CVariantArray> copy = P<CVariantArray>::adopt(new CVariantArray);
    const std::int32_t count = elements_->size();
    for (std::int32_t i = 0; i < count; ++i) copy->append(get(i)->clone());
    return copy;
}

void CVariantArray::append(const P<IVariant>& value)
{
    if (!value) throw CInvalidArgError(String("value"), String("CVariantArray::append"));
    elements_->append(value.get());
}

P<IVariant> CVariantArray::get(std::int32_t index) const
{
    if (index < 0 || index >= elements_->size())
        throw CInvalidArgError(String("index"), String("CVariantArray::get"));
    return dynamicCast<IVariant>(elements_->get(index));
}

std::int32_t CVariantArray::size() const { return elements_->size(); }

} // namespace tavu
