#pragma once
#include "tavu/CObject.h"
#include "tavu/IConstArray.h"
#include "tavu/WConstArray.h"

#include <cstdint>

namespace tavu {

class CConstArray : public CObject, public virtual IConstArray {
public:
    CConstArray();

    void append(const IBase* element) override;
    void appendEnum(IConstEnum* elements) override;
    void insert(std::int32_t at, const IBase* element) override;
    void insertEnum(std::int32_t at, IConstEnum* elements) override;
    void insertConstArray(std::int32_t at, IConstArray* other) override;
    void insertArray(std::int32_t at, IArray* other) override;
    void insertBefore(const IBase* ref, const IBase* element) override;
    void insertEnumBefore(const IBase* ref, IConstEnum* elements) override;
    void insertConstArrayBefore(const IBase* ref, IConstArray* other) override;
    void insertArrayBefore(const IBase* ref, IArray* other) override;
    bool remove(const IBase* element) override;
    void removeAt(std::int32_t index) override;
    void removeEnum(IConstEnum* elements) override;
    void clear() override;
    void moveOrInsert(std::int32_t at, const IBase* element) override;
    void move(std::int32_t to, std::int32_t from) override;
    std::int32_t indexOf(const IBase* element) const override;
    std::int32_t indexOfFrom(std::int32_t start, const IBase* element) const override;
    std::int32_t getCount() const override;
    void setCount(std::int32_t n) override;
    std::int32_t size() const override;
    const IBase* get(std::int32_t index) const override;
    void set(std::int32_t index, const IBase* element) override;
    P<IConstEnum> getConstEnum() const override;
    bool contains(const IBase* element) const override;
    bool isEmpty() const override;
    void removeAllElements() override;
    void trim() override;
    const IBase* getConst(std::int32_t index) const override;
    void sortBy(ConstArrayComparator compare, void* context) override;
    void sort(bool ascending) override;

    std::int32_t capacity() const { return storage_->array.capacity(); }

    // Holds the array's storage and reads it afresh on every call; always runs forward.
    class CConstEnum : public CObject, public virtual IConstEnum {
    public:
        explicit CConstEnum(P<ConstArrayStorage> storage);
        bool hasMoreElements() override;
        std::int32_t getCount() override;
        PC<IBase> nextConstElement() override;
        void reset() override;

    private:
        P<ConstArrayStorage> storage_;
        std::int32_t position_ = 0;
    };

private:
    TSimpleArray<PC<IBase>>& elements() { return storage_->array; }
    const TSimpleArray<PC<IBase>>& elements() const { return storage_->array; }
    std::int32_t endIfMinusOne(std::int32_t at) const { return at == -1 ? elements().count() : at; }
    // Opens a gap of n at `at` and fills it with source(i) for i from 0 to n - 1.
    template <class Source> void insertCopies(std::int32_t at, std::int32_t n, Source&& source);

    const P<ConstArrayStorage> storage_;
};

// The file name and line of the creation site are not used.
P<CConstArray> makeConstArray(const char* file, int line);

} // namespace tavu
