#pragma once
// A file of a volume: the stream the volume writes (data) and the stream it was made from
// (source, whose size is the file's), and where its data is to lie.
#include "fs/CISONode.h"
#include "orbx/IXAFile.h"
#include "orbx/IReadStream.h"

namespace orbx {

class CISOFile : public CNodeFace<CISONode, IXAFile> {
public:
    // What the forms of a file hold; made by the functions below.
    struct Data {
        Ref<IReadStream> data;
        Ref<IReadStream> source;
        std::int32_t presetSector = -1;
        bool presetFixed = false;
        bool uncounted = false;
    };
    // A file outside the tree: data = source = the stream, preset fixed.
    static Data Standalone(IReadStream* stream, std::int32_t presetSector);
    // Zeros of that size, preset fixed, uncounted.
    static Data SizeOnly(CISOVolume* volume, std::int32_t presetSector, std::uint64_t size);
    // The other file's streams and preset, shared; uncounted.
    static Data CopyOf(CISOFile* other);
    // The source read through the manager's backup-on-error stream with zeros as backup:
    // a read failure is reported and, unless the volume's flag 0x40 stops it there, the file
    // goes on with zeros.
    static Data FromStream(CISOVolume* volume, IReadStream* source);

    CISOFile(CISOVolume* volume, CISODirectory* parent, Data&& data);
    // A file of an existing disc: its bytes where its record says, its old extent a fixed
    // preset. A record that names no readable extent (an interleaved file, or one before the
    // volume's start) gets zeros of its data length on that extent.
    CISOFile(CISOVolume* volume, CISODirectory* parent, IReadStream* content, const std::uint8_t* record,
             bool locked);

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    std::uint64_t GetSize() override;                                        // slot 7
    std::uint64_t GetLength() override { return GetSize(); }                 // slot 8
    IReadStream* GetSource() override;                                       // slot 13 of IFile
    bool IsUncounted() override { return uncounted_; }                       // slot 14 of IFile
    std::uint32_t GetXAFlags() override { return 0; }
    std::uint32_t GetXAFileNumber() override { return 0; }

    void MarkRemoved() override;                                             // slot 20
    virtual IReadStream* GetDataStream();                                    // slot 21
    virtual std::int32_t GetPresetSector() { return presetSector_; }         // slot 22
    virtual bool IsPresetSectorFixed() { return presetFixed_; }              // slot 23
    virtual void SetPresetSector(std::int32_t sector, bool fixed);           // slot 24
    // The volume writes zeros of that size for the file and records that size.
    virtual void SetZeroData(std::uint64_t size);                            // slot 25
    virtual std::int32_t Reserved26(std::uint32_t, std::uint32_t) { return -1; }  // slot 26

    // Where a build placed the data (-1 before); forgotten with a placement that the file's
    // creator did not fix.
    void SetLocation(std::int32_t sector) { location_ = sector; }
    std::int32_t GetLocation() const { return location_; }
    void ResetLocation();
    IFile* fileFace() { return static_cast<IXAFile*>(this); }
    // The size that the volume's file bytes count: whole 2048-byte sectors.
    std::int64_t RoundedSize();

protected:
    ~CISOFile() override = default;
    void replaceData(IReadStream* data) { data_ = Ref<IReadStream>(data); }
    IReadStream* source() const { return source_.get(); }

private:
    Ref<IReadStream> data_;
    Ref<IReadStream> source_;
    std::int32_t presetSector_;
    bool presetFixed_;
    bool uncounted_;
    std::int32_t location_ = -1;
};

// The file behind an interface of the tree, null for another object; without a reference.
CISOFile* FileOf(IInterface* node);

} // namespace orbx
