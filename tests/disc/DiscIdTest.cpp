// The disc identity text: how a record is written (unsigned hex, the type name as given),
// which texts parse, and which discs a text names; the record built from a disc's tracks,
// type object, end and state.
#include "tests/support/DiscFakes.h"
#include "tests/support/SessionStubs.h"

#include "disc/DiscId.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using orbx::DiscId;

// Each track is its start and whether it holds data. text stays empty here, because it is Write
// that fills it.
DiscId record(const char* type, std::vector<DiscId::Track> tracks, std::int32_t end, bool finalized)
{
    DiscId id;
    id.typeName = type;
    id.tracks = std::move(tracks);
    id.end = end;
    id.finalized = finalized;
    return id;
}

// In the first row 2 is the track count, then each track gives its start and A or D, 15000 being
// 3a98. The end 24000 follows as 5dc0, and the last letter is F for finalized or W for not. A
// start of -150 is written as its 32-bit pattern, ffffff6a.
TEST(DiscId, WritesUnsignedLowerCaseHexWithoutLeadingZeros)
{
    struct {
        DiscId id;
        const char* text;
    } rows[] = {
        {record("CD-R", {{0, false}, {15000, true}}, 24000, true), "discid:CD-R.2.0.A.3a98.D.5dc0.F"},
        {record("CD-R", {{-150, true}}, 0x10, false), "discid:CD-R.1.ffffff6a.D.10.W"},
        {record("UNKNOWN", {}, 0, false), "discid:UNKNOWN.0.0.W"},
        {record("DVD+R DL", {{0, true}}, 0x7fffffff, true), "discid:DVD+R DL.1.0.D.7fffffff.F"},
    };
    // Not const, since Write also stores its result in the record.
    for (auto& r : rows) {
        EXPECT_EQ(r.id.Write(), r.text);
        EXPECT_EQ(r.id.text, r.text) << "the record keeps its text";
    }
}

TEST(DiscId, ParsesWhatItWritesAndRefusesEverythingElse)
{
    // The last track starts at 299000 while the end is 0x12345, or 74565. Parse thus takes the
    // numbers as they stand and does not ask that the end lie behind the tracks.
    DiscId many = record("BD-R", {}, 0x12345, true);
    for (std::int32_t t = 0; t < 300; ++t)
        many.tracks.push_back({t * 1000, t % 3 != 0});
    DiscId back;
    ASSERT_TRUE(back.Parse(many.Write())) << "more tracks than a CD holds";
    EXPECT_EQ(back.tracks, many.tracks);
    EXPECT_EQ(back.end, 0x12345);
    EXPECT_TRUE(back.finalized);

    // The count rules how the tokens are read. With a count of 2 in "2.0.D.5dc0.W", the end 5dc0
    // is taken as the second track's start and W as its kind, which is neither A nor D, so the
    // text is refused. Tokens behind the state are ignored.
    struct {
        const char* text;
        bool parses;
    } rows[] = {
        {"DISCID:CD-R.1.0.a.5dc0.w", true},           // prefix and letters ignore case
        {"discid:CD-R.1.0.D.5dc0.W.extra.tokens", true},
        {"::discid:CD-R..1...0.D.5dc0.W", true},      // runs of separators count as one
        {"discid:CD-R.1.0x10.D.5dc0.W", true},         // numbers as %x reads them
        {"discid:CD-R.1.0.X.5dc0.W", false},
        {"discid:CD-R.1.0.D.5dc0.Q", false},
        {"discid:CD-R.1.zz.D.5dc0.W", false},
        {"discid:CD-R.1.0.D.5dc0", false},             // no state
        {"discid:CD-R.2.0.D.5dc0.W", false},           // a track short
        {"discid:CD-R.ffffffff.0.D.5dc0.W", false},    // a count no text of this size holds
        {"discid:CD-R.80000000", false},
        {"discid:CD-R", false},
        {"disc:CD-R.1.0.D.5dc0.W", false},
        {"discid", false},
        {"", false},
    };
    for (const auto& r : rows) {
        // A new record for each row, so a text that fails cannot lean on values left by one that
        // parsed.
        DiscId id;
        EXPECT_EQ(id.Parse(r.text), r.parses) << r.text;
    }
    DiscId parsed;
    // The way back for a negative start: ffffff6a has to become -150 again and not a large
    // positive number. The lower-case a and f are accepted as audio and finalized.
    ASSERT_TRUE(parsed.Parse("DISCID:CD-R.1.ffffff6a.a.5dc0.f"));
    EXPECT_EQ(parsed.typeName, "CD-R");
    ASSERT_EQ(parsed.tracks.size(), 1u);
    EXPECT_EQ(parsed.tracks[0].start, -150);
    EXPECT_FALSE(parsed.tracks[0].data);
    EXPECT_EQ(parsed.end, 0x5dc0);
    EXPECT_TRUE(parsed.finalized);
}

TEST(DiscId, ATextNamesTheDiscWhoseTracksTypeAndStateAgreeAndWhoseEndIsNear)
{
    // Only the end has a tolerance, 150 blocks either way with the limits included: 24150 is 5e56
    // and still matches, 24151 does not. A track start that is off by one, 3a99 for 3a98, already
    // names another disc. A text that does not parse matches nothing.
    const DiscId disc = record("CD-R", {{0, false}, {15000, true}}, 24000, true);
    struct {
        const char* text;
        bool matches;
    } rows[] = {
        {"discid:CD-R.2.0.A.3a98.D.5dc0.F", true},
        {"discid:CD-R.2.0.A.3a98.D.5e56.F", true},    // end + 150
        {"discid:CD-R.2.0.A.3a98.D.5d2a.F", true},    // end - 150
        {"discid:CD-R.2.0.A.3a98.D.5e57.F", false},   // end + 151
        {"discid:CD-R.2.0.A.3a98.D.5d29.F", false},   // end - 151
        {"discid:cd-r.2.0.A.3a98.D.5dc0.F", false},   // names compare exactly
        {"discid:CD-R.2.0.A.3a99.D.5dc0.F", false},   // another start
        {"discid:CD-R.2.0.A.3a98.A.5dc0.F", false},   // another kind
        {"discid:CD-R.2.0.A.3a98.D.5dc0.W", false},   // another state
        {"discid:CD-R.1.0.A.5dc0.F", false},
        {"not an identity", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(disc.Matches(r.text), r.matches) << r.text;
}

// A disc of stub tracks with a chosen type object, end and state.
class IdentifiedDisc final : public orbxtest::CDRStub {
public:
    // Adds a reference for the caller, as a real disc would; the last test counts on it to see
    // that Build returns every track.
    orbx::ITrack* GetTrack(std::int32_t i) override
    {
        if (i < 0 || i >= static_cast<std::int32_t>(tracks.size()))
            return nullptr;
        tracks[i]->AddRef();
        return tracks[i].get();
    }
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks.size()); }
    // Only the disc type is answered, and with a new object that the caller has to release. With
    // typed false it gives null, as for a disc whose type is unknown.
    orbx::IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        if (!typed || kind != 2 || n != orbx::iid::DiscType)
            return nullptr;
        return new orbxtest::DiscTypeFake({type, false, true});
    }
    std::int64_t GetLastSessionEnd() override { return end; }
    bool IsFinalized() override { return finalized; }

    void add(std::int64_t start, std::int32_t trackType)
    {
        tracks.push_back(std::make_unique<orbxtest::TrackStub>());
        tracks.back()->start = start;
        tracks.back()->type = trackType;
    }
    // The disc owns its tracks through these pointers, so the counts in the stubs only record who
    // holds what.
    std::vector<std::unique_ptr<orbxtest::TrackStub>> tracks;
    bool typed = true;
    // This value is the type that Build writes as CD-R.
    std::int32_t type = 1;
    std::int64_t end = 0;
    bool finalized = false;
};

TEST(DiscId, BuiltFromTheDiscsTracksTypeEndAndState)
{
    auto disc = orbx::Ref<IdentifiedDisc>::adopt(new IdentifiedDisc);
    // Track type 3 comes out as A and type 1 as D in the text below.
    disc->add(0, 3);
    disc->add(15000, 1);
    disc->end = 24000;
    disc->finalized = true;
    DiscId id;
    id.Build(disc.get());
    EXPECT_EQ(id.Write(), "discid:CD-R.2.0.A.3a98.D.5dc0.F");
    // 1 is the count a stub starts with, so anything higher would be a reference Build kept.
    for (const auto& t : disc->tracks)
        EXPECT_EQ(t->count, 1) << "every track given back";

    disc->typed = false;
    DiscId untyped;
    untyped.Build(disc.get());
    // rfind with position 0 can only match at the very start, which makes this a test of the
    // prefix.
    EXPECT_EQ(untyped.Write().rfind("discid:UNKNOWN.", 0), 0u) << untyped.text;
}

} // namespace
