// The value-store manager: which factory answers which URI, in which order they are asked,
// and a manager that stays usable after a factory throws.
#include "TestFileStreams.h"

#include "tavu/CJsonValueStore.h"
#include "tavu/CURI.h"
#include "tavu/CValueStoreManager.h"
#include "tavu/CXmlValueStore.h"
#include "tavu/cast.h"
#include "tavu/win32/CRegistryValueStore.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace tavu;

namespace {

// None stands for a null store, meaning that no factory accepted the URI.
enum class Kind { None, Xml, Json, Registry, Other };

// Answers every URI of its scheme (any, when null) with a JSON store over nothing, and
// records each call.
class RecordingFactory : public CObject, public virtual IValueStoreFactory {
public:
    // The log is borrowed: it has to outlive the factory, so the tests declare it first.
    explicit RecordingFactory(std::vector<std::string>* log, const char* name, bool throws = false)
        : log_(log), name_(name), throws_(throws) {}

    // Accepts a URI whose scheme is "other" or whose extension is ".xml" and returns null for the
    // rest. The name is logged before the throw, so a factory that fails still shows that it was
    // asked.
    P<IValueStore> createValueStore(const IURI& uri, StoreAccess) override
    {
        log_->push_back(name_);
        if (throws_) throw std::runtime_error("factory failure");
        return uri.isScheme(String("other")) || uri.isExtension(String(".xml")) ? made : nullptr;
    }

    // The same store is returned for each accepted URI, so a test can tell by comparing pointers
    // that this factory gave the answer.
    P<IValueStore> made = P<IValueStore>::adopt(new CJsonValueStore(CURI(String("mem:x")), StoreAccess::Write));

private:
    std::vector<std::string>* log_;
    const char* name_;
    bool throws_;
};

// Null is sorted out first; after that the concrete class decides, whatever the URI looked like.
Kind kindOf(const P<IValueStore>& store)
{
    if (!store) return Kind::None;
    if (dynamicCast<CXmlValueStore>(store.get())) return Kind::Xml;
    if (dynamicCast<win32::CRegistryValueStore>(store.get())) return Kind::Registry;
    if (dynamicCast<CJsonValueStore>(store.get())) return Kind::Json;
    return Kind::Other;
}

} // namespace

TEST(ValueStoreManager, ProcessWideManagerChoosesByScheme)
{
    settingsTest::TempFolder folder;
    const std::wstring base = L"file:///" + folder.path(L"");
    // None of these files exists, as the folder is empty, so the URI alone decides the kind.
    // Extensions match in any letter case and only the last one counts: "f.xml.bak" gets no store.
    struct Case {
        std::wstring uri;
        Kind kind;
    } cases[] = {
        {L"a.xml", Kind::Xml},     {L"b.XML", Kind::Xml},        {L"c.Xml", Kind::Xml},
        {L"d.json", Kind::Json},   {L"e.JSON", Kind::Json},      {L"f.xml.bak", Kind::None},
        {L"noextension", Kind::None},
    };
    P<IValueStoreManager>& manager = getValueStoreManager();
    for (const Case& c : cases) {
        std::wstring text = base + c.uri;
        // The folder's path is a Windows path, while a URI separates its parts with forward
        // slashes.
        for (wchar_t& ch : text)
            if (ch == L'\\') ch = L'/';
        EXPECT_EQ(kindOf(manager->createValueStore(CURI(String(text.c_str())), StoreAccess::Read)), c.kind) << text;
    }
    std::wstring upper = base + L"g.xml";
    for (wchar_t& ch : upper)
        if (ch == L'\\') ch = L'/';
    // Replaces the four letters of "file" at the start, showing that the scheme too matches in any
    // letter case.
    upper.replace(0, 4, L"FILE");
    EXPECT_EQ(kindOf(manager->createValueStore(CURI(String(upper.c_str())), StoreAccess::Read)), Kind::Xml);
    // The extension is not enough by itself: neither an http URI nor a bare name without a scheme
    // gets a store, although both end in ".xml".
    EXPECT_EQ(kindOf(manager->createValueStore(CURI(String("http://host/settings.xml")), StoreAccess::Read)), Kind::None);
    EXPECT_EQ(kindOf(manager->createValueStore(CURI(String("settings.xml")), StoreAccess::Read)), Kind::None);
    // The registry factory stands first, so even a key named like a file is its own.
    EXPECT_EQ(kindOf(manager->createValueStore(CURI(String("registry:HKEY_CURRENT_USER/Software/x.xml")), StoreAccess::Read)),
              Kind::Registry);
}

TEST(ValueStoreManager, FactoriesAreAskedInRegistrationOrder)
{
    settingsTest::TempFolder folder;
    std::vector<std::string> log;
    P<IValueStoreManager> manager;
    // Fills the handle with a manager that has the built-in factories. Registering the late
    // factory there keeps it out of the process-wide manager, which other tests use.
    createValueStoreManager(manager);
    P<RecordingFactory> late = P<RecordingFactory>::adopt(new RecordingFactory(&log, "late"));
    manager->registerFactory(late.get());

    // The three built-in factories decline before the late one is asked.
    EXPECT_EQ(manager->createValueStore(CURI(String("other:x")), StoreAccess::Read), late->made);
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));

    P<CURI> xml = folder.uri(L"s.xml");
    // The late factory would accept this URI as well. That the log still has one entry afterwards
    // proves it was not asked once the XML factory had answered.
    EXPECT_EQ(kindOf(manager->createValueStore(*xml, StoreAccess::Read)), Kind::Xml);
    EXPECT_EQ(log.size(), 1u);
    // Without the XML factory the late one answers XML files.
    P<IValueStoreManager> bare = P<IValueStoreManager>::adopt(new CValueStoreManager);
    // A manager without factories answers null instead of throwing.
    EXPECT_EQ(bare->createValueStore(*xml, StoreAccess::Read), nullptr);
    // Registered twice and unregistered three times: repeating either call is no error, and once
    // the calls are through the factory no longer answers.
    bare->registerFactory(late.get());
    bare->registerFactory(late.get());
    EXPECT_EQ(bare->createValueStore(*xml, StoreAccess::Read), late->made);
    bare->unregisterFactory(late.get());
    bare->unregisterFactory(late.get());
    bare->unregisterFactory(late.get());
    EXPECT_EQ(bare->createValueStore(*xml, StoreAccess::Read), nullptr);
}

TEST(ValueStoreManager, ThrowingFactoryEndsTheWalkAndLeavesTheManagerUsable)
{
    std::vector<std::string> log;
    P<IValueStoreManager> manager = P<IValueStoreManager>::adopt(new CValueStoreManager);
    P<RecordingFactory> throwing = P<RecordingFactory>::adopt(new RecordingFactory(&log, "throwing", true));
    P<RecordingFactory> after = P<RecordingFactory>::adopt(new RecordingFactory(&log, "after"));
    manager->registerFactory(throwing.get());
    manager->registerFactory(after.get());
    // The factory's exception reaches the caller unchanged. The log then holds "throwing" alone,
    // so the second factory was not tried as a fallback.
    EXPECT_THROW(manager->createValueStore(CURI(String("other:x")), StoreAccess::Read), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"throwing"}));

    // With the failing factory gone, the same URI on the same manager reaches the second one.
    manager->unregisterFactory(throwing.get());
    EXPECT_EQ(manager->createValueStore(CURI(String("other:x")), StoreAccess::Read), after->made);
}
