/*
 * Keeps a volume's file as a pair of streams together with its wanted and its actual sector. The
 * static makers fill a Data for each way a file comes about and the first constructor moves it in,
 * while the second constructor works from a directory record of an existing disc. GetSize follows
 * source_ but GetDataStream hands out data_, so both must have the same length. The uncounted mark
 * matters at removal, when MarkRemoved corrects the volume's totals.
 */
#include "fs/CISOFile.h"

#include "orbx/IManager.h"
#include "fs/CISODirectory.h"
#include "fs/CISOVolume.h"
#include "fs/CSourceFileStatusDevice.h"
#include "fs/ISORecords.h"

namespace orbx {

namespace {

constexpr std::uint32_t kStopAtReadFailure = 0x40;

std::int64_t roundToSector(std::uint64_t bytes)
{
    // Rounds up: 0 stays 0, 1 becomes 2048 and 2049 becomes 4096.
    return std::int64_t((bytes + kIsoBlockSize - 1) / kIsoBlockSize * kIsoBlockSize);
}

// The top byte is widened to unsigned before the shift, as a value of 0x80 or more would not fit a
// signed int.
std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

} // namespace

CISOFile::Data CISOFile::Standalone(IReadStream* stream, std::int32_t presetSector)
{
    Data d;
    d.data = Ref<IReadStream>(stream);
    d.source = Ref<IReadStream>(stream);
    d.presetSector = presetSector;
    d.presetFixed = true;
    return d;
}

CISOFile::Data CISOFile::SizeOnly(CISOVolume* volume, std::int32_t presetSector, std::uint64_t size)
{
    Data d;
    d.data = Ref<IReadStream>::adopt(volume->manager()->CreateNullStream(size, volume->statusDevice()));
    d.source = d.data;
    d.presetSector = presetSector;
    d.presetFixed = true;
    d.uncounted = true;
    return d;
}

CISOFile::Data CISOFile::CopyOf(CISOFile* other)
{
    Data d;
    d.data = other->data_;
    d.source = other->source_;
    d.presetSector = other->presetSector_;
    d.presetFixed = other->presetFixed_;
    // The streams are shared with the other file, so removing the copy must not take their bytes
    // off the volume's total. The other file's location_ is not carried over; the copy starts at
    // -1.
    d.uncounted = true;
    return d;
}

CISOFile::Data CISOFile::FromStream(CISOVolume* volume, IReadStream* source)
{
    Data d;
    d.source = Ref<IReadStream>(source);
    IManager* manager = volume->manager();
    IStatusDevice* sd = volume->statusDevice();
    // The backup zeros are as long as the source, so the file keeps its length when they stand in.
    // Without a source the length is 0.
    const std::uint64_t size = source ? source->GetSize() : 0;
    Ref<IReadStream> zeros = Ref<IReadStream>::adopt(manager->CreateNullStream(size, sd));
    // Bit 2 is always passed; bit 1 is added when the volume's flag 0x40 is set.
    const std::uint32_t flags = 2 | ((volume->GetFlags() & kStopAtReadFailure) ? 1 : 0);
    Ref<IStatusDevice> reporting = Ref<IStatusDevice>::adopt(new CSourceFileStatusDevice(sd, source));
    d.data = Ref<IReadStream>::adopt(manager->CreateBackupOnErrorStream(source, zeros.get(), flags, reporting.get()));
    return d;
}

CISOFile::CISOFile(CISOVolume* volume, CISODirectory* parent, Data&& data)
    : CNodeFace(volume, parent), data_(std::move(data.data)), source_(std::move(data.source)),
      presetSector_(data.presetSector), presetFixed_(data.presetFixed), uncounted_(data.uncounted)
{
    UpdateRecordSize();
}

CISOFile::CISOFile(CISOVolume* volume, CISODirectory* parent, IReadStream* content, const std::uint8_t* record,
                   bool locked)
    : CNodeFace(volume, parent, content, record, locked), presetSector_(std::int32_t(le32(record + 2))),
      presetFixed_(true), uncounted_(false)
{
    const IsoRecord& r = *GetImportedRecord();
    source_ = Ref<IReadStream>::adopt(
        OpenExtentStream(volume->manager(), content, volume->GetBaseSector(), r, false));
    // The replacement takes its length from the record's data length at offset 10, so GetSize
    // still reports what the disc recorded.
    if (!source_)
        source_ = Ref<IReadStream>::adopt(volume->manager()->CreateNullStream(le32(record + 10), volume->statusDevice()));
    data_ = source_;
    UpdateRecordSize();
}

bool CISOFile::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case kCISONodeIdentity:
    case kCISOFileIdentity:
    // These numbers yield a CISONode pointer and the next group the IFile face, which may have
    // another address. FileOf depends on this when it casts the result back.
    case iid::UDFNode:
        *out = static_cast<CISONode*>(this);
        break;
    case iid::Main:
    case iid::Node:
    case iid::File:
        *out = fileFace();
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

std::uint64_t CISOFile::GetSize() { return source_ ? source_->GetSize() : 0; }

IReadStream* CISOFile::GetSource()
{
    if (source_)
        source_->AddRef();
    return source_.get();
}

IReadStream* CISOFile::GetDataStream()
{
    if (data_)
        data_->AddRef();
    return data_.get();
}

void CISOFile::SetPresetSector(std::int32_t sector, bool fixed)
{
    presetSector_ = sector;
    presetFixed_ = fixed;
}

void CISOFile::SetZeroData(std::uint64_t size)
{
    // A placeholder whose contents reach the disc by another road: it reads as zeros and
    // records the size, as a file made with a size alone does.
    data_ = Ref<IReadStream>::adopt(volume()->manager()->CreateNullStream(size, volume()->statusDevice()));
    source_ = data_;
}

void CISOFile::ResetLocation()
{
    // A fixed preset returns early and so keeps location_ too.
    if (presetFixed_)
        return;
    presetSector_ = -1;
    location_ = -1;
}

std::int64_t CISOFile::RoundedSize() { return roundToSector(GetSize()); }

void CISOFile::MarkRemoved()
{
    // The test for an earlier removal keeps a second call from subtracting twice, so it has to run
    // before the base class is told. A counted file of 3000 bytes takes 4096 off the total.
    if (!IsRemoved() && volume()) {
        if (!uncounted_)
            volume()->AddFileBytes(-RoundedSize());
        volume()->AddNodeCounts(-1, 0);
    }
    CISONode::MarkRemoved();
}

CISOFile* FileOf(IInterface* node)
{
    void* p = nullptr;
    if (!node || !node->QueryInterface(kCISOFileIdentity, &p))
        return nullptr;
    CISOFile* f = static_cast<CISOFile*>(static_cast<CISONode*>(p));
    // The reference is dropped before returning, so the result is valid only while something else,
    // such as the tree, holds the file.
    f->Release();
    return f;
}

} // namespace orbx
