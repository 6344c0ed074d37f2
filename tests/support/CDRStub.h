/*
 * Gives a test a complete disc object whose methods return fixed values and whose one piece of
 * state is a reference count. The count starts at 1 for the creator, a successful QueryInterface
 * adds one, and the Release that brings it to zero goes through DeletingDestructor, which frees
 * the object. A test class overrides the answers it cares about and inherits this lifetime code
 * unchanged. An object that is released down to zero must therefore have come from new.
 */
#pragma once
// A disc object for tests that need an orbx::ICDR: every slot answers nothing (0, false or
// null) and changes nothing. A test derives from it and overrides the few slots it needs;
// the reference count and QueryInterface (0, 8 and 9) are the stub's own.
#include "orbx/ICDR.h"

namespace orbxtest {

class CDRStub : public orbx::ICDR {
public:
    std::int32_t AddRef() override { return ++count_; }
    std::int32_t Release() override
    {
        if (--count_ > 0)
            return count_;
        // After this call the object no longer exists, so the return below gives a literal 0 and
        // does not read count_. With a count of 2, the first Release returns 1 above and the
        // second arrives here.
        DeletingDestructor(1);
        return 0;
    }
    // The out pointer is written on both paths, so it must not be null; a refused number leaves
    // null there and the count as it was. An accepted one, say 8 at a count of 1, raises the count
    // to 2, and the caller owes a Release for it.
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 || n == 8 || n == 9 ? static_cast<orbx::ICDR*>(this) : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    orbx::ICDReader_Internal* GetDrive() override { return nullptr; }
    bool Attach() override { return false; }
    // Succeeds although IsAttached says false, so code that checks the result of a detach carries
    // on.
    bool Detach() override { return true; }
    bool IsAttached() override { return false; }
    bool IsPseudoAttached() override { return false; }
    bool IsMultisession() override { return false; }
    bool IsFinalized() override { return false; }
    bool HasDiscChanged() override { return false; }
    std::int32_t GetSessionCount() override { return 0; }
    orbx::ISession* GetSession(std::int32_t) override { return nullptr; }
    orbx::ISession* GetSessionByNumber(std::int32_t) override { return nullptr; }
    orbx::ITrack* GetTrackByNumber(std::int32_t) override { return nullptr; }
    std::int32_t GetTrackCount() override { return 0; }
    std::int32_t GetSessionFormat() override { return 0; }
    orbx::IInterface* GetDiscInfo(std::int32_t, std::int32_t) override { return nullptr; }
    orbx::IReadStream* CreateDiscByteStream(std::int32_t) override { return nullptr; }
    orbx::IBlockReadStream* CreateSessionsBlockStream(std::int32_t) override { return nullptr; }
    std::int64_t GetFirstSessionDataStart() override { return 0; }
    orbx::IBlockReadStream* CreateDiscReadStream(std::int32_t) override { return nullptr; }
    std::int64_t GetLastSessionEnd() override { return 0; }
    bool IsSameDiscAs(orbx::ICDR*) override { return false; }
    orbx::ITrack* GetTrack(std::int32_t) override { return nullptr; }
    orbx::IString* GetLocator(std::int32_t) override { return nullptr; }
    orbx::IString* GetDiscId() override { return nullptr; }
    bool MatchesDiscId(orbx::IString*) override { return false; }
    std::int32_t GetBlockingFactor() override { return 0; }
    std::int32_t GetLayerCount() override { return 0; }
    std::int64_t GetLayerSize(std::int32_t) override { return 0; }
    std::int32_t GetFilesystemState() override { return 0; }
    orbx::IEnum* EnumQuickFilesystemInfos() override { return nullptr; }
    std::uint32_t GetMaxTransferLength() override { return 0; }
    std::int32_t GetMaxSessionCount() override { return 0; }
    std::int32_t GetMaxTrackCount() override { return 0; }
    // Answers -1 and not 0, as GetFirstWritableSession does; a test whose code branches on the
    // type has to override it.
    std::int32_t GetDiscType() override { return -1; }
    orbx::IString* GetFilesystemURL() override { return nullptr; }
    orbx::IString* CreateXMLReport(std::uint32_t) override { return nullptr; }
    std::int64_t GetCapacity() override { return 0; }
    std::int64_t GetCapacityBytes() override { return 0; }
    bool CanBeWritten() override { return false; }
    std::int32_t GetLayoutValue() override { return 0; }
    bool IsArchivalMedia() override { return false; }
    orbx::ICDR* Clone() override { return nullptr; }
    bool IsBlank() override { return false; }
    std::int64_t GetFreeBlocks() override { return 0; }
    std::int64_t GetFreeBytes() override { return 0; }
    std::int64_t GetWritableBlocks() override { return 0; }
    bool Erase() override { return false; }
    bool SetFinalized(bool) override { return false; }
    bool SetMultisession(bool) override { return false; }
    std::int32_t GetFirstWritableSession() override { return -1; }
    orbx::ISession* CreateSession() override { return nullptr; }
    bool RemoveSession(orbx::ISession*) override { return false; }
    bool IsErasable() override { return false; }
    std::int64_t GetDiscInfoValue() override { return 0; }
    orbx::IEnum* EnumWriteSpeeds() override { return nullptr; }
    bool IsHeuristicallyBlank() override { return false; }
    bool WasErased() override { return false; }
    void SetHeuristicBlankMode(std::int32_t) override {}
    std::int32_t GetHeuristicBlankMode() override { return 0; }
    // Only bit 0 matters: flags of 1 or 3 delete the object, while 0 or 2 do nothing, not even run
    // the destructor.
    void DeletingDestructor(std::uint32_t flags) override
    {
        if (flags & 1)
            delete this;
    }
    orbx::IBlockReadStream* CreateReadStream(std::int32_t, std::int32_t, std::int32_t) override { return nullptr; }
    bool Refresh(orbx::ICDInfo*, bool) override { return false; }
    std::int32_t GetDiscStatus() override { return 0; }
    std::int32_t GetFirstTrackOffset() override { return 150; }
    std::int32_t GetReservedValue() override { return 0; }
    const std::uint8_t* GetPmaEntry(std::int32_t) override { return nullptr; }
    orbx::IManager* GetManager() override { return nullptr; }
    void RebuildLayout() override {}
    void PrepareSessions(std::int32_t) override {}
    bool IsSameDisc(orbx::ICDInfo*) override { return false; }

protected:
    CDRStub() = default;
    // Protected, so that outside code cannot delete a CDRStub pointer and has to use Release;
    // virtual, so that the delete in DeletingDestructor also destroys the members of the derived
    // test class.
    virtual ~CDRStub() = default;

private:
    std::int32_t count_ = 1;
};

} // namespace orbxtest
