/*
 * Turns short descriptions of discs into library objects and turns the resulting models back into
 * plain rows that gtest can compare and print. A description is first encoded as the bytes of
 * drive replies, then wrapped in an information object, and the factory loads a model from that,
 * so the tests go through the library's own parsing. A missing model is reported as a non-fatal
 * failure and still returned as a null reference, so callers that go on must check it. The
 * functions share no state.
 */
#include "ModelTestSupport.h"

#include "orbx/InterfaceNumbers.h"
#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "orbx/IConstInt32.h"
#include "orbx/IConstInt64.h"
#include "trackmodel/SessionTrackModelFactories.h"

#include "orbx/IEnum.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace orbx;

namespace modeltest {

RowStructure::RowStructure(std::initializer_list<Row> rows, bool closed, std::int32_t discType)
    : rows_(rows), closed_(closed), discType_(discType)
{
    // Records the index of the first row of every session: rows of sessions 0, 0, 1 give {0, 2}.
    // The rows must be sorted by session, because later rows of a known session change nothing. A
    // skipped number gets the index of the row that follows the gap.
    for (std::size_t t = 0; t < rows_.size(); ++t)
        if (std::size_t(rows_[t].session) >= first_.size())
            first_.resize(std::size_t(rows_[t].session) + 1, std::int32_t(t));
}

std::int32_t RowStructure::GetSessionTrackCount(std::int32_t s)
{
    std::int32_t n = 0;
    for (const Row& r : rows_)
        n += r.session == s;
    return n;
}

namespace {

// Stores the most significant byte first, as multi-byte fields of MMC replies are laid out.
void putU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

} // namespace

Ref<ICDInfo> makeInfo(const Disc& disc)
{
    CDInfoRecord r;
    // The empty parentheses zero the buffer, so fields not set below read as 0.
    r.discInformation = new std::uint8_t[kDiscInformationSize]();
    std::uint8_t* d = r.discInformation;
    // The length field does not count its own two bytes, so a 34-byte reply says 32.
    d[1] = 32;
    d[2] = std::uint8_t(disc.status);
    // The session count is split, with its low byte at 4 and its high byte at 9; 300 sessions
    // would be stored as 44 and 1.
    d[4] = std::uint8_t(disc.sessions);
    d[9] = std::uint8_t(disc.sessions >> 8);
    d[6] = std::uint8_t(disc.lastTrack);
    // Counts the replies and not lastTrack, so a test can describe a disc that names a last track
    // but has no track replies.
    r.trackCount = std::uint32_t(disc.replies.size());
    if (!disc.replies.empty()) {
        r.trackInformation = new std::uint8_t[disc.replies.size() * kTrackInformationSize]();
        for (std::size_t i = 0; i < disc.replies.size(); ++i) {
            const Reply& t = disc.replies[i];
            std::uint8_t* p = r.trackInformation + i * kTrackInformationSize;
            p[1] = 32;
            p[2] = std::uint8_t(t.number);
            // Bytes 32 and 33 hold the high bytes of the track and session numbers.
            p[32] = std::uint8_t(t.number >> 8);
            p[3] = std::uint8_t(t.session);
            p[33] = std::uint8_t(t.session >> 8);
            p[5] = std::uint8_t(t.control);
            // The data mode fills the low bits of byte 6, and 0x40 is the flag of a blank track.
            p[6] = std::uint8_t(t.dataMode | (t.blank ? 0x40 : 0));
            putU32(p + 8, t.start);
            putU32(p + 12, t.nextWritable);
            putU32(p + 24, t.size);
        }
    }
    r.capacity = disc.freeBlocks;
    // Both capacities are the free count unless formattedBlocks is given; a formatted DVD+RW can
    // thus have 0 free blocks and still a 64-bit capacity of 2295104.
    r.capacity64 = disc.formattedBlocks >= 0 ? std::uint64_t(disc.formattedBlocks) : disc.freeBlocks;
    r.lastAddress = disc.lastAddress;
    r.discTypeIndex = disc.discType;
    return Ref<ICDInfo>::adopt(new CCDInfo_Impl(r));
}

ModelRef load(const Disc& disc)
{
    Ref<ICDInfo> info = makeInfo(disc);
    ModelRef model = ModelRef::adopt(CreateDiscSessionTrackModel(info.get()));
    EXPECT_TRUE(model) << "no model of disc type " << disc.discType;
    return model;
}

ModelRef blank(std::int32_t discType)
{
    ModelRef model = ModelRef::adopt(CreateBlankDiscSessionTrackModel(discType));
    EXPECT_TRUE(model) << "no blank model of disc type " << discType;
    return model;
}

// Takes over the caller's reference to the list and releases it at the end, so the list must not
// be used afterwards. A null list gives an empty result.
std::vector<std::int64_t> values(IEnum* list, bool wide)
{
    std::vector<std::int64_t> out;
    if (!list)
        return out;
    while (list->HasMore()) {
        // The interface requested must match the cast below, so both depend on wide; the element
        // comes with a reference that is released once its value is read.
        IInterface* box = list->Next(wide ? iid::ConstInt64 : iid::ConstInt32);
        if (!box) {
            ADD_FAILURE() << "a list element does not answer its number";
            continue;
        }
        out.push_back(wide ? static_cast<IConstInt64*>(box)->GetValue() : static_cast<IConstInt32*>(box)->GetValue());
        box->Release();
    }
    list->Release();
    return out;
}

std::vector<TrackView> tracksOf(ISessionTrackModel* model)
{
    std::vector<TrackView> out;
    // The values are matched to the fields of TrackView by position, so a change in the order
    // there has to be repeated here.
    for (std::int32_t t = 0; t < model->GetTrackCount(); ++t)
        out.push_back({model->GetTrackStart(t), model->GetTrackPregap(t), model->GetTrackLength(t),
                       model->GetTrackPostgap(t), model->GetTrackSession(t), model->GetTrackNumber(t),
                       model->GetTrackType(t)});
    return out;
}

std::vector<SessionView> sessionsOf(ISessionTrackModel* model)
{
    std::vector<SessionView> out;
    for (std::int32_t s = 0; s < model->GetSessionCount(); ++s)
        out.push_back({model->GetSessionLeadIn(s), model->GetSessionLeadOut(s), model->GetDiscTrackIndex(s, 0),
                       model->GetSessionTrackCount(s)});
    return out;
}

// Declared in the namespace of TrackView because gtest finds the operator through the type of its
// argument; elsewhere it would print raw bytes.
std::ostream& operator<<(std::ostream& os, const TrackView& t)
{
    return os << "{start " << t.start << ", pregap " << t.pregap << ", length " << t.length << ", postgap "
              << t.postgap << ", session " << t.session << ", number " << t.number << ", mode " << t.mode << "}";
}

std::ostream& operator<<(std::ostream& os, const SessionView& s)
{
    return os << "{leadIn " << s.leadIn << ", leadOut " << s.leadOut << ", first " << s.firstTrack << ", tracks "
              << s.trackCount << "}";
}

} // namespace modeltest
