#pragma once
// The base of every node of a volume's tree: its volume and parent, name, three dates, UDF
// name encoding and entry location, the record it was read from when it comes from an
// earlier session, and its share of the volume's metadata, which it keeps its parent told
// about so that the volume's size estimate never needs a walk over the tree.
#include "core/CInterface_Impl.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "fs/ISOVolumeParts.h"
#include "orbx/IUDFNode.h"

#include <array>
#include <cstdint>

namespace orbx {

class CISODirectory;
class CISOVolume;

// QueryInterface numbers that hand out the implementation objects to the fs code.
inline constexpr std::int32_t kCISOFileIdentity = -1, kCISONodeIdentity = -2, kCISODirectoryIdentity = -3,
                              kCXAFileIdentity = -6;

class CISONode : public CInterface_Impl<IUDFNode, iid::UDFNode> {
public:
    // A new node: dates now, no name. A null parent stays null (a standalone file); the
    // directory classes make a parentless directory its own parent.
    CISONode(CISOVolume* volume, CISODirectory* parent);
    // A node of an earlier session: the record (as many bytes as its first byte says) is
    // copied, the name and all three dates come from it, source is referenced.
    CISONode(CISOVolume* volume, CISODirectory* parent, IInterface* source, const std::uint8_t* record,
             bool datesLocked);

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    IDirectory* GetParent() override;                                        // slot 3
    bool IsLocked() override { return datesLocked_; }                        // slot 4
    void SetLocked(bool locked) override { datesLocked_ = locked; }          // slot 5
    IString* GetName() override;                                             // slot 6
    std::uint64_t GetSize() override { return 0; }                           // slot 7
    std::uint64_t GetLength() override { return 0; }                         // slot 8
    void GetTime(ZonedTime* out, std::int32_t index) override;               // slot 9
    std::uint32_t GetExtraFlags() override { return 0; }                     // slot 10
    bool SetName(IString* name) override;                                    // slot 11
    bool SetTime(std::int32_t index, const ZonedTime* time) override;        // slot 12
    std::uint8_t GetNameEncoding() override { return nameEncoding_; }        // slot 13
    void SetNameEncoding(std::uint8_t encoding) override;                    // slot 14
    // slot 15: the destructor of CInterface_Impl
    virtual void SetUDFEntryLocation(std::int32_t block) { udfEntry_ = block; }  // slot 16
    virtual std::int32_t GetUDFEntryLocation() { return udfEntry_; }         // slot 17
    // With a reference.
    virtual CISOVolume* GetVolume();                                         // slot 18
    // The bytes this node's entries take in its parent's records under the volume's flags;
    // 0 once removed.
    virtual std::int64_t ComputeRecordSize();                                // slot 19
    // Final: the node counts nothing afterwards.
    virtual void MarkRemoved();                                              // slot 20

    // Recomputes the record size and passes its change to the parent.
    void UpdateRecordSize();
    std::int64_t GetRecordSize() const { return recordSize_; }
    bool IsRemoved() const { return removed_; }
    CISODirectory* GetParentDirectory() const { return parent_; }
    // The record of an earlier session, null for a new node.
    const IsoRecord* GetImportedRecord() const { return imported_.empty() ? nullptr : &imported_; }
    IInterface* GetSourceObject() const { return source_.get(); }
    CISOVolume* volume() const { return volume_; }

protected:
    ~CISONode() override = default;
    void setParent(CISODirectory* parent) { parent_ = parent; }
    std::int32_t nameLength();

private:
    IsoRecord imported_;
    std::int32_t udfEntry_ = -1;
    std::uint8_t nameEncoding_ = 16;
    Ref<IInterface> source_;
    bool datesLocked_ = false;
    bool removed_ = false;
    CISOVolume* volume_;
    CISODirectory* parent_;
    std::array<ZonedTime, 3> dates_{};
    Ref<IString> name_;
    std::int64_t recordSize_ = 0;
};

// The node behind any interface of the tree (null for a foreign object), without a reference.
CISONode* NodeOf(IInterface* node);

// Forwards the node slots of an interface part (an IDirectory or IFile table beside the main
// IUDFNode table) to the implementations of Base; a derived class that overrides one of
// them overrides it for both tables.
template <class Base, class Face>
class CNodeFace : public Base, public Face {
public:
    using Base::Base;

    std::int32_t AddRef() override { return Base::AddRef(); }
    std::int32_t Release() override { return Base::Release(); }
    bool QueryInterface(std::int32_t n, void** out) override { return Base::QueryInterface(n, out); }
    IDirectory* GetParent() override { return Base::GetParent(); }
    bool IsLocked() override { return Base::IsLocked(); }
    void SetLocked(bool locked) override { Base::SetLocked(locked); }
    IString* GetName() override { return Base::GetName(); }
    std::uint64_t GetSize() override { return Base::GetSize(); }
    std::uint64_t GetLength() override { return Base::GetLength(); }
    void GetTime(ZonedTime* out, std::int32_t index) override { Base::GetTime(out, index); }
    std::uint32_t GetExtraFlags() override { return Base::GetExtraFlags(); }
    bool SetName(IString* name) override { return Base::SetName(name); }
    bool SetTime(std::int32_t index, const ZonedTime* time) override { return Base::SetTime(index, time); }

protected:
    ~CNodeFace() override = default;
};

} // namespace orbx
