#pragma once
#include "tavu/CObject.h"
#include "tavu/IValueList.h"
#include "tavu/TSimpleHashTable.h"

#include <cstdint>

namespace tavu {

class CValueList : public CObject, public virtual IValueList {
public:
    struct Entry {
        String name;  // as given when the entry was made
        P<IBase> value;
    };
    using Table = TSimpleHashTable<String, Entry>;

    explicit CValueList(bool caseSensitive);

    bool isCaseSensitive() const override;
    bool contains(const String& name) const override;
    P<IBase> get(const String& name) const override;
    bool getBool(const String& name, bool fallback) const override;
    std::int32_t getInt(const String& name, std::int32_t fallback) const override;
    std::int64_t getInt64(const String& name, std::int64_t fallback) const override;
    float getFloat(const String& name, float fallback) const override;
    double getDouble(const String& name, double fallback) const override;
    String getString(const String& name, const String& fallback) const override;
    P<IURI> getURI(const String& name, IURI* fallback) const override;
    P<IValueList> getValueList(const String& name, IValueList* fallback) const override;
    P<IArray> getValueLists(const String& name) const override;
    bool set(const String& name, IBase* value) override;
    bool setInt(const String& name, std::int32_t value) override;
    bool setInt64(const String& name, std::int64_t value) override;
    bool setBool(const String& name, bool value) override;
    bool setDouble(const String& name, double value) override;
    bool setFloat(const String& name, float value) override;
    bool setString(const String& name, const String& value) override;
    bool setObject(const String& name, IBase* object) override;
    bool setValueLists(const String& name, P<IArray> lists) override;
    bool remove(const String& name) override;
    void clear() override;
    P<IConstEnum> getNames() const override;
    P<IValueList> clone() const override;
    IValueList& assign(const IValueList& source) override;

    // The stored value as a string, or the shared empty string when the name is absent or
    // its value is no string.
    String getString(const String& name) const;

    // Walks the bucket array it copied when made or reset. It holds a reference on its list,
    // so the list outlives it; after the list changes, only reset and release are safe.
    class CNameEnum : public CObject, public virtual IConstEnum {
    public:
        explicit CNameEnum(const CValueList* list);
        bool hasMoreElements() override;
        std::int32_t getCount() override;
        PC<IBase> nextConstElement() override;
        void reset() override;

    private:
        void advance();

        bool hasMore_ = false;
        PC<CValueList> list_;
        Table::Node* const* buckets_ = nullptr;
        std::int32_t bucketCount_ = 0;
        std::int32_t bucketIndex_ = -1;
        Table::Node* node_ = nullptr;
    };

private:
    String keyOf(const String& name) const;
    Table::Node* findKey(const String& key) const;
    // Stores a box made for a setter: the list takes its own reference.
    bool setBox(const String& name, IBase* box);

    Table table_;
    bool caseSensitive_;
};

} // namespace tavu
