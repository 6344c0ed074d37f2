#include "fs/CISOPathTable.h"

#include "fs/CISODirectory.h"
#include "fs/CISODirectoryHierachy.h"
#include "fs/CISODirectoryRecordTable.h"
#include "fs/CXAReadStream.h"
#include "fs/ISORecords.h"

#include <cstring>
#include <cstdlib>
#include <new>

namespace orbx {

namespace {

constexpr std::uint32_t kPathTableXAFlags = 0x104;

} // namespace

CISOVolume::CISOPathTable::CISOPathTable(IManager* manager, CISOFilesystem*, CISODirectoryHierachy* hierarchy,
                                         bool typeL)
    : manager_(manager), hierarchy_(hierarchy), typeL_(typeL)
{
}

CISOVolume::CISOPathTable::~CISOPathTable() = default;

bool CISOVolume::CISOPathTable::BuildPathTable()
{
    std::uint64_t size = 0;
    const std::int32_t n = hierarchy_->GetDirectoryCount();
    for (std::int32_t i = 0; i < n; ++i)
        if (CISODirectoryRecordTable* t = hierarchy_->FindRecordTable(hierarchy_->GetDirectory(i)))
            size += PathTableRecordLength(t->GetIdentifierLength());
    if (size > 0xFFFFFFFFull - kIsoBlockSize)
        return false;
    size_ = std::uint32_t(size);
    const std::uint32_t rounded = (size_ + kIsoBlockSize - 1) / kIsoBlockSize * kIsoBlockSize;
    data_.reset();
    buffer_ = nullptr;
    // The stream owns the buffer, so that it stays readable as long as the stream is held.
    auto* buffer = static_cast<std::uint8_t*>(std::calloc(1, rounded));
    if (!buffer)
        return false;
    data_ = Ref<IReadStream>::adopt(manager_->CreateBufferReadStream2(buffer, rounded, 1, nullptr));
    if (!data_) {
        std::free(buffer);
        return false;
    }
    buffer_ = buffer;
    cursor_ = 0;
    if (hierarchy_->IsXA())
        data_ = Ref<IReadStream>::adopt(new CXAReadStream(data_.get(), kPathTableXAFlags, 0));
    return bool(data_);
}

IReadStream* CISOVolume::CISOPathTable::GetDataStream()
{
    if (data_)
        data_->AddRef();
    return data_.get();
}

// ECMA-119 9.4 Path Table Record
void CISOVolume::CISOPathTable::FillPathTable()
{
    if (!buffer_)
        return;
    cursor_ = 0;
    const std::int32_t n = hierarchy_->GetDirectoryCount();
    for (std::int32_t i = 0; i < n; ++i) {
        CISODirectoryRecordTable* t = hierarchy_->GetRecordTable(i);
        if (!t || t->GetIdentifierLength() < 0)
            continue;
        const std::uint32_t length = PathTableRecordLength(t->GetIdentifierLength());
        if (cursor_ + length > size_)
            return;
        std::uint8_t* r = buffer_ + cursor_;
        const std::uint32_t location = t->GetLocation();
        const std::uint16_t parent = t->GetParentTable() ? t->GetParentTable()->GetDirectoryNumber() : 1;
        r[0] = std::uint8_t(t->GetIdentifierLength());
        r[1] = 0;
        for (int k = 0; k < 4; ++k)
            r[2 + k] = std::uint8_t(location >> (typeL_ ? 8 * k : 8 * (3 - k)));
        r[6] = std::uint8_t(typeL_ ? parent : parent >> 8);
        r[7] = std::uint8_t(typeL_ ? parent >> 8 : parent);
        std::memcpy(r + 8, t->GetIdentifier(), std::size_t(t->GetIdentifierLength()));
        cursor_ += length;
    }
}

} // namespace orbx
