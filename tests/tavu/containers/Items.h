#pragma once
// Small objects for the container tests: each item knows its key, counts the items alive and
// orders by key through IComparable; a plain object is not comparable.
#include "tavu/CCastError.h"
#include "tavu/CObject.h"
#include "tavu/IArray.h"
#include "tavu/IComparable.h"
#include "tavu/IEnum.h"
#include "tavu/P.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"

#include <cstdint>
#include <string>
#include <vector>

namespace containers_test {

using namespace tavu;

class CItem : public CObject, public virtual IComparable {
public:
    explicit CItem(char key) : key_(key) { ++alive; }
    ~CItem() override { --alive; }
    char key() const { return key_; }
    std::int32_t compareTo(IBase* other) const override
    {
        const CItem* item = dynamic_cast<CItem*>(other);
        if (!item) throw CCastError(other, &typeid(CItem));
        return key_ - item->key_;
    }

    static inline int alive = 0;

private:
    char key_;
};

class CPlain : public CObject {};

inline P<CItem> item(char key)
{
    return P<CItem>::adopt(new CItem(key));
}

// The keys of the items, "." for a null element.
inline std::string keyOf(const IBase* element)
{
    if (!element) return ".";
    const CItem* it = dynamic_cast<const CItem*>(element);
    return it ? std::string(1, it->key()) : std::string("?");
}

inline std::string keys(const IArray& array)
{
    std::string text;
    for (std::int32_t i = 0; i < array.getCount(); ++i) text += keyOf(array.get(i));
    return text;
}

inline std::string drain(IConstEnum& e)
{
    std::string text;
    while (e.hasMoreElements()) text += keyOf(e.nextConstElement().get());
    return text;
}

inline std::string narrow(const String& s)
{
    return narrowText(toCodePage(s));
}

// Delivers the given items; announces their number, or -1 when told it does not know it.
class CListEnum : public CObject, public virtual IEnum {
public:
    CListEnum(std::vector<P<IBase>> items, bool countKnown) : items_(std::move(items)), countKnown_(countKnown) {}
    bool hasMoreElements() override { return next_ < items_.size(); }
    std::int32_t getCount() override { return countKnown_ ? static_cast<std::int32_t>(items_.size()) : -1; }
    PC<IBase> nextConstElement() override { return PC<IBase>(nextElement().get()); }
    P<IBase> nextElement() override { return items_.at(next_++); }
    void reset() override { next_ = 0; }

private:
    std::vector<P<IBase>> items_;
    bool countKnown_;
    std::size_t next_ = 0;
};

inline P<IEnum> listEnum(std::vector<P<IBase>> items, bool countKnown = true)
{
    return P<IEnum>::adopt(new CListEnum(std::move(items), countKnown));
}

} // namespace containers_test
