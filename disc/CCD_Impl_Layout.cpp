// The disc object as the layout of what is to be written next: sessions appended behind the
// recorded ones and removed again, an erase played on the layout, and the flags that say how
// the disc is left. Every change names its operation in a debug message before anything is
// tested, so that a refusal is reported with it; a success ends with "No error".
#include "disc/CCD_Impl.h"

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "core/ErrorBoundary.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/ICDInfo.h"
#include "disc/CSession_Impl.h"
#include "disc/DiscOverwriteClass.h"
#include "orbx/IDataTrack.h"
#include "orbx/ISession.h"
#include "disc/SectorFormat.h"
#include "orbx/ISessionTrackModel.h"
#include "orbx/IReadStream.h"

#include <algorithm>

namespace orbx {

namespace {

constexpr std::int32_t kNoError = 0;
constexpr std::int32_t kReadOnly = -22;            // "CD is read-only"
constexpr std::int32_t kEmptySession = -29;        // "CanCDBeWritten: Recording sessions cannot be empty"
constexpr std::int32_t kNotRemovable = -8;         // "RemoveSession: Session %1d_SESSION% could not be removed ..."
constexpr std::int32_t kMultisessionNeeded = -7;   // "SetMultisession (%1d_ENABLE%): More than one session ..."
constexpr std::int32_t kCreateSessionTrace = 24;   // "CreateSession: Session %02d_SESSION%"
constexpr std::int32_t kRemoveSessionTrace = 25;   // "RemoveSession: Session %02d_SESSION%"
constexpr std::int32_t kSetFinalizedTrace = 22;    // "SetFinalized(%1d_ENABLE%)"
constexpr std::int32_t kSetMultisessionTrace = 20; // "SetMultisession (%1d_ENABLE%)"
constexpr std::int32_t kForcesFinalized = 21;      // "SetMultisession (%1d_ENABLE%):forces cd to be finalized"

// The two leading values of each operation's messages.
constexpr std::int32_t kCreateContext = 6, kRemoveContext = 7, kMultisessionContext = 8, kFinalizedContext = 9;
constexpr std::int32_t kTraceLevel = 3, kDecisionLevel = 2, kRefusalLevel = 1, kDoneLevel = 0;

void report(IStatusDevice* device, std::int32_t context, std::int32_t level, std::int32_t id)
{
    reportMessage(device, context, level, id, {});
}

void report(IStatusDevice* device, std::int32_t context, std::int32_t level, std::int32_t id, const char* name,
            std::int32_t value)
{
    reportMessage(device, context, level, id, {{name, PropertyType::Int, static_cast<std::uint32_t>(value)}});
}

} // namespace

ISession* CCD_Impl::CreateSession()
{
    Hold hold(*this);
    return guarded<ISession*>(nullptr, [&]() -> ISession* {
        if (!requirePseudoAttached())
            return nullptr;
        report(statusDevice_, kCreateContext, kTraceLevel, kCreateSessionTrace, "SESSION",
               static_cast<std::int32_t>(sessions_.size()) + 1);
        if (!appendable_) {
            report(statusDevice_, kCreateContext, kRefusalLevel, kReadOnly);
            return nullptr;
        }
        // A medium without room for another session takes none; the model has said so.
        const std::int32_t index = model_->AppendSession();
        if (index < 0) {
            // A model that takes no session behind an empty one refuses for that reason, not
            // because the disc cannot be written.
            const std::int32_t last = model_->GetSessionCount() - 1;
            const bool behindEmpty = last >= 0 && model_->GetSessionTrackCount(last) == 0;
            report(statusDevice_, kCreateContext, kRefusalLevel, behindEmpty ? kEmptySession : kReadOnly);
            return nullptr;
        }
        auto* session = new CSession_Impl(this, model_, index, structureHolder_, false);
        try {
            sessions_.push_back(session);
        } catch (...) {
            session->Disown();
            session->Release();
            throw;
        }
        // The new session is the one being prepared when none is, as the next re-layout makes it.
        if (model_->GetCurrentSession() == -1)
            model_->SetCurrentSession(index);
        session->AddRef();
        report(statusDevice_, kCreateContext, kDoneLevel, kNoError);
        return session;
    });
}

bool CCD_Impl::RemoveSession(ISession* session)
{
    Hold hold(*this);
    return guarded(false, [&] {
        if (!requirePseudoAttached())
            return false;
        const std::int32_t number = session ? session->GetNumber() : 0;
        report(statusDevice_, kRemoveContext, kTraceLevel, kRemoveSessionTrace, "SESSION", number);
        if (!appendable_) {
            report(statusDevice_, kRemoveContext, kRefusalLevel, kReadOnly);
            return false;
        }
        const auto at = std::find_if(sessions_.begin(), sessions_.end(),
                                     [&](CSession_Impl* s) { return static_cast<ISession*>(s) == session; });
        const std::int32_t firstWritable = model_->GetCurrentSession();
        if (at == sessions_.end() || firstWritable == -1 || at - sessions_.begin() < firstWritable) {
            report(statusDevice_, kRemoveContext, kRefusalLevel, kNotRemovable, "SESSION", number);
            return false;
        }
        CSession_Impl* removed = *at;
        sessions_.erase(at);
        removed->Disown();
        removed->Release();  // the vector's reference
        removed->Release();  // the caller's, which the removal consumes
        RebuildLayout();
        report(statusDevice_, kRemoveContext, kDoneLevel, kNoError);
        return true;
    });
}

bool CCD_Impl::Erase()
{
    Hold hold(*this);
    return guarded(false, [&] {
        if (!requirePseudoAttached())
            return false;
        erased_ = appendable_ = true;
        releaseQuickFilesystemInfos();
        while (!sessions_.empty()) {
            CSession_Impl* last = sessions_.back();
            sessions_.pop_back();
            last->Disown();
            last->Release();
        }
        finalized_ = false;
        RebuildLayout();
        if (ORBX_HasDiscTypeTracksAfterErase(GetDiscType())) {
            // Such a medium reads as one finalized data track over its whole capacity.
            auto session = Ref<ISession>::adopt(CreateSession());
            if (!session)
                return false;
            auto track = Ref<IDataTrack>::adopt(
                static_cast<IDataTrack*>(session->CreateTrack(track_type::Mode1, iid::DataTrack)));
            if (!track)
                return false;
            const std::uint64_t bytes =
                static_cast<std::uint64_t>(track->GetBlockSize()) * static_cast<std::uint64_t>(model_->GetCapacity());
            auto zeros = Ref<IReadStream>::adopt(manager_->CreateNullStream(bytes, statusDevice_));
            if (!zeros || !track->AttachData(zeros.get()))
                return false;
            track.reset();
            session.reset();
            SetFinalized(true);
            appendable_ = false;
        }
        quickFilesystemInfosStale_ = true;
        return true;
    });
}

bool CCD_Impl::SetFinalized(bool finalized)
{
    Hold hold(*this);
    return guarded(false, [&] {
        if (!requirePseudoAttached())
            return false;
        report(statusDevice_, kFinalizedContext, kTraceLevel, kSetFinalizedTrace, "ENABLE", finalized ? 1 : 0);
        if (!appendable_) {
            report(statusDevice_, kFinalizedContext, kRefusalLevel, kReadOnly);
            return false;
        }
        finalized_ = finalized;
        RebuildLayout();
        report(statusDevice_, kFinalizedContext, kDoneLevel, kNoError);
        return true;
    });
}

bool CCD_Impl::SetMultisession(bool multisession)
{
    Hold hold(*this);
    return guarded(false, [&] {
        if (!requirePseudoAttached())
            return false;
        report(statusDevice_, kMultisessionContext, kTraceLevel, kSetMultisessionTrace, "ENABLE", multisession ? 1 : 0);
        if (!appendable_) {
            report(statusDevice_, kMultisessionContext, kRefusalLevel, kReadOnly);
            return false;
        }
        if (sessions_.size() >= 2 && !multisession) {
            report(statusDevice_, kMultisessionContext, kRefusalLevel, kMultisessionNeeded, "ENABLE", 0);
            return false;
        }
        multisession_ = multisession;
        if (!multisession) {
            report(statusDevice_, kMultisessionContext, kDecisionLevel, kForcesFinalized, "ENABLE", 0);
            SetFinalized(true);
        }
        report(statusDevice_, kMultisessionContext, kDoneLevel, kNoError);
        return true;
    });
}

std::int32_t CCD_Impl::GetFirstWritableSession()
{
    Hold hold(*this);
    if (!requirePseudoAttached())
        return 0;
    return model_->GetCurrentSession();
}

std::int64_t CCD_Impl::GetFreeBlocks()
{
    Hold hold(*this);
    if (!requireAttached())
        return 0;
    return model_->GetRemainingCapacity();
}

// 2048-byte blocks whatever the medium's own block size: the value counts user data.
std::int64_t CCD_Impl::GetFreeBytes() { return GetFreeBlocks() * 2048; }

bool CCD_Impl::CanBeWritten()
{
    switch (GetDiscOverwriteClass(this)) {
    case OverwriteClass::InPlace:
        return true;
    case OverwriteClass::Sequential:
        return !IsFinalized();
    default:
        return false;
    }
}

} // namespace orbx
