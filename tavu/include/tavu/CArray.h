#pragma once
#include "tavu/CObject.h"
#include "tavu/IArray.h"
#include "tavu/WArray.h"

#include <cstdint>

namespace tavu {

class CArray : public CObject, public virtual IArray {
public:
    // A growth step below 1 becomes 10.
    explicit CArray(std::int32_t growthStep = TSimpleArray<P<IBase>>::DefaultGrowthStep);

    void append(IBase* element) override;
    void appendEnum(IEnum* elements) override;
    void appendArray(IArray* other) override;
    void insert(std::int32_t at, IBase* element) override;
    void insertEnum(std::int32_t at, IEnum* elements) override;
    void insertArray(std::int32_t at, IArray* other) override;
    void insertBefore(IBase* ref, IBase* element) override;
    void insertEnumBefore(IBase* ref, IEnum* elements) override;
    void insertArrayBefore(IBase* ref, IArray* other) override;
    bool remove(IBase* element) override;
    void removeAt(std::int32_t index) override;
    void removeEnum(IEnum* elements) override;
    void removeArray(IArray* other) override;
    void clear() override;
    void moveOrInsert(std::int32_t at, IBase* element) override;
    void move(std::int32_t to, std::int32_t from) override;
    std::int32_t indexOf(IBase* element) const override;
    std::int32_t indexOfFrom(std::int32_t start, IBase* element) const override;
    void setCount(std::int32_t n) override;
    std::int32_t getCount() const override;
    IBase* get(std::int32_t index) const override;
    void set(std::int32_t index, IBase* element) override;
    std::int32_t size() const override;
    P<IEnum> getEnum() const override;
    P<IConstEnum> getConstEnum() const override;
    P<IEnum> getReverseEnum() const override;
    P<IConstEnum> getReverseConstEnum() const override;
    bool contains(IBase* element) const override;
    bool isEmpty() const override;
    void removeAllElements() override;
    void trim() override;
    const IBase* getConst(std::int32_t index) const override;
    void sortBy(ArrayComparator compare, void* context) override;
    void sort(bool ascending) override;

    std::int32_t capacity() const { return storage_->array.capacity(); }

    // Both enumerators hold the array's storage, not the array, and read it afresh on every
    // call: they see later changes, and they keep the elements alive after the array is gone.
    class CEnum : public CObject, public virtual IEnum {
    public:
        CEnum(P<ArrayStorage> storage, bool reverse);
        bool hasMoreElements() override;
        std::int32_t getCount() override;
        PC<IBase> nextConstElement() override;
        P<IBase> nextElement() override;
        void reset() override;

    private:
        P<ArrayStorage> storage_;
        std::int32_t position_;
        bool reverse_;
    };

    class CConstEnum : public CObject, public virtual IConstEnum {
    public:
        CConstEnum(P<ArrayStorage> storage, bool reverse);
        bool hasMoreElements() override;
        std::int32_t getCount() override;
        PC<IBase> nextConstElement() override;
        void reset() override;

    private:
        P<ArrayStorage> storage_;
        std::int32_t position_;
        bool reverse_;
    };

private:
    TSimpleArray<P<IBase>>& elements() { return storage_->array; }
    const TSimpleArray<P<IBase>>& elements() const { return storage_->array; }
    std::int32_t endIfMinusOne(std::int32_t at) const { return at == -1 ? elements().count() : at; }

    const P<ArrayStorage> storage_;
};

// The file name and line of the creation site are not used.
P<CArray> makeArray(const char* file, int line, std::int32_t growthStep = TSimpleArray<P<IBase>>::DefaultGrowthStep);

} // namespace tavu
