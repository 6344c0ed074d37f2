#include "tavu/CValueList.h"

#include "tavu/CArray.h"
#include "tavu/CBool.h"
#include "tavu/CCastError.h"
#include "tavu/CDouble.h"
#include "tavu/CEndOfEnumError.h"
#include "tavu/CFloat.h"
#include "tavu/CInt.h"
#include "tavu/CInt64.h"
#include "tavu/IString.h"
#include "tavu/IURI.h"
#include "tavu/cast.h"

#include <limits>

namespace tavu {

namespace {

// Truncation toward zero; a value that is not a number or does not fit gives the smallest
// value of the integer type, as the processor's own conversion does.
std::int32_t truncateToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int64_t truncateToInt64(double value)
{
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

template <class Box, class Value> P<Box> makeBox(Value value)
{
    return P<Box>::adopt(new Box(value));
}

} // namespace

CValueList::CValueList(bool caseSensitive) : caseSensitive_(caseSensitive) {}

String CValueList::keyOf(const String& name) const
{
    if (caseSensitive_) return name;
    return String(name->toLowerCase());
}

CValueList::Table::Node* CValueList::findKey(const String& key) const
{
    return table_.find(key.hashCode(), [&key](const String& candidate) { return candidate == key; });
}

bool CValueList::isCaseSensitive() const
{
    return caseSensitive_;
}

bool CValueList::contains(const String& name) const
{
    return findKey(keyOf(name)) != nullptr;
}

P<IBase> CValueList::get(const String& name) const
{
    Table::Node* node = findKey(keyOf(name));
    return node ? node->value.value : P<IBase>();
}

bool CValueList::getBool(const String& name, bool fallback) const
{
    P<IBase> value = get(name);
    if (IBool* box = dynamicCast<IBool>(value.get())) return box->getValue();
    return fallback;
}

std::int32_t CValueList::getInt(const String& name, std::int32_t fallback) const
{
    P<IBase> value = get(name);
    if (!value) return fallback;
    if (IInt* box = dynamicCast<IInt>(value.get())) return box->getValue();
    if (IInt64* box = dynamicCast<IInt64>(value.get())) return static_cast<std::int32_t>(box->getValue());
    if (IDouble* box = dynamicCast<IDouble>(value.get())) return truncateToInt32(box->getValue());
    if (IFloat* box = dynamicCast<IFloat>(value.get())) return truncateToInt32(box->getValue());
    return fallback;
}

std::int64_t CValueList::getInt64(const String& name, std::int64_t fallback) const
{
    P<IBase> value = get(name);
    if (!value) return fallback;
    if (IInt64* box = dynamicCast<IInt64>(value.get())) return box->getValue();
    if (IDouble* box = dynamicCast<IDouble>(value.get())) return truncateToInt64(box->getValue());
    if (IInt* box = dynamicCast<IInt>(value.get())) return box->getValue();
    if (IFloat* box = dynamicCast<IFloat>(value.get())) return truncateToInt64(box->getValue());
    return fallback;
}

float CValueList::getFloat(const String& name, float fallback) const
{
    P<IBase> value = get(name);
    if (!value) return fallback;
    if (IFloat* box = dynamicCast<IFloat>(value.get())) return box->getValue();
    if (IDouble* box = dynamicCast<IDouble>(value.get())) return static_cast<float>(box->getValue());
    if (IInt64* box = dynamicCast<IInt64>(value.get()))
        return static_cast<float>(static_cast<double>(box->getValue()));
    if (IInt* box = dynamicCast<IInt>(value.get())) return static_cast<float>(box->getValue());
    return fallback;
}

double CValueList::getDouble(const String& name, double fallback) const
{
    P<IBase> value = get(name);
    if (!value) return fallback;
    if (IDouble* box = dynamicCast<IDouble>(value.get())) return box->getValue();
    if (IFloat* box = dynamicCast<IFloat>(value.get())) return box->getValue();
    if (IInt64* box = dynamicCast<IInt64>(value.get())) return static_cast<double>(box->getValue());
    if (IInt* box = dynamicCast<IInt>(value.get())) return box->getValue();
    return fallback;
}

String CValueList::getString(const String& name, const String& fallback) const
{
    P<IBase> value = get(name);
    String text(dynamicCast<IString>(value.get()));
    return text.isNull() ? fallback : text;
}

String CValueList::getString(const String& name) const
{
    P<IBase> value = get(name);
    return String(dynamicCast<IString>(value.get()));
}

P<IURI> CValueList::getURI(const String& name, IURI* fallback) const
{
    P<IBase> value = get(name);
    if (IURI* uri = dynamicCast<IURI>(value.get())) return P<IURI>(uri);
    return P<IURI>(fallback);
}

P<IValueList> CValueList::getValueList(const String& name, IValueList* fallback) const
{
    P<IBase> value = get(name);
    if (IValueList* list = dynamicCast<IValueList>(value.get())) return P<IValueList>(list);
    return P<IValueList>(fallback);
}

P<IArray> CValueList::getValueLists(const String& name) const
{
    P<CArray> result = makeArray(__FILE__, __LINE__);
    P<IBase> value = get(name);
    if (IArray* stored = dynamicCast<IArray>(value.get())) {
        std::int32_t n = stored->getCount();
        for (std::int32_t i = 0; i < n; ++i) {
            IBase* element = stored->get(i);
            if (!element) {
                result->append(nullptr);
                continue;
            }
            IValueList* list = dynamicCast<IValueList>(element);
            if (!list) throw CCastError(element, &typeid(IValueList));
            result->append(list);
        }
    }
    return result;
}

bool CValueList::set(const String& name, IBase* value)
{
    String key = keyOf(name);
    std::uint32_t hash = key.hashCode();
    if (Table::Node* node = table_.find(hash, [&key](const String& candidate) { return candidate == key; })) {
        node->value.value = value;
        return false;
    }
    table_.insert(hash, std::move(key), Entry{name, P<IBase>(value)});
    return true;
}

bool CValueList::setBox(const String& name, IBase* box)
{
    return set(name, box);
}

bool CValueList::setInt(const String& name, std::int32_t value)
{
    return setBox(name, makeBox<CInt>(value).get());
}

bool CValueList::setInt64(const String& name, std::int64_t value)
{
    return setBox(name, makeBox<CInt64>(value).get());
}

bool CValueList::setBool(const String& name, bool value)
{
    return setBox(name, makeBox<CBool>(value).get());
}

bool CValueList::setDouble(const String& name, double value)
{
    return setBox(name, makeBox<CDouble>(value).get());
}

bool CValueList::setFloat(const String& name, float value)
{
    return setBox(name, makeBox<CFloat>(value).get());
}

bool CValueList::setString(const String& name, const String& value)
{
    // Strings never change, so the list may share the caller's string object.
    return set(name, value.get());
}

bool CValueList::setObject(const String& name, IBase* object)
{
    return set(name, object);
}

bool CValueList::setValueLists(const String& name, P<IArray> lists)
{
    P<CArray> stored = makeArray(__FILE__, __LINE__);
    if (lists) {
        std::int32_t n = lists->getCount();
        for (std::int32_t i = 0; i < n; ++i) {
            IBase* element = lists->get(i);
            stored->append(dynamic_cast<IValueList*>(element) ? element : nullptr);
        }
    }
    return set(name, stored.get());
}

bool CValueList::remove(const String& name)
{
    String key = keyOf(name);
    return table_.remove(key.hashCode(), [&key](const String& candidate) { return candidate == key; });
}

void CValueList::clear()
{
    table_.clear();
}

P<IConstEnum> CValueList::getNames() const
{
    return P<IConstEnum>::adopt(new CNameEnum(this));
}

P<IValueList> CValueList::clone() const
{
    P<CValueList> copy = P<CValueList>::adopt(new CValueList(caseSensitive_));
    copy->assign(*this);
    return copy;
}

IValueList& CValueList::assign(const IValueList& source)
{
    // Clearing first would empty the source too.
    if (&source == static_cast<const IValueList*>(this)) return *this;
    clear();
    caseSensitive_ = source.isCaseSensitive();
    P<IConstEnum> names = source.getNames();
    while (names->hasMoreElements()) {
        PC<IBase> name = names->nextConstElement();
        const IString* text = dynamic_cast<const IString*>(name.get());
        String key(const_cast<IString*>(text));
        set(key, source.get(key).get());
    }
    return *this;
}

CValueList::CNameEnum::CNameEnum(const CValueList* list) : list_(list)
{
    reset();
}

void CValueList::CNameEnum::advance()
{
    if (node_) node_ = node_->next;
    while (!node_ && bucketIndex_ + 1 < bucketCount_) node_ = buckets_[++bucketIndex_];
    hasMore_ = node_ != nullptr;
}

bool CValueList::CNameEnum::hasMoreElements()
{
    return hasMore_;
}

std::int32_t CValueList::CNameEnum::getCount()
{
    return -1;
}

PC<IBase> CValueList::CNameEnum::nextConstElement()
{
    if (!hasMore_) throw CEndOfEnumError(nullptr, nullptr);
    PC<IBase> name(node_->value.name.get());
    advance();
    return name;
}

void CValueList::CNameEnum::reset()
{
    buckets_ = list_->table_.buckets();
    bucketCount_ = list_->table_.bucketCount();
    bucketIndex_ = -1;
    node_ = nullptr;
    advance();
}

} // namespace tavu
