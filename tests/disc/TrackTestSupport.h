/*
 * makeTrack builds one of the library's raw tracks over a disc and a track structure, and the
 * classes here are the collaborators such a track can be given. Rows answers layout questions from
 * a plain vector, and TrackDisc hands out the drive and the manager. TalkingDrive gives out its
 * Recorder when it is asked for the status device interface, so messages sent there end up in a
 * list the test can read. GetDrive, GetManager and that query each pass a reference the caller
 * must release. TrackDisc itself borrows its drive and manager, so both must outlive it.
 */
#pragma once
// What the track tests share: a structure of plain track rows, a disc that hands out a drive
// and the library's manager and counts its layout rebuilds, and a status device that keeps
// the messages with their integer parameters.
#include "DiscTestSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "disc/CRawTrack_Impl.h"
#include "orbx/ISessionTrackStructure.h"
#include "orbx/IReadStream.h"
#include "tests/support/CDRStub.h"
#include "tests/support/CDWriterStub.h"

#include <initializer_list>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace tracktest {

// An aggregate, so {0, 300} is enough for a mode 1 track with control 4 in session 1 and no gaps.
// Positional values meet the postgap before the pregap: {0, 300, 1, 4, 1, 150} sets a postgap of
// 150.
struct Row {
    std::int64_t start;
    std::int64_t length;
    std::int32_t type = 1;     // 1 mode 1, 2 mode 2, 3 audio
    std::int32_t control = 4;
    std::int32_t session = 1;
    std::int64_t postgap = 0;
    std::int64_t pregap = 0;
};

// Track indexes count from 0 and are not checked, so a getter that reads a row needs an index
// below GetTrackCount.
class Rows final : public orbx::CInterface_Impl<orbx::ISessionTrackStructure, orbx::iid::SessionTrackStructure> {
public:
    Rows(std::initializer_list<Row> rows, std::int32_t discType = 1) : rows_(rows), discType_(discType) {}
    void* CreateCopy(std::int32_t) override { return nullptr; }
    std::int32_t GetDiscType() override { return discType_; }
    std::int32_t GetTrackCount() override { return std::int32_t(rows_.size()); }
    std::int64_t GetTrackPregap(std::int32_t t) override { return rows_[t].pregap; }
    std::int64_t GetTrackStart(std::int32_t t) override { return rows_[t].start; }
    std::int64_t GetTrackLength(std::int32_t t) override { return rows_[t].length; }
    std::int64_t GetTrackPostgap(std::int32_t t) override { return rows_[t].postgap; }
    // The end is exclusive and takes in the postgap but not the pregap: start 1000, length 300 and
    // postgap 150 give 1450.
    std::int64_t GetTrackEnd(std::int32_t t) override { return rows_[t].start + rows_[t].length + rows_[t].postgap; }
    std::int32_t GetTrackType(std::int32_t t) override { return rows_[t].type; }
    std::int32_t GetTrackControl(std::int32_t t) override { return rows_[t].control; }
    std::int32_t GetTrackNumber(std::int32_t t) override { return t + 1; }
    std::int32_t GetTrackSession(std::int32_t t) override { return rows_[t].session; }
    std::int32_t GetTrackIndexInSession(std::int32_t) override { return 0; }
    std::int64_t GetTrackGapConstant(std::int32_t) override { return 0; }
    orbx::IEnum* EnumListA(std::int32_t) override { return nullptr; }
    bool HasListA(std::int32_t) override { return false; }
    // Fixed at one session holding all the rows, whatever their session field says; a row with
    // session 2 changes just the answer of GetTrackSession.
    std::int32_t GetSessionCount() override { return 1; }
    std::int32_t GetSessionTrackCount(std::int32_t) override { return GetTrackCount(); }
    // With a single session the index inside it is already the index on the disc.
    std::int32_t GetDiscTrackIndex(std::int32_t, std::int32_t i) override { return i; }
    std::int64_t GetSessionLength(std::int32_t) override { return 0; }
    std::int64_t GetSessionStart(std::int32_t) override { return 0; }
    std::int64_t GetSessionLeadIn(std::int32_t) override { return 0; }
    std::int64_t GetSessionLeadOut(std::int32_t) override { return 0; }
    std::int32_t GetNumberForIndex(std::int32_t index) override { return index + 1; }
    orbx::IEnum* EnumReadModes(std::int32_t) override { return nullptr; }
    bool HasReadMode(std::int32_t) override { return false; }
    bool IsFinalized() override { return true; }
    bool IsEmpty() override { return rows_.empty(); }
    std::int32_t GetModelValue() override { return 0; }
    std::int64_t GetCapacity() override { return 0; }
    std::int64_t GetTotalSize() override { return 0; }

    // Public so that a test can edit a row; the getters read it on each call, and the next answer
    // shows the change.
    std::vector<Row> rows_;

private:
    std::int32_t discType_;
};

struct Message {
    std::int32_t context1, context2, id;
    std::map<std::string, std::int32_t> values;
};

class Recorder final : public orbx::CInterface_Impl<orbx::IStatusDevice, orbx::iid::StatusDevice> {
public:
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t c1, std::int32_t c2, std::int32_t id, orbx::IProperties* props) override
    {
        // The qualified name is needed, because inside this class plain Message means the member
        // function.
        tracktest::Message m{c1, c2, id, {}};
        // Parameters under other names are dropped, so a test that needs another one has to add it
        // to this list.
        for (const char* name : {"BYTES", "LBA", "TRACK", "MINUTES", "SECONDS", "FRAMES", "LENGTH"}) {
            std::int32_t v = 0;
            // A parameter that is missing leaves no entry, which keeps it apart from one sent as
            // 0; null props leave the map empty.
            if (props && props->GetIntA(name, &v))
                m.values[name] = v;
        }
        messages.push_back(m);
    }
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    orbx::IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    // The pointers lead into messages and hold only until that vector next grows or is cleared, so
    // fetch them after the calls under test are done.
    std::vector<const tracktest::Message*> withId(std::int32_t id) const
    {
        std::vector<const tracktest::Message*> found;
        for (const auto& m : messages)
            if (m.id == id)
                found.push_back(&m);
        return found;
    }
    std::vector<tracktest::Message> messages;
};

// A drive that answers its status device and nothing else.
class TalkingDrive final : public orbxtest::CDWriterStub {
public:
    TalkingDrive() : CDWriterStub(WriterCaps{}) {}
    bool QueryInterface(std::int32_t n, void** out) override
    {
        if (n == orbx::iid::StatusDevice) {
            // The reference is the caller's to release, but the recorder is a member and goes away
            // with the drive, so no pointer to it may be used after that.
            recorder.AddRef();
            *out = &recorder;
            return true;
        }
        return CDWriterStub::QueryInterface(n, out);
    }
    Recorder recorder;
};

// A disc over any drive face: the library's manager, blocking factor 1, and its layout
// rebuilds counted (and failed on request).
class TrackDisc final : public orbxtest::CDRStub {
public:
    // manager null: the library's.
    explicit TrackDisc(orbx::ICDReader_Internal* drive, orbx::IManager* manager = nullptr)
        : drive_(drive), manager_(manager) {}
    orbx::ICDReader_Internal* GetDrive() override
    {
        // A disc made without a drive answers null here.
        if (drive_)
            drive_->AddRef();
        return drive_;
    }
    orbx::IManager* GetManager() override
    {
        // detach gives up the smart pointer's own reference to the caller, which matches the
        // AddRef of the other branch: both ways the caller owns one.
        if (!manager_)
            return disctest::manager().detach();
        manager_->AddRef();
        return manager_;
    }
    std::int32_t GetBlockingFactor() override { return blockingFactor; }
    std::uint32_t GetMaxTransferLength() override { return 65536; }
    void RebuildLayout() override
    {
        // Counted before the throw, so a failed rebuild counts too: one good call and one failing
        // call leave 2.
        ++rebuilds;
        if (failRebuild)
            throw std::bad_alloc();
    }

    int rebuilds = 0;
    // The disc cannot be laid out again: every re-layout throws as when memory runs out.
    bool failRebuild = false;
    std::int32_t blockingFactor = 1;

private:
    orbx::ICDReader_Internal* drive_;
    orbx::IManager* manager_;
};

// A stream whose source cannot be read: it has bytes, and says it cannot deliver them.
class UnreadableStream final : public orbx::CInterface_Impl<orbx::IReadStream, orbx::iid::ReadStream> {
public:
    std::uint32_t Read(void*, std::uint32_t) override { return 0; }
    std::uint32_t ReadSome(void*, std::uint32_t) override { return 0; }
    // Not at the end although reads give 0 bytes, so a caller can tell the failure from a stream
    // that has run out.
    bool IsEOF() override { return false; }
    bool HasFailed() override { return true; }
    std::uint64_t GetPosition() override { return 0; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void*, std::uint32_t) override { return false; }
    bool Skip(std::uint32_t) override { return false; }
    // A size above zero keeps the stream from passing for an empty one.
    std::uint64_t GetSize() override { return 4096; }
    bool Rewind() override { return false; }
    bool IsReadable() override { return false; }
};

inline orbx::CRawTrack_Impl* makeTrack(orbx::ICDR* disc, orbx::ISessionTrackStructure* rows, std::int32_t index,
                                       bool forWriting)
{
    // GetManager returns an owned reference; adopt takes it over without adding another and
    // releases it when this function returns.
    orbx::Ref<orbx::IManager> manager = orbx::Ref<orbx::IManager>::adopt(disc->GetManager());
    return orbx::CRawTrack_Impl::Create(manager.get(), disc, nullptr, rows, index, forWriting);
}

} // namespace tracktest
