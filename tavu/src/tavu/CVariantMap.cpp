#include "tavu/CVariantMap.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/CVariantBoolean.h"
#include "tavu/CVariantDouble.h"
#include "tavu/CVariantInt64.h"
#include "tavu/CVariantString.h"
#include "tavu/cast.h"

namespace tavu {

CVariantMap::CVariantMap(const CVariantMap& other) : CObject()
{
    for (const auto& [key, value] : other.entries_) entries_.emplace_hint(entries_.end(), key, value->clone());
}

String CVariantMap::asString() const
{
    String text;
    for (const auto& [key, value] : entries_) {
        text += "Key: ";
        text += key;
        text += "\nValue: ";
        text += value->asString();
        text += "\n";
    }
    return text;
}

P<IVariant> CVariantMap::clone() const { return P<IVariant>::adopt(new CVariantMap(*this)); }

P<IVariant> CVariantMap::get(const String& key) const
{
    auto found = entries_.find(key);
    return found == entries_.end() ? P<IVariant>() : found->second;
}

bool CVariantMap::has(const String& key) const { return entries_.find(key) != entries_.end(); }

void CVariantMap::set(const String& key, const P<IVariant>& value)
{
    if (!value) throw CInvalidArgError(String("value"), String("CVariantMap::set"));
    entries_.insert_or_assign(key, value);
}

void CVariantMap::set(const String& key, const String& value) { set(key, P<IVariant>::adopt(new CVariantString(value))); }
void CVariantMap::set(const String& key, bool value) { set(key, P<IVariant>::adopt(new CVariantBoolean(value))); }
void CVariantMap::set(const String& key, double value) { set(key, P<IVariant>::adopt(new CVariantDouble(value))); }
void CVariantMap::set(const String& key, std::int64_t value) { set(key, P<IVariant>::adopt(new CVariantInt64(value))); }

template <class T> const T* CVariantMap::entryAs(const String& key) const
{
    auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : dynamicCast<T>(found->second.get());
}

bool CVariantMap::getBoolean(const String& key, bool fallback) const
{
    const CVariantBoolean* entry = entryAs<CVariantBoolean>(key);
    return entry ? entry->getValue() : fallback;
}

double CVariantMap::getDouble(const String& key, double fallback) const
{
    const CVariantDouble* entry = entryAs<CVariantDouble>(key);
    return entry ? entry->getValue() : fallback;
}

std::int64_t CVariantMap::getInt64(const String& key, std::int64_t fallback) const
{
    const CVariantInt64* entry = entryAs<CVariantInt64>(key);
    return entry ? entry->getValue() : fallback;
}

String CVariantMap::getString(const String& key, const String& fallback) const
{
    const CVariantString* entry = entryAs<CVariantString>(key);
    return entry ? entry->getValue() : fallback;
}

P<CVariantMap> CVariantMap::getMap(const String& key, const P<CVariantMap>& fallback) const
{
    auto found = entries_.find(key);
    if (found == entries_.end()) return fallback;
    CVariantMap* map = dynamicCast<CVariantMap>(found->second.get());
    return map ? P<CVariantMap>(map) : fallback;
}

std::int32_t CVariantMap::remove(const String& key) { return entries_.erase(key) == 1 ? 1 : 0; }

P<CArray> CVariantMap::keys() const
{
    P<CArray> result = P<CArray>::adopt(new CArray(KeysCapacity));
    for (const auto& entry : entries_) result->append(entry.first.get());
    return result;
}

} // namespace tavu
