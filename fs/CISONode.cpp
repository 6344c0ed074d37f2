#include "fs/CISONode.h"

#include "fs/CISODirectory.h"
#include "fs/CISOVolume.h"
#include "fs/ISORecords.h"

namespace orbx {

CISONode::CISONode(CISOVolume* volume, CISODirectory* parent) : volume_(volume), parent_(parent)
{
    dates_.fill(CurrentZonedTime());
}

CISONode::CISONode(CISOVolume* volume, CISODirectory* parent, IInterface* source, const std::uint8_t* record,
                   bool datesLocked)
    : imported_(record, record + record[0]), source_(source), datesLocked_(datesLocked), volume_(volume),
      parent_(parent)
{
    // The name as the hierarchy that the volume reads records it.
    name_ = Ref<IString>::adopt(volume_->MakeRecordName(record, volume_->HasJoliet(), false));
    dates_.fill(ParseRecordDate(record + 18));
}

bool CISONode::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::UDFNode || interfaceNumber == kCISONodeIdentity) {
        *out = this;
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

IDirectory* CISONode::GetParent()
{
    if (!parent_)
        return nullptr;
    IDirectory* face = parent_->directoryFace();
    face->AddRef();
    return face;
}

IString* CISONode::GetName()
{
    if (!name_)
        name_ = Ref<IString>::adopt(volume_->manager()->CreateString("", -1));
    if (name_)
        name_->AddRef();
    return name_.get();
}

void CISONode::GetTime(ZonedTime* out, std::int32_t index)
{
    if (out && index >= 0 && index < 3)
        *out = dates_[std::size_t(index)];
}

bool CISONode::SetName(IString* name)
{
    name_ = Ref<IString>(name);
    UpdateRecordSize();
    return true;
}

bool CISONode::SetTime(std::int32_t index, const ZonedTime* time)
{
    if (datesLocked_ || !time || index < 0 || index >= 3)
        return false;
    dates_[std::size_t(index)] = *time;
    return true;
}

void CISONode::SetNameEncoding(std::uint8_t encoding)
{
    nameEncoding_ = encoding;
    UpdateRecordSize();
}

CISOVolume* CISONode::GetVolume()
{
    volume_->AddRef();
    return volume_;
}

std::int32_t CISONode::nameLength() { return name_ ? std::int32_t(name_->GetLength()) : 0; }

std::int64_t CISONode::ComputeRecordSize()
{
    return removed_ ? 0 : EntryRecordBytes(nameLength(), volume_->GetFlags());
}

void CISONode::MarkRemoved()
{
    if (removed_)
        return;
    removed_ = true;
    UpdateRecordSize();
}

void CISONode::UpdateRecordSize()
{
    const std::int64_t size = ComputeRecordSize();
    // The root is its own parent, but its records are no entry of its own metadata.
    if (parent_ && parent_ != static_cast<void*>(this))
        CISODirectory::PropagateSizeChange(parent_, size - recordSize_);
    recordSize_ = size;
}

CISONode* NodeOf(IInterface* node)
{
    void* p = nullptr;
    if (!node || !node->QueryInterface(kCISONodeIdentity, &p))
        return nullptr;
    CISONode* n = static_cast<CISONode*>(p);
    n->Release();
    return n;
}

} // namespace orbx
