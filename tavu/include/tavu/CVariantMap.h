#pragma once
#include "tavu/CArray.h"
#include "tavu/CObject.h"
#include "tavu/IVariant.h"

#include <cstdint>
#include <map>

namespace tavu {

// Variants by key. Keys are unique and ordered by String::compare (code points, case
// sensitive), which is the order of every walk. The typed getters convert nothing: each
// accepts exactly its own kind and answers any other kind, and an absent key, with the
// default. Not safe for concurrent change.
class CVariantMap : public virtual IVariant, public CObject {
public:
    CVariantMap() = default;
    // A deep copy of other.
    CVariantMap(const CVariantMap& other);
    CVariantMap& operator=(const CVariantMap&) = delete;

    // For each entry in key order: "Key: ", the key, a line feed, "Value: ", the value's
    // text and a line feed.
    String asString() const override;
    P<IVariant> clone() const override;

    // Null when the key is absent.
    P<IVariant> get(const String& key) const;
    bool has(const String& key) const;
    // Replaces the value of a present key, which keeps its place in key order. value must
    // not be null.
    void set(const String& key, const P<IVariant>& value);
    void set(const String& key, const String& value);
    void set(const String& key, bool value);
    void set(const String& key, double value);
    void set(const String& key, std::int64_t value);
    // Without these, a literal text or an int would pick the bool or the double overload.
    void set(const String& key, const char* value) { set(key, String(value)); }
    void set(const String& key, const wchar_t* value) { set(key, String(value)); }
    void set(const String& key, std::int32_t value) { set(key, static_cast<std::int64_t>(value)); }

    bool getBoolean(const String& key, bool fallback) const;
    double getDouble(const String& key, double fallback) const;
    std::int64_t getInt64(const String& key, std::int64_t fallback) const;
    String getString(const String& key, const String& fallback) const;
    // The entry's own map (shared), or fallback.
    P<CVariantMap> getMap(const String& key, const P<CVariantMap>& fallback) const;
    // 1 when the key was present, else 0.
    std::int32_t remove(const String& key);
    // The key strings in key order.
    P<CArray> keys() const;
    std::int32_t size() const { return static_cast<std::int32_t>(entries_.size()); }

private:
    struct KeyOrder {
        bool operator()(const String& a, const String& b) const { return a.compare(b) < 0; }
    };
    static constexpr std::int32_t KeysCapacity = 10;

    template <class T> const T* entryAs(const String& key) const;

    // Each entry holds the one reference that keeps its value alive.
    std::map<String, P<IVariant>, KeyOrder> entries_;
};

} // namespace tavu
