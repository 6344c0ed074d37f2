// The serializer registries: format lists ordered by id without regard to case, the choice
// of a serializer by strictly greater score, registration, and nothing reported of their own.
#include "FormatTestSupport.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "orbx/IEnum.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "format/CFileFormat_Impl.h"
#include "format/CMultiStreamSerializer_Impl.h"
#include "format/CMultiURLSerializer_Impl.h"
#include "orbx/FormatExports.h"
#include "orbx/IBLOBProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbx;
using formattest::str;
using formattest::take;

namespace {

// A URL serializer of one format that counts what it is asked.
class FakeSerializer final : public IURLSerializer {
public:
    FakeSerializer(const char* id, const char* name, double score, const char* extensions = ".x\0")
        : score(score), id_(id), name_(name), extensions_(extensions) {}

    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == iid::Main || n == iid::Serializer || n == iid::URLSerializer) ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }

    IEnum* GetSaveFormats(IInterface*) override { ++asked; return formats(); }
    IEnum* GetLoadFormats(std::int32_t) override { ++asked; return formats(); }
    IFileFormat* FindFormat(IString*) override { ++asked; return format(); }
    double CanLoad(IString*, IString*) override { ++asked; return score; }
    double CanSave(IInterface*, IString*, IString*) override { ++asked; return score; }
    IInterface* Load(IString*, std::int32_t n, IString*, IStatusDevice*) override
    {
        ++loads;
        void* out = nullptr;
        if (loadResult)
            loadResult->QueryInterface(n, &out);
        return static_cast<IInterface*>(out);
    }
    bool Save(IInterface*, IString*, IString*, IStatusDevice*) override { ++saves; return true; }

    std::int32_t refs = 1;
    int asked = 0;
    int loads = 0;
    int saves = 0;
    double score;
    IInterface* loadResult = nullptr;

private:
    IFileFormat* format() { return new CFileFormat_Impl(name_, id_, extensions_); }
    IEnum* formats()
    {
        std::vector<IFileFormat*> one{format()};
        return new CEnumInterfaceCollHolder<std::vector<IFileFormat*>>(std::move(one));
    }

    const char* id_;
    const char* name_;
    const char* extensions_;
};

// A status device that counts messages.
class CountingStatusDevice final : public IStatusDevice {
public:
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t, IProperties*) override { ++messages; }
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    IProperties* CreateProperties() override { return nullptr; }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    int messages = 0;
};

struct FormatSeen {
    std::string id;
    std::string name;
};

std::vector<FormatSeen> walk(IEnum* e)
{
    std::vector<FormatSeen> seen;
    Ref<IEnum> formats = Ref<IEnum>::adopt(e);
    while (formats && formats->HasMore()) {
        Ref<IFileFormat> f = Ref<IFileFormat>::adopt(static_cast<IFileFormat*>(formats->Next(iid::FileFormat)));
        if (f)
            seen.push_back({take(f->GetId()), take(f->GetName())});
    }
    return seen;
}

class UrlRegistry : public ::testing::Test {
protected:
    ~UrlRegistry() override { registry->Release(); }
    CMultiURLSerializer_Impl* registry = new CMultiURLSerializer_Impl;
};

TEST_F(UrlRegistry, FormatListsAreOrderedByIdAndAnIdOnlyDifferingInCaseAddsNothing)
{
    FakeSerializer orbxImage("fileformat.discimage.orbx", "Disc-Image", 0);
    FakeSerializer cuebin("fileformat.discimage.cuebin", "CUE/BIN", 0);
    FakeSerializer iso("fileformat.discimage.iso", "ISO", 0);
    FakeSerializer project("fileformat.project.orbx", "Project", 0);
    FakeSerializer hostIso("FILEFORMAT.DISCIMAGE.ISO", "Host ISO", 0);
    for (FakeSerializer* s : {&orbxImage, &cuebin, &iso, &project, &hostIso})
        registry->AddSerializer(s);

    for (IEnum* list : {registry->GetLoadFormats(0), registry->GetSaveFormats(nullptr)}) {
        std::vector<FormatSeen> seen = walk(list);
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[0].id, "fileformat.discimage.cuebin");
        EXPECT_EQ(seen[1].id, "fileformat.discimage.iso");
        EXPECT_EQ(seen[1].name, "ISO");  // the earlier serializer's format stays
        EXPECT_EQ(seen[2].id, "fileformat.discimage.orbx");
        EXPECT_EQ(seen[3].id, "fileformat.project.orbx");
    }
}

TEST_F(UrlRegistry, FormatListOwnsItsFormatsAndIsNewOnEveryCall)
{
    Ref<IEnum> none = Ref<IEnum>::adopt(registry->GetLoadFormats(0));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetCount(), 0);
    FakeSerializer iso("fileformat.discimage.iso", "ISO", 0);
    registry->AddSerializer(&iso);
    Ref<IEnum> first = Ref<IEnum>::adopt(registry->GetLoadFormats(0));
    Ref<IEnum> second = Ref<IEnum>::adopt(registry->GetLoadFormats(0));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    registry->RemoveSerializer(&iso);
    EXPECT_EQ(first->GetCount(), 1);
    EXPECT_EQ(walk(first.detach())[0].id, "fileformat.discimage.iso");
}

TEST_F(UrlRegistry, StrictlyGreaterScoreWinsSoTiesKeepTheEarlierAndZeroOrLessNeverLoads)
{
    Ref<IBLOBProperties> loaded = Ref<IBLOBProperties>::adopt(ORBX_CreateBLOBProperties());
    struct Case {
        const char* what;
        std::vector<double> scores;
        int chosen;  // index, -1 for none
        double best;
    };
    const Case cases[] = {
        {"equal positive scores: the first registered", {0.5, 0.5}, 0, 0.5},
        {"a higher score later wins", {0.1, 1.0, 1.0}, 1, 1.0},
        {"a lone negative score is never chosen", {-1.0}, -1, 0.0},
        {"a score of 0.0 is never chosen", {0.0, 0.0}, -1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* r = new CMultiURLSerializer_Impl;
        std::vector<FakeSerializer> fakes;
        fakes.reserve(c.scores.size());
        for (double score : c.scores) {
            fakes.emplace_back("fileformat.discimage.iso", "ISO", score);
            fakes.back().loadResult = loaded.get();
        }
        for (FakeSerializer& f : fakes)
            r->AddSerializer(&f);
        Ref<IString> url = str("file:///Z:/a.iso");
        EXPECT_EQ(r->CanLoad(url.get(), nullptr), c.best);
        Ref<IInterface> object = Ref<IInterface>::adopt(r->Load(url.get(), iid::BLOBProperties, nullptr, nullptr));
        EXPECT_EQ(object.get() != nullptr, c.chosen >= 0);
        Ref<IInterface> dummy = Ref<IInterface>(loaded.get());
        EXPECT_EQ(r->Save(dummy.get(), url.get(), url.get(), nullptr), c.chosen >= 0);
        for (std::size_t i = 0; i < fakes.size(); ++i) {
            EXPECT_EQ(fakes[i].loads, static_cast<int>(i) == c.chosen ? 1 : 0) << i;
            EXPECT_EQ(fakes[i].saves, static_cast<int>(i) == c.chosen ? 1 : 0) << i;
        }
        r->Release();
        for (FakeSerializer& f : fakes)
            EXPECT_EQ(f.refs, 1);
    }
}

TEST_F(UrlRegistry, AddingTwiceLeavesOneEntryAndRemovingAnUnknownOneChangesNothing)
{
    FakeSerializer a("fileformat.discimage.iso", "ISO", 1.0);
    FakeSerializer stranger("fileformat.discimage.cuebin", "CUE/BIN", 1.0);
    registry->AddSerializer(&a);
    registry->AddSerializer(&a);
    EXPECT_EQ(a.refs, 2);
    registry->RemoveSerializer(&stranger);
    EXPECT_EQ(stranger.refs, 1);
    Ref<IString> url = str("file:///Z:/a.iso");
    EXPECT_EQ(registry->CanLoad(url.get(), nullptr), 1.0);
    EXPECT_EQ(a.asked, 1);
    registry->RemoveSerializer(&a);
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(registry->CanLoad(url.get(), nullptr), 0.0);
    EXPECT_EQ(a.asked, 1);
}

TEST_F(UrlRegistry, ANullObjectIsNeitherScoredNorSaved)
{
    FakeSerializer a("fileformat.discimage.iso", "ISO", 1.0);
    registry->AddSerializer(&a);
    Ref<IString> url = str("file:///Z:/a.iso");
    Ref<IString> id = str("fileformat.discimage.iso");
    EXPECT_EQ(registry->CanSave(nullptr, url.get(), id.get()), 0.0);
    EXPECT_FALSE(registry->Save(nullptr, url.get(), id.get(), nullptr));
    EXPECT_EQ(a.asked, 0);
    EXPECT_EQ(a.saves, 0);
}

TEST_F(UrlRegistry, AFailedLoadSendsNoMessageAndKeepsTheLastError)
{
    FakeSerializer refuses("fileformat.discimage.iso", "ISO", 1.0);  // Load answers null
    FakeSerializer cannot("fileformat.discimage.cuebin", "CUE/BIN", 0.0);
    CountingStatusDevice sd;
    Ref<IString> url = str("file:///Z:/missing.iso");
    for (FakeSerializer* s : {&refuses, &cannot}) {
        auto* r = new CMultiURLSerializer_Impl;
        r->AddSerializer(s);
        ORBX_SetLastError(-56, nullptr);
        EXPECT_EQ(r->Load(url.get(), 0, nullptr, &sd), nullptr);
        EXPECT_EQ(ORBX_GetLastError(), -56);
        r->Release();
    }
    EXPECT_EQ(sd.messages, 0);
}

TEST_F(UrlRegistry, FindFormatKeepsTheFirstAnswerOnlyWhileItListsNoExtension)
{
    FakeSerializer withExt("fileformat.a", "A", 0, ".a\0");
    FakeSerializer noExt("fileformat.b", "B", 0, "\0");
    FakeSerializer other("fileformat.c", "C", 0, ".c\0");
    struct Case {
        std::vector<FakeSerializer*> order;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "<null>"},
        {{&withExt}, "fileformat.a"},
        {{&withExt, &other}, "fileformat.c"},
        {{&noExt, &withExt}, "fileformat.b"},
        {{&withExt, &noExt, &other}, "fileformat.b"},
    };
    Ref<IString> id = str("fileformat.x");
    for (const Case& c : cases) {
        auto* r = new CMultiURLSerializer_Impl;
        for (FakeSerializer* s : c.order)
            r->AddSerializer(s);
        Ref<IFileFormat> f = Ref<IFileFormat>::adopt(r->FindFormat(id.get()));
        EXPECT_EQ(f ? take(f->GetId()) : std::string("<null>"), c.expected);
        r->Release();
    }
}

TEST(SerializerRegistries, QueryInterfaceAnswersTheRegistrysOwnNumbers)
{
    auto* url = new CMultiURLSerializer_Impl;
    auto* stream = new CMultiStreamSerializer_Impl;
    struct Case {
        IInterface* registry;
        std::int32_t number;
        bool answers;
    };
    const Case cases[] = {
        {url, 0, true},      {url, 71, true},     {url, 72, true},     {url, 110, true},
        {url, 108, false},   {url, 109, false},   {url, 70, false},    {stream, 0, true},
        {stream, 71, true},  {stream, 108, true}, {stream, 109, true}, {stream, 72, false},
        {stream, 110, false}, {stream, 19, false},
    };
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.registry->QueryInterface(c.number, &out), c.answers) << c.number;
        if (c.answers) {
            EXPECT_EQ(out, c.registry) << c.number;
            EXPECT_EQ(c.registry->Release(), 1);
        } else {
            EXPECT_EQ(out, nullptr) << c.number;
        }
    }
    EXPECT_EQ(url->Release(), 0);
    EXPECT_EQ(stream->Release(), 0);
}

// A stream serializer that scores and loads.
class FakeStreamSerializer final : public IStreamSerializer {
public:
    explicit FakeStreamSerializer(double score) : score(score) {}
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
    IEnum* GetSaveFormats(IInterface*) override { return nullptr; }
    IEnum* GetLoadFormats(std::int32_t) override { return nullptr; }
    IFileFormat* FindFormat(IString*) override { return nullptr; }
    double CanLoad(IReadStream*, IString*) override { return score; }
    double CanSave(IInterface* o, IWriteStream*) override { lastObject = o; return score; }
    IInterface* Load(IReadStream*, std::int32_t, IString*, IStatusDevice*) override { ++loads; return nullptr; }
    bool Save(IInterface*, IWriteStream*, IString*) override { ++saves; return true; }
    std::int32_t refs = 1;
    int loads = 0;
    int saves = 0;
    double score;
    IInterface* lastObject = reinterpret_cast<IInterface*>(1);
};

TEST(SerializerRegistries, TheStreamRegistryChoosesAlikeAndPassesANullObjectOn)
{
    FakeStreamSerializer low(0.5), high(0.9), tie(0.9);
    auto* r = new CMultiStreamSerializer_Impl;
    for (FakeStreamSerializer* s : {&low, &high, &tie})
        r->AddSerializer(s);
    EXPECT_EQ(r->CanLoad(nullptr, nullptr), 0.9);
    r->Load(nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(r->Save(nullptr, nullptr, nullptr));
    EXPECT_EQ(high.lastObject, nullptr);
    EXPECT_EQ(low.loads + high.loads + tie.loads, 1);
    EXPECT_EQ(high.loads, 1);
    EXPECT_EQ(high.saves, 1);
    EXPECT_EQ(r->Release(), 0);
    EXPECT_EQ(high.refs, 1);
}

} // namespace

namespace {

template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

TEST(SerializerRegistries, SlotsByIndex)
{
    FakeSerializer iso("fileformat.discimage.iso", "ISO", 0.75, ".iso\0.img\0");
    IMultiURLSerializer* r = new CMultiURLSerializer_Impl;
    const void* o = r;
    Ref<IString> url = str("file:///Z:/a.iso");
    callSlot<void>(o, 10, static_cast<IURLSerializer*>(&iso));  // AddSerializer
    EXPECT_EQ(iso.refs, 2);
    EXPECT_EQ(callSlot<double>(o, 6, url.get(), static_cast<IString*>(nullptr)), 0.75);  // CanLoad
    void* format = callSlot<void*>(o, 5, url.get());  // FindFormat
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(take(callSlot<IString*>(format, 3)), "ISO");  // IFileFormat::GetName
    EXPECT_EQ(take(callSlot<IString*>(format, 4)), "fileformat.discimage.iso");  // GetId
    void* extensions = callSlot<void*>(format, 5);  // GetExtensions
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(extensions, 3), 2);  // IEnum::GetCount
    callSlot<std::int32_t>(extensions, 1);
    callSlot<std::int32_t>(format, 1);
    void* loadFormats = callSlot<void*>(o, 4, std::int32_t(0));  // GetLoadFormats
    ASSERT_NE(loadFormats, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(loadFormats, 3), 1);
    callSlot<std::int32_t>(loadFormats, 1);
    callSlot<void>(o, 11, static_cast<IURLSerializer*>(&iso));  // RemoveSerializer
    EXPECT_EQ(iso.refs, 1);
    EXPECT_EQ(callSlot<std::int32_t>(o, 1), 0);

    FakeStreamSerializer streamer(0.5);
    const void* streams = static_cast<IMultiStreamSerializer*>(new CMultiStreamSerializer_Impl);
    callSlot<void>(streams, 10, static_cast<IStreamSerializer*>(&streamer));  // AddSerializer
    EXPECT_EQ(callSlot<double>(streams, 6, static_cast<IReadStream*>(nullptr), static_cast<IString*>(nullptr)), 0.5);
    EXPECT_EQ(callSlot<void*>(streams, 8, static_cast<IReadStream*>(nullptr), std::int32_t(0),
                              static_cast<IString*>(nullptr), static_cast<IStatusDevice*>(nullptr)),
              nullptr);  // Load
    EXPECT_EQ(streamer.loads, 1);
    callSlot<void>(streams, 11, static_cast<IStreamSerializer*>(&streamer));  // RemoveSerializer
    EXPECT_EQ(streamer.refs, 1);
    EXPECT_EQ(callSlot<std::int32_t>(streams, 1), 0);
}

} // namespace
