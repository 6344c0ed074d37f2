// The base of the filter providers: its two faces, its listeners and their notifications.
#include "ListenerLog.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "options/COptionsFilterProvider_Impl.h"
#include "orbx/IOptionsFilterProviderAndListener.h"
#include "options/OptionsFactories.h"

#include <gtest/gtest.h>

using namespace orbx;
using projecttest::Log;
using projecttest::ProviderListener;

namespace {

Ref<IOptionsFilterProviderAndListener> newProvider()
{
    return Ref<IOptionsFilterProviderAndListener>::adopt(CreateOptionsFilterProvider());
}

IOptionsFilterProvider* providerFace(IOptionsFilterProviderAndListener* p)
{
    return p;
}

IOptionsFilterProviderListener* listenerFace(IOptionsFilterProviderAndListener* p)
{
    return p;
}

TEST(OptionsFilterProvider, BothFacesAnswerTheSameNumbers)
{
    auto provider = newProvider();
    ASSERT_TRUE(provider);
    void* asProvider = providerFace(provider.get());
    void* asListener = listenerFace(provider.get());
    ASSERT_NE(asProvider, asListener) << "two tables";
    struct { std::int32_t number; void* face; } answers[] = {
        {iid::Main, asProvider},
        {iid::OptionsFilterProvider, asProvider},
        {iid::OptionsFilterProviderAndListener, asProvider},
        {iid::OptionsFilterProviderListener, asListener},
    };
    IInterface* faces[] = {providerFace(provider.get()), listenerFace(provider.get())};
    for (IInterface* asked : faces) {
        for (const auto& a : answers) {
            void* out = nullptr;
            ASSERT_TRUE(asked->QueryInterface(a.number, &out)) << a.number;
            EXPECT_EQ(out, a.face) << a.number;
            static_cast<IInterface*>(out)->Release();
        }
        void* untouched = reinterpret_cast<void*>(0x1234);
        EXPECT_FALSE(asked->QueryInterface(iid::OptionsFilter, &untouched));
        EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1234)) << "an unknown number leaves out as it was";
    }
    EXPECT_EQ(faces[1]->AddRef(), 2) << "one count behind both faces";
    EXPECT_EQ(faces[0]->Release(), 1);
}

TEST(OptionsFilterProvider, BaseHasNoFilterAndIgnoresWhatItHears)
{
    auto provider = newProvider();
    EXPECT_EQ(provider->GetOptionsFilter(), nullptr);
    provider->NotifyFilterChanged();  // no listeners: nothing happens

    Log log;
    ProviderListener host("host", &log);
    provider->AddListener(&host);
    auto upstream = newProvider();
    upstream->AddOwnedListener(listenerFace(provider.get()));
    upstream->NotifyFilterChanged();
    EXPECT_EQ(log, (Log{"attach host"})) << "the base does not pass a change on";
    upstream.reset();
    provider->RemoveListener(&host);
}

TEST(OptionsFilterProvider, NotifiesEveryEntryInOrderWithItsProviderFace)
{
    Log log;
    ProviderListener a("a", &log), b("b", &log);
    auto provider = newProvider();
    std::vector<IOptionsFilterProvider*> seen;
    a.onChanged = b.onChanged = [&](IOptionsFilterProvider* p) { seen.push_back(p); };
    provider->AddOwnedListener(&b);
    provider->AddListener(&a);
    provider->AddListener(&b);
    provider->NotifyFilterChanged();
    EXPECT_EQ(log, (Log{"attach b", "attach a", "attach b", "changed b", "changed a", "changed b"}));
    EXPECT_EQ(seen, (std::vector<IOptionsFilterProvider*>(3, providerFace(provider.get()))));
    provider->RemoveListener(&a);
    provider->RemoveListener(&b);
    provider->RemoveListener(&b);
}

TEST(OptionsFilterProvider, RemovalTakesTheOwnedEntryFirst)
{
    Log log;
    ProviderListener l("l", &log);
    auto provider = newProvider();
    provider->AddListener(&l);
    provider->AddOwnedListener(&l);
    EXPECT_EQ(l.heldByOthers(), 1);
    provider->RemoveListener(&l);
    EXPECT_EQ(l.heldByOthers(), 0) << "the owned entry was detached and released";
    provider->NotifyFilterChanged();
    provider->RemoveListener(&l);
    provider->RemoveListener(&l);
    provider->NotifyFilterChanged();
    EXPECT_EQ(log, (Log{"attach l", "attach l", "detach l", "changed l", "detach l"}));
}

TEST(OptionsFilterProvider, ListenerMayCallBackIntoTheProviderWhileItIsNotified)
{
    Log log;
    ProviderListener adder("adder", &log), added("added", &log);
    auto provider = newProvider();
    adder.onChanged = [&](IOptionsFilterProvider* p) {
        p->AddOwnedListener(&added);
        p->RemoveListener(&adder);
    };
    provider->AddListener(&adder);
    provider->NotifyFilterChanged();
    provider->NotifyFilterChanged();
    EXPECT_EQ(log, (Log{"attach adder", "changed adder", "attach added", "detach adder", "changed added"}));
    EXPECT_EQ(added.heldByOthers(), 1);
    provider.reset();
    EXPECT_EQ(added.heldByOthers(), 0);
}

TEST(OptionsFilterProvider, DestructionDetachesEachEntryOnceInOrder)
{
    class SelfRemover final : public projecttest::CountedListener<IOptionsFilterProviderListener> {
    public:
        using CountedListener::CountedListener;
        void OnDetached(IInterface* source) override
        {
            CountedListener::OnDetached(source);
            static_cast<IOptionsFilterProvider*>(source)->RemoveListener(this);
        }
        void OnFilterChanged(IOptionsFilterProvider*) override {}
    };
    Log log;
    ProviderListener a("a", &log), b("b", &log);
    SelfRemover self("self", &log);
    auto provider = newProvider();
    provider->AddOwnedListener(&a);
    provider->AddListener(&b);
    provider->AddOwnedListener(&self);
    provider->AddListener(&a);
    log.clear();
    provider.reset();
    EXPECT_EQ(log, (Log{"detach a", "detach b", "detach self", "detach a"}));
    EXPECT_EQ(a.heldByOthers(), 0);
    EXPECT_EQ(self.heldByOthers(), 0);
}

// What the writer's provider does: it listens to another provider and passes the change on.
class PassingProvider final : public COptionsFilterProvider_Impl {
public:
    void OnFilterChanged(IOptionsFilterProvider*) override { NotifyFilterChanged(); }
};

TEST(OptionsFilterProvider, ASubclassPassesChangesOnToItsOwnListeners)
{
    Log log;
    ProviderListener host("host", &log);
    auto writer = Ref<PassingProvider>::adopt(new PassingProvider());
    auto creator = newProvider();
    writer->AddListener(&host);
    creator->AddOwnedListener(writer.get());
    creator->NotifyFilterChanged();
    EXPECT_EQ(log, (Log{"attach host", "changed host"}));
    creator.reset();
    writer->RemoveListener(&host);
}

} // namespace
