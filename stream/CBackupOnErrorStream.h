#pragma once
// Reads a primary byte stream and keeps a backup in step with it; when the primary fails
// or falls out of step (it ends early, or a skip of it failed), the rest comes from the
// backup, announced once by notice 42 until Rewind. The drive object's track writing puts
// a null stream of the same size behind a track's data, so that an unreadable source
// becomes zeros rather than an aborted recording.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/TReadStreamImpl.h"

namespace orbx {

class IStatusDevice;

enum class BackupFlags : std::uint32_t {
    None = 0,
    FailWithPrimary = 1,    // no switch on a primary failure: the stream fails with it
    ReportChildFailure = 2, // report -64 when the primary is found failed
};

class CBackupOnErrorStream final
    : public TReadStreamImpl<CThreadSafeInterface_Impl<IReadStream, iid::ReadStream>> {
public:
    // The size is the primary's at construction; flags are BackupFlags bits.
    CBackupOnErrorStream(IStatusDevice* sd, IReadStream* primary, IReadStream* backup, std::uint32_t flags);

    // Up to length bytes from the primary while it keeps step, else from the backup, never
    // beyond the recorded size (cut with notice 54). With FailWithPrimary a primary failure
    // makes the call return 0.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    // As Read with the children's ReadSome.
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    bool IsEOF() override;
    // The backup's state, or with FailWithPrimary the primary's.
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    // The primary's interface of that number, with a reference, or null.
    void* QuerySource(std::int32_t interfaceNumber) override;
    // False at once, no message, when it would pass the size.
    bool ReadExact(void* buffer, std::uint32_t length) override;
    // False at once, no message, when it would pass the size; otherwise the backup's answer.
    bool Skip(std::uint32_t length) override;
    std::uint64_t GetSize() override;
    // Both children start again at 0 and the primary is used again while it works.
    bool Rewind() override;
    bool IsReadable() override;

private:
    bool has(BackupFlags f) const { return (flags_ & static_cast<std::uint32_t>(f)) != 0; }
    bool inStep();
    void switchToBackup();
    // The rules for a failed primary: -64 when asked, and false when the stream fails with it.
    bool primaryFailureAllowsBackup();
    template <class Op> std::uint32_t read(void* buffer, std::uint32_t length, Op op, bool applyRules);

    Ref<IStatusDevice> statusDevice_;
    Ref<IReadStream> backup_;
    Ref<IReadStream> primary_;
    std::uint64_t position_ = 0;
    std::uint64_t size_;
    bool switched_ = false;
    std::uint32_t flags_;
};

} // namespace orbx
