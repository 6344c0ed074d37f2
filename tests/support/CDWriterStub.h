/*
 * Stands in for a drive that can be asked what it is able to write. The constructor fixes the
 * answer, GetWriterCaps gives it and logs each request in public fields, and the test reads those
 * fields afterwards. Two interfaces share one object and one reference count, so a reference taken
 * through either face keeps both alive. The last Release deletes the object, so a test that reads
 * the log must still hold a reference then.
 */
#pragma once
// A drive for tests that need an orbx::ICDWriter: GetWriterCaps answers a record the test
// chose (or fails, leaving the caller's record as it was) and counts the disc types asked;
// every other slot answers nothing. Like the drive object it has a writer face (0, 5 and 7)
// and an internal reader face (6 and 22), which discs hand out as their drive.
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "orbx/WriterCaps.h"

#include <vector>

namespace orbxtest {

class CDWriterStub : public orbx::ICDWriter, public orbx::ICDReader_Internal {
public:
    // The record is copied, so the caller's own may change or go away afterwards. With answers
    // false the copy is never handed out.
    explicit CDWriterStub(const WriterCaps& caps, bool answers = true) : caps_(caps), answers_(answers) {}

    std::int32_t AddRef() override { return ++count_; }
    std::int32_t Release() override
    {
        if (--count_ > 0)
            return count_;
        DeletingDestructor(1);
        return 0;
    }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        // The two bases lie at different addresses inside the object, and a void pointer forgets
        // which one it came from, so each number needs its own cast. Number 0 gives the writer
        // face whichever face is asked, so two such pointers to one drive compare equal.
        if (n == 0 || n == 5 || n == 7)
            *out = static_cast<orbx::ICDWriter*>(this);
        else if (n == 6 || n == 22)
            *out = static_cast<orbx::ICDReader_Internal*>(this);
        else
            *out = nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    bool GetDeviceInfo(DriveInfo*) override { return false; }
    bool CanRead() override { return true; }
    void Close() override {}
    orbx::IString* GetDriverXML() override { return nullptr; }
    orbx::ICDR* CreateDisc(std::uint32_t, std::int32_t*) override { return nullptr; }
    bool GetReadCaps(std::int32_t, ReaderCaps*) override { return false; }
    bool OpenTray() override { return false; }
    bool CloseTray() override { return false; }
    bool LockTray(bool) override { return false; }
    void Nop() override {}
    bool GetMechanismStatus(MechanismStatus*) override { return false; }
    bool PlayAudio(orbx::ITrack*, std::int32_t, std::int32_t) override { return false; }
    bool StopAudio() override { return true; }
    bool PauseAudio() override { return false; }
    bool ResumeAudio() override { return false; }
    bool SetReadOptions(std::int32_t, const ReadOptions*) override { return false; }
    // Reports success without touching the record, so the caller goes on with whatever it had put
    // there.
    bool GetReadOptions(std::int32_t, ReadOptions*) override { return true; }
    void GetDriveStatus(DriveStatus*, std::int32_t) override {}
    orbx::IEnum* EnumReadSpeeds(std::int32_t) override { return nullptr; }
    bool GetTrayCaps(TrayCaps*) override { return false; }
    bool CanWrite() override { return true; }
    // The record must be a readable one even when the call is going to fail, because its bytes are
    // inspected before anything is written to it.
    bool GetWriterCaps(std::int32_t discType, WriterCaps* out) override
    {
        askedTypes.push_back(discType);
        const auto* bytes = reinterpret_cast<const unsigned char*>(out);
        // Looks at the whole record, padding included, and the result sticks: if a caller reuses a
        // record that still has dao set, clearedOnEntry turns false and a later call with a zeroed
        // record does not turn it back.
        for (std::size_t i = 0; i < sizeof *out; ++i)
            clearedOnEntry = clearedOnEntry && bytes[i] == 0;
        if (answers_)
            *out = caps_;
        return answers_;
    }
    bool WriteDisc(orbx::ICDR*, const WriteOptions*) override { return false; }
    bool EraseDisc(orbx::ICDR*, std::uint8_t) override { return false; }
    bool CanDiscBeWritten(orbx::ICDR*, const WriteOptions*, std::uint32_t) override { return false; }
    bool FlushCache() override { return true; }
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & 1)
            delete this;
    }
    orbx::IModePage* ModeSense(std::int32_t, std::int32_t) override { return nullptr; }
    bool ModeSelect(orbx::IModePage*) override { return false; }
    orbx::ICDInfo* ReadDiscInfo(std::uint32_t) override { return nullptr; }
    bool ReadSectors(std::int32_t, void*, std::uint32_t, const ReadRequest*, std::uint32_t*, std::uint32_t*) override
    {
        return false;
    }
    std::int32_t GetBlockingFactor(std::int32_t) override { return 1; }
    orbx::IInterface* CreateMediaManufacturerInfo(std::int32_t) override { return nullptr; }
    orbx::IInterface* CreateMediaBCAInfo(std::int32_t) override { return nullptr; }
    orbx::IEnum* EnumWriteSpeeds(std::int32_t) override { return nullptr; }

    // Adds no reference: a caller that hands this pointer out as an owned one must call AddRef
    // first, as TypedDisc::GetDrive does.
    orbx::ICDReader_Internal* internalFace() { return this; }

    std::vector<std::int32_t> askedTypes;
    bool clearedOnEntry = true;

protected:
    // Protected, so a plain stub cannot live on the stack; it is made with new and ends through
    // Release.
    virtual ~CDWriterStub() = default;

private:
    std::int32_t count_ = 1;
    WriterCaps caps_;
    bool answers_;
};

// A record with the named flags set.
struct CapsFlags {
    bool dao = false, sao = false, realSao = false, tao = false, taoMs = false;
    bool simulate = false, simulateDao = false, simulateRealSao = false, burnProof = false;
};

// The flags are copied one by one and none implies another: with only simulateDao set, simulate
// and dao stay false. Fields of the record that have no flag here keep what the empty braces give
// them.
inline WriterCaps writerCaps(const CapsFlags& f)
{
    WriterCaps c{};
    c.dao = f.dao;
    c.sao = f.sao;
    c.realSao = f.realSao;
    c.tao = f.tao;
    c.taoMs = f.taoMs;
    c.simulate = f.simulate;
    c.simulateDao = f.simulateDao;
    c.simulateRealSao = f.simulateRealSao;
    c.burnProof = f.burnProof;
    return c;
}

} // namespace orbxtest
