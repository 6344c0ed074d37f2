// The options object: values, listeners and the key enumerator.
#include "ListenerLog.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IConstInt32.h"
#include "orbx/IOptions.h"
#include "orbx/OptionKey.h"
#include "options/OptionsFactories.h"

#include <gtest/gtest.h>

#include <climits>

using namespace orbx;
using projecttest::Log;
using projecttest::OptionsListener;

namespace {

Ref<IOptions> newOptions()
{
    return Ref<IOptions>::adopt(CreateOptions());
}

// The keys that an enumerator has left, read through Next(129).
std::vector<std::int32_t> rest(IEnum* keys)
{
    std::vector<std::int32_t> out;
    while (keys->HasMore()) {
        auto box = Ref<IConstInt32>::adopt(static_cast<IConstInt32*>(keys->Next(iid::ConstInt32)));
        out.push_back(box ? box->GetValue() : -999);
    }
    return out;
}

TEST(Options, MissingKeyReadsZeroAndAStoredZeroIsAValue)
{
    auto options = newOptions();
    ASSERT_TRUE(options);
    const std::int32_t key = keyNumber(OptionKey::PadAreaEnd);
    EXPECT_EQ(options->GetValue(key), 0);
    EXPECT_FALSE(options->HasValue(key));
    options->SetValue(key, 0);
    EXPECT_TRUE(options->HasValue(key));
    EXPECT_EQ(options->GetValue(key), 0);
    options->SetValue(key, -7);
    EXPECT_EQ(options->GetValue(key), -7) << "overwritten";
    EXPECT_FALSE(options->HasValue(key + 1));
}

TEST(Options, EveryEntryHearsTheChangeBeforeItIsStored)
{
    Log log;
    OptionsListener a("a", &log), b("b", &log);
    auto options = newOptions();
    options->AddListener(&a);
    options->AddOwnedListener(&b);
    options->AddListener(&a);
    options->SetValue(8, 65536);
    options->SetValue(8, 65536);
    options->SetValue(8, 1000);
    EXPECT_EQ(log, (Log{"attach a", "attach b", "attach a",
                        "change 8 none->65536 a", "change 8 none->65536 b", "change 8 none->65536 a",
                        "change 8 65536->65536 a", "change 8 65536->65536 b", "change 8 65536->65536 a",
                        "change 8 65536->1000 a", "change 8 65536->1000 b", "change 8 65536->1000 a"}))
        << "registration order, the old value visible, an unchanged value notified too";
    EXPECT_EQ(options->GetValue(8), 1000);
    options->RemoveListener(&a);
    options->RemoveListener(&a);
    options->RemoveListener(&b);
}

TEST(Options, KeysComeAscendingWithNegativeKeysFirst)
{
    auto options = newOptions();
    for (std::int32_t key : {5, -3, 19, INT_MIN, 0, INT_MAX, -1})
        options->SetValue(key, key / 2);
    auto keys = Ref<IEnum>::adopt(options->EnumKeys());
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->GetCount(), 7);
    options->SetValue(100, 1);
    EXPECT_EQ(rest(keys.get()), (std::vector<std::int32_t>{INT_MIN, -3, -1, 0, 5, 19, INT_MAX}))
        << "a snapshot: the key set after EnumKeys does not show";
    EXPECT_EQ(keys->Next(iid::ConstInt32), nullptr) << "past the end";

    auto empty = Ref<IEnum>::adopt(newOptions()->EnumKeys());
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->HasMore());
}

TEST(Options, KeyBoxesAnswerOnlyTheirOwnNumber)
{
    auto options = newOptions();
    options->SetValue(3, 1);
    auto keys = Ref<IEnum>::adopt(options->EnumKeys());
    EXPECT_EQ(keys->Next(iid::Options), nullptr) << "a box is no options object";
    EXPECT_FALSE(keys->HasMore()) << "the position advanced all the same";
    keys->Reset();
    auto box = Ref<IInterface>::adopt(keys->Next(iid::Main));
    ASSERT_TRUE(box);
    Ref<IConstInt32> same = queryAs<IConstInt32>(box.get(), iid::ConstInt32);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->GetValue(), 3);
}

TEST(Options, KeyEnumeratorCloneContinuesAndOutlivesItsSource)
{
    auto options = newOptions();
    for (std::int32_t key : {1, 2, 3, 4})
        options->SetValue(key, 0);
    auto keys = Ref<IEnum>::adopt(options->EnumKeys());
    Ref<IInterface>::adopt(keys->Next(iid::ConstInt32));
    auto clone = Ref<IEnum>::adopt(keys->Clone());
    ASSERT_TRUE(clone);
    keys.reset();
    options.reset();
    EXPECT_EQ(rest(clone.get()), (std::vector<std::int32_t>{2, 3, 4}));
    clone->Reset();
    EXPECT_EQ(rest(clone.get()), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST(Options, RemovalTakesTheOwnedEntryFirst)
{
    Log log;
    OptionsListener l("l", &log);
    auto options = newOptions();
    options->AddOwnedListener(&l);
    options->AddListener(&l);
    EXPECT_EQ(l.heldByOthers(), 1);
    options->RemoveListener(&l);
    EXPECT_EQ(l.heldByOthers(), 0) << "the owned entry went first and was released";
    options->SetValue(1, 1);
    EXPECT_EQ(log.back(), "change 1 none->1 l") << "the unowned entry is still there";
    options->RemoveListener(&l);
    EXPECT_EQ(l.heldByOthers(), 0);
    options->RemoveListener(&l);
    options->SetValue(1, 2);
    EXPECT_EQ(log, (Log{"attach l", "attach l", "detach l", "change 1 none->1 l", "detach l"}))
        << "the third removal found nothing";
}

TEST(Options, CloneCopiesValuesAndNoListeners)
{
    Log log;
    OptionsListener l("l", &log);
    auto options = newOptions();
    options->SetValue(-4, 40);
    options->SetValue(6, 8);
    options->AddOwnedListener(&l);
    auto clone = Ref<IOptions>::adopt(options->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(l.heldByOthers(), 1) << "the clone took no reference";
    EXPECT_EQ(clone->GetValue(-4), 40);
    EXPECT_EQ(clone->GetValue(6), 8);
    clone->SetValue(6, 16);
    clone->SetValue(7, 1);
    EXPECT_EQ(log, (Log{"attach l"})) << "changes to the clone reach no listener of the original";
    EXPECT_EQ(options->GetValue(6), 8);
    EXPECT_FALSE(options->HasValue(7));
    clone.reset();
    EXPECT_EQ(log, (Log{"attach l"}));
    options->RemoveListener(&l);
}

TEST(Options, DestructionDetachesInRegistrationOrderAndReleasesOwnedEntries)
{
    Log log;
    OptionsListener a("a", &log), b("b", &log), c("c", &log);
    auto options = newOptions();
    options->AddListener(&b);
    options->AddOwnedListener(&a);
    options->AddOwnedListener(&c);
    options->AddListener(&a);
    options->AddListener(nullptr);
    log.clear();
    IOptions* raw = options.detach();
    EXPECT_EQ(raw->Release(), 0);
    EXPECT_EQ(log, (Log{"detach b", "detach a", "detach c", "detach a"}));
    EXPECT_EQ(a.heldByOthers(), 0);
    EXPECT_EQ(b.heldByOthers(), 0);
    EXPECT_EQ(c.heldByOthers(), 0);
}

// A listener that removes itself while it is being detached must not be detached or
// released a second time.
TEST(Options, ListenerRemovingItselfOnDetachIsDetachedOnce)
{
    class SelfRemover final : public projecttest::CountedListener<IOptionsListener> {
    public:
        using CountedListener::CountedListener;
        void OnDetached(IInterface* source) override
        {
            CountedListener::OnDetached(source);
            static_cast<IOptions*>(source)->RemoveListener(this);
        }
        void OnValueChanging(IOptions*, std::int32_t, std::int32_t) override {}
    };
    Log log;
    SelfRemover l("l", &log);
    auto options = newOptions();
    options->AddOwnedListener(&l);
    options->RemoveListener(&l);
    EXPECT_EQ(log, (Log{"attach l", "detach l"}));
    EXPECT_EQ(l.heldByOthers(), 0);
    options->AddOwnedListener(&l);
    options.reset();
    EXPECT_EQ(log, (Log{"attach l", "detach l", "attach l", "detach l"}));
    EXPECT_EQ(l.heldByOthers(), 0);
}

} // namespace
