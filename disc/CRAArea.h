#pragma once
// The random-access area of one track: reads, writes, verifies and formats the track's
// blocks through the media driver of the disc type, under the drive's lock. Three tables: the
// primary one, IRADisc (166, 169) and IRAArea (0, 137, 167). The area has no lock of its own:
// every operation that reaches the driver or the state holds the drive's re-entrant lock, so
// the media calls of all areas and of the drive are serialised per drive.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/InterfaceNumbers.h"
#include "disc/IDriverContextGuard.h"
#include "orbx/IRADisc.h"
#include "driver/RACaps.h"
#include "driver/TrackState.h"

#include <cstdint>

struct DriverContext;
struct MediaObject;
struct MediaOpTable;
struct SenseInfo;

namespace orbx {

class ICDInfo;
class IStatusDevice;

class CRAArea final : public CThreadSafeInterface_Impl<IInterface, iid::RAAreaObject>, public IRADisc {
public:
    CRAArea(IDriverContextGuard* guard, ICDInfo* discInfo, std::int32_t discType, std::int32_t sessionNumber,
            std::int32_t trackNumber, IStatusDevice* statusDevice);

    // Every table
    std::int32_t AddRef() override;                                          // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    // IDisc
    double GetReadSpeed() override;                                          // slot 3
    double GetWriteSpeed() override;                                         // slot 4
    double GetMaxReadSpeed() override;                                       // slot 5
    double GetMaxWriteSpeed() override;                                      // slot 6
    void SetWriteSpeed(double kbps) override;                                // slot 7
    void SetReadSpeed(double kbps) override;                                 // slot 8
    IEnum* EnumWriteSpeeds() override;                                       // slot 9
    std::uint64_t GetRABlockSize() override;                                 // slot 10 (IRAArea 9)
    std::uint64_t GetBlockingFactor() override;                              // slot 11 (IRAArea 10)
    std::uint64_t GetMaxTransferBlocks() override;                           // slot 12 (IRAArea 11)
    bool SupportsModes(std::uint32_t modes) override;                        // slot 13
    bool Open(std::uint32_t modes) override;                                 // slot 14
    IRAArea* GetArea(std::uint64_t address) override;                        // slot 15
    bool Close() override;                                                   // slot 16

    // IRAArea
    bool IsDiscChanged() override;                                           // slot 3
    bool IsWritable() override;                                              // slot 4
    bool CanOpenForWriting() override;                                       // slot 5
    std::uint64_t GetRAStart() override;                                     // slot 6
    std::uint64_t GetRAEnd() override;                                       // slot 7
    std::uint64_t GetRALength() override;                                    // slot 8
    std::uint64_t GetRecordedEnd() override;                                 // slot 12
    std::uint64_t GetAreaEnd() override;                                     // slot 13
    std::uint64_t GetUnrecordedLength() override;                            // slot 14
    std::uint32_t GetOpenMode() override;                                    // slot 15
    bool IsOpenForReading() override;                                        // slot 16
    bool Write(std::uint64_t start, const void* data, std::uint64_t count) override;       // slot 17
    bool Read(std::uint64_t start, void* data, std::uint64_t count) override;              // slot 18
    bool Verify(std::uint64_t start, const void* data, std::uint64_t count) override;      // slot 19
    bool WriteAndVerify(std::uint64_t start, const void* data, std::uint64_t count) override;  // slot 20
    bool IsReadable() override;                                              // slot 21
    IEnum* EnumFormats() override;                                           // slot 22
    bool Format(IRAAreaFormat* format) override;                             // slot 23
    std::uint64_t GetAreaStart() override;                                   // slot 24
    std::uint64_t GetAreaRecordedEnd() override;                             // slot 25
    std::uint64_t GetRecordedLength() override;                              // slot 26
    bool IsFormatIncomplete() override;                                      // slot 27
    void SetWrittenEnd(std::uint64_t address) override;                      // slot 28

private:
    ~CRAArea() override;

    // The drive's lock for one operation, with a reference to the guard while it is held.
    class Locked {
    public:
        explicit Locked(IDriverContextGuard* guard) : guard_(guard)
        {
            guard_->AddRef();
            guard_->Lock();
        }
        ~Locked()
        {
            guard_->Unlock();
            guard_->Release();
        }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        IDriverContextGuard* guard_;
    };

    // The bytes of TrackState::flags as the area reads them.
    struct track_flag {
        static constexpr int kFormatIncomplete = 0, kFormatRunning = 1, kReadable = 3, kWriteOpenable = 4,
                             kReadOpenable = 5, kWritable = 6;
    };

    // The media operation of a transfer kind, as TransferBlocks calls it.
    using BlockOperation = bool (*)(MediaObject*, std::uint32_t address, std::uint32_t blocks,
                                    std::uint32_t blockSize);

    DriverContext* context();
    MediaObject* mediaObject();
    // The table of mediaObject(), null when there is none.
    MediaOpTable* table();
    std::uint32_t maxTransferLength();
    void refreshTrackState();
    void rebind();
    void setCurrentOperation(std::uint32_t kind);
    bool transferBlocks(std::uint64_t start, const void* data, std::uint64_t count, BlockOperation operation,
                        std::uint32_t kind, std::int32_t failureCode);
    void extendRecordedEnd(std::uint64_t start, std::uint64_t count);
    bool setExclusiveAccess(bool on);
    // The drive's sense of its last command as the message's parameters; withSense false
    // reports zeros, for a failure that sent no command.
    void reportFailure(std::int32_t code, std::int32_t context1, bool withSense = true);
    void reportFailure(std::int32_t code, std::int32_t context1, const SenseInfo& sense);
    static void reportCloseProgress(void* statusDevice, double value);
    static void reportFormatProgress(void* statusDevice, double value);

    IStatusDevice* statusDevice_;
    ICDInfo* discInfo_;
    std::int32_t trackNumber_;
    std::int32_t sessionNumber_;
    TrackState trackState_{};
    std::uint32_t accessFlags_ = 0;
    bool openedForReading_ = false;
    std::uint32_t openMode_ = 0;
    std::int32_t discType_;
    std::uint32_t currentOperation_ = 0;
    RACaps caps_{};
    IDriverContextGuard* guard_;
    std::int32_t writeSpeed_ = 2147483647;
    std::int32_t readSpeed_ = 2147483647;
    std::uint64_t writtenEnd_ = 0;
    std::uint64_t blocksPerTransfer_ = 0;
};

} // namespace orbx
