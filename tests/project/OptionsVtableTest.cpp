// The slots of options, filters, the chain, the builder and the provider, called by index
// through the raw table as a host built by another compiler calls them.
#include "ListenerLog.h"

#include "../core/OrbxDll.h"

#include "orbx/Ref.h"
#include "options/COptionFilter.h"
#include "options/COptionsFilter_Impl.h"
#include "orbx/IBuildOptionsFilter.h"
#include "orbx/IOptions.h"
#include "orbx/IOptionsFilterChain.h"
#include "orbx/IOptionsFilterProviderAndListener.h"
#include "options/OptionsFactories.h"

#include <gtest/gtest.h>

using orbxtest::callSlot;
using orbxtest::releaseSlot;
using projecttest::Log;
using projecttest::OptionsListener;
using projecttest::ProviderListener;

namespace {

TEST(OptionsSlots, Options)
{
    void* options = orbx::CreateOptions();
    ASSERT_NE(options, nullptr);
    Log log;
    OptionsListener owned("owned", &log), plain("plain", &log);
    callSlot<void>(options, 9, static_cast<orbx::IOptionsListener*>(&owned));    // AddOwnedListener
    callSlot<void>(options, 8, static_cast<orbx::IOptionsListener*>(&plain));    // AddListener
    callSlot<void>(options, 3, std::int32_t(5), std::int32_t(3));                // SetValue
    EXPECT_EQ(callSlot<std::int32_t>(options, 4, std::int32_t(5)), 3);            // GetValue
    EXPECT_TRUE(callSlot<bool>(options, 5, std::int32_t(5)));                     // HasValue
    EXPECT_FALSE(callSlot<bool>(options, 5, std::int32_t(6)));
    callSlot<void>(options, 10, static_cast<orbx::IOptionsListener*>(&owned));   // RemoveListener
    EXPECT_EQ(owned.heldByOthers(), 0);

    void* keys = callSlot<void*>(options, 6);                                     // EnumKeys
    ASSERT_NE(keys, nullptr);
    void* box = callSlot<void*>(keys, 6, std::int32_t(129));                      // IEnum::Next
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(box, 3), 5);                                 // IConstInt32::GetValue
    releaseSlot(box);
    releaseSlot(keys);

    void* clone = callSlot<void*>(options, 7);                                    // Clone
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(clone, 4, std::int32_t(5)), 3);
    callSlot<void>(clone, 8, static_cast<orbx::IOptionsListener*>(&owned));
    log.clear();
    callSlot<void>(clone, 11, std::uint32_t(1));                                  // DeletingDestructor
    callSlot<void>(options, 11, std::uint32_t(1));
    EXPECT_EQ(log, (Log{"detach owned", "detach plain"}));
}

// A rule whose clones count their destruction, to see the filter's destructor at work.
class CountedRule final : public orbx::COptionFilter {
public:
    explicit CountedRule(int* destroyed) : destroyed_(destroyed) {}
    CountedRule(const CountedRule&) = default;
    ~CountedRule() override { ++*destroyed_; }
    std::unique_ptr<orbx::COptionFilter> Clone() const override { return std::make_unique<CountedRule>(*this); }

private:
    int* destroyed_;
};

TEST(OptionsSlots, BuilderAndFilter)
{
    void* builder = orbx::CreateBuildOptionsFilter();
    ASSERT_NE(builder, nullptr);
    callSlot<void>(builder, 3);                                                   // Begin
    callSlot<void>(builder, 4, std::int32_t(8), std::int32_t(65536), std::int32_t(536870912),
                   std::int32_t(16777216));                                       // SetRange
    const std::int32_t modes[] = {1, 3, 0, 2};
    callSlot<void>(builder, 5, std::int32_t(5), modes, std::int32_t(4), std::int32_t(-1));  // SetList
    EXPECT_EQ(callSlot<void*>(builder, 7), nullptr);                              // GetFilter
    callSlot<void>(builder, 6);                                                   // Finish
    void* filter = callSlot<void*>(builder, 7);
    ASSERT_NE(filter, nullptr);

    std::int32_t out = 0;
    EXPECT_FALSE(callSlot<bool>(filter, 3, std::int32_t(8), std::int32_t(1000)));  // IsValid
    EXPECT_TRUE(callSlot<bool>(filter, 4, std::int32_t(8), std::int32_t(1000), &out));  // Correct
    EXPECT_EQ(out, 65536);
    EXPECT_TRUE(callSlot<bool>(filter, 5, std::int32_t(5), &out));                // GetDefault
    EXPECT_EQ(out, -1);
    EXPECT_EQ(callSlot<std::int32_t>(filter, 6), 2);                              // GetKeyCount
    EXPECT_EQ(callSlot<std::int32_t>(filter, 7, std::int32_t(1)), 8);             // GetKeyAt
    callSlot<void>(builder, 8, std::uint32_t(1));                                 // DeletingDestructor
    EXPECT_EQ(callSlot<std::int32_t>(filter, 0), 2) << "the builder let go of its reference";
    releaseSlot(filter);
    releaseSlot(filter);

    int destroyed = 0;
    auto* own = new orbx::COptionsFilter_Impl();
    CountedRule rule(&destroyed);
    own->SetFilter(1, &rule);
    EXPECT_EQ(destroyed, 0);
    callSlot<void>(static_cast<orbx::IOptionsFilter*>(own), 8, std::uint32_t(1));  // DeletingDestructor
    EXPECT_EQ(destroyed, 1) << "slot 8 of a plain filter is its destructor";
}

TEST(OptionsSlots, Chain)
{
    auto builder = orbx::Ref<orbx::IBuildOptionsFilter>::adopt(orbx::CreateBuildOptionsFilter());
    builder->Begin();
    builder->SetRange(1, 0, 1, 0);
    builder->Finish();
    auto narrow = orbx::Ref<orbx::IOptionsFilter>::adopt(builder->GetFilter());
    builder->Begin();
    builder->SetRange(1, 1, 1, 1);
    builder->SetRange(4, 0, 1, 0);
    builder->Finish();
    auto one = orbx::Ref<orbx::IOptionsFilter>::adopt(builder->GetFilter());
    builder.reset();

    void* chain = orbx::CreateOptionsFilterChain();
    ASSERT_NE(chain, nullptr);
    void* asFilter = nullptr;
    ASSERT_TRUE(callSlot<bool>(chain, 2, std::int32_t(87), &asFilter));           // QueryInterface
    EXPECT_EQ(asFilter, chain);
    releaseSlot(asFilter);
    callSlot<void>(chain, 8, static_cast<orbx::IOptionsFilter*>(narrow.get()));   // AddFilter
    callSlot<void>(chain, 8, static_cast<orbx::IOptionsFilter*>(one.get()));
    std::int32_t out = 0;
    EXPECT_FALSE(callSlot<bool>(chain, 3, std::int32_t(1), std::int32_t(0)));     // IsValid
    EXPECT_TRUE(callSlot<bool>(chain, 4, std::int32_t(1), std::int32_t(0), &out));  // Correct
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(callSlot<bool>(chain, 5, std::int32_t(1), &out));                 // GetDefault
    EXPECT_EQ(out, 1);
    EXPECT_EQ(callSlot<std::int32_t>(chain, 6), 2);                               // GetKeyCount
    EXPECT_EQ(callSlot<std::int32_t>(chain, 7, std::int32_t(1)), 4);              // GetKeyAt
    callSlot<void>(chain, 9, static_cast<orbx::IOptionsFilter*>(one.get()));      // RemoveFilter
    EXPECT_EQ(callSlot<std::int32_t>(chain, 6), 1);
    EXPECT_EQ(one->AddRef(), 2) << "released by the chain";
    one->Release();
    EXPECT_EQ(narrow->AddRef(), 3);
    narrow->Release();
    callSlot<void>(chain, 10, std::uint32_t(1));                                  // DeletingDestructor
    EXPECT_EQ(narrow->AddRef(), 2) << "the destructor released the member";
    narrow->Release();
}

TEST(OptionsSlots, ProviderAndItsListenerFace)
{
    void* provider = orbx::CreateOptionsFilterProvider();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(callSlot<void*>(provider, 3), nullptr);                             // GetOptionsFilter
    Log log;
    ProviderListener owned("owned", &log), plain("plain", &log);
    using Listener = orbx::IOptionsFilterProviderListener*;
    callSlot<void>(provider, 5, static_cast<Listener>(&owned));                   // AddOwnedListener
    callSlot<void>(provider, 4, static_cast<Listener>(&plain));                   // AddListener
    callSlot<void>(provider, 7);                                                  // NotifyFilterChanged
    callSlot<void>(provider, 6, static_cast<Listener>(&plain));                   // RemoveListener
    EXPECT_EQ(log, (Log{"attach owned", "attach plain", "changed owned", "changed plain", "detach plain"}));

    void* listenerFace = nullptr;
    ASSERT_TRUE(callSlot<bool>(provider, 2, std::int32_t(155), &listenerFace));
    ASSERT_NE(listenerFace, provider);
    void* back = nullptr;
    ASSERT_TRUE(callSlot<bool>(listenerFace, 2, std::int32_t(156), &back));       // QueryInterface
    EXPECT_EQ(back, provider);
    releaseSlot(back);
    void* untouched = &log;
    EXPECT_FALSE(callSlot<bool>(listenerFace, 2, std::int32_t(86), &untouched));
    EXPECT_EQ(untouched, &log);
    callSlot<void>(listenerFace, 3, provider);                                    // OnAttached
    callSlot<void>(listenerFace, 5, provider);                                    // OnFilterChanged
    callSlot<void>(listenerFace, 4, provider);                                    // OnDetached
    EXPECT_EQ(callSlot<std::int32_t>(listenerFace, 0), 3);                        // AddRef
    EXPECT_EQ(callSlot<std::int32_t>(listenerFace, 1), 2);                        // Release
    releaseSlot(listenerFace);

    log.clear();
    callSlot<void>(provider, 8, std::uint32_t(1));                                // DeletingDestructor
    EXPECT_EQ(log, (Log{"detach owned"}));
    EXPECT_EQ(owned.heldByOthers(), 0);
}

} // namespace
