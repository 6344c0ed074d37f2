#pragma once
// Listener lists: entries of a pointer and an owned flag. An owned entry holds a reference;
// one that is not owned is a weak pointer whose object must remove itself before it dies.
// Count and entries are read afresh on every access, so a list may shrink while a caller
// walks it by index.
#include "tavu/CObject.h"
#include "tavu/P.h"
#include "tavu/WArray.h"

#include <cstdint>

namespace tavu {

using FrailArrayStorage = TCleaningSimpleArray<PFrail<IBase>>;

extern template class TSimpleArray<PFrail<IBase>>;
extern template class TCleaningSimpleArray<PFrail<IBase>>;

class CFrailArrayTemplateBase : public CObject {
public:
    CFrailArrayTemplateBase();
    CFrailArrayTemplateBase(const CFrailArrayTemplateBase&) = delete;
    CFrailArrayTemplateBase& operator=(const CFrailArrayTemplateBase&) = delete;

    std::int32_t getCount() const { return entries_->array.count(); }
    bool isEmpty() const { return entries_->array.count() == 0; }
    // Drops every entry, releasing the owned ones.
    void clear() { entries_->array.clear(); }

protected:
    // Duplicates are allowed; a reference is taken only when owned.
    void appendBase(IBase* element, bool owned);
    // Drops the first entry with that pointer, releasing it when owned; false when none.
    bool removeBase(IBase* element);
    std::int32_t indexOfBase(IBase* element) const { return entries_->array.indexOf(element); }
    IBase* getBase(std::int32_t index) const { return entries_->array[index].get(); }

private:
    const P<FrailArrayStorage> entries_;
};

template <class T> class TFrailArray : public CFrailArrayTemplateBase {
public:
    void append(T* element, bool owned) { appendBase(element, owned); }
    bool remove(T* element) { return removeBase(element); }
    bool contains(T* element) const { return indexOfBase(element) != -1; }
    // No reference is added to the result.
    T* get(std::int32_t index) const { return dynamic_cast<T*>(getBase(index)); }
};

} // namespace tavu
