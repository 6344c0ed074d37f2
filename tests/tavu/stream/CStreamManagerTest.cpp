// The stream manager asks its factories in registration order; the first stream wins, no
// answer is a file-not-found error, and a throwing factory leaves the manager usable.
#include "tavu/CFileNotFoundError.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CStreamManager.h"
#include "tavu/CURI.h"
#include "tavu/IIOStream.h"
#include "tavu/IInStream.h"
#include "tavu/IOutStream.h"
#include "tavu/IResetableIOStream.h"
#include "tavu/IResetableInStream.h"
#include "tavu/IResetableOutStream.h"
#include "tavu/ISeekableIOStream.h"
#include "tavu/ISeekableInStream.h"
#include "tavu/ISeekableOutStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <vector>

using tavu::CreationMode;
using tavu::IURI;
using tavu::P;
using tavu::ShareMode;

namespace {

struct Call {
    const char* operation;
    ShareMode share;
    CreationMode creation;
    bool deleteOnClose;
};

// Answers URIs of one scheme with a memory stream and records every call.
class TestFactory : public tavu::CObject, public virtual tavu::IStreamFactory {
public:
    explicit TestFactory(const wchar_t* scheme, bool throws = false) : scheme_(scheme), throws_(throws) {}

    std::vector<Call> calls;

    P<tavu::IInStream> tryOpenInStream(const IURI& uri, ShareMode share) override { return make(uri, "in", share); }
    P<tavu::IInStream> openInStream(const IURI& uri, ShareMode share) override { return need(tryOpenInStream(uri, share), uri); }
    P<tavu::IResetableInStream> tryOpenResetableInStream(const IURI& uri, ShareMode share) override { return make(uri, "resetable in", share); }
    P<tavu::IResetableInStream> openResetableInStream(const IURI& uri, ShareMode share) override { return need(tryOpenResetableInStream(uri, share), uri); }
    P<tavu::ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, ShareMode share) override { return make(uri, "seekable in", share); }
    P<tavu::ISeekableInStream> openSeekableInStream(const IURI& uri, ShareMode share) override { return need(tryOpenSeekableInStream(uri, share), uri); }
    P<tavu::IOutStream> tryOpenOutStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return make(uri, "out", s, c, d); }
    P<tavu::IOutStream> openOutStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return need(tryOpenOutStream(uri, s, c, d), uri); }
    P<tavu::IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return make(uri, "resetable out", s, c, d); }
    P<tavu::IResetableOutStream> openResetableOutStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return need(tryOpenResetableOutStream(uri, s, c, d), uri); }
    P<tavu::ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return make(uri, "seekable out", s, c, d); }
    P<tavu::ISeekableOutStream> openSeekableOutStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return need(tryOpenSeekableOutStream(uri, s, c, d), uri); }
    P<tavu::IIOStream> tryOpenIOStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return make(uri, "io", s, c, d); }
    P<tavu::IIOStream> openIOStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return need(tryOpenIOStream(uri, s, c, d), uri); }
    P<tavu::IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return make(uri, "resetable io", s, c, d); }
    P<tavu::IResetableIOStream> openResetableIOStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return need(tryOpenResetableIOStream(uri, s, c, d), uri); }
    P<tavu::ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return make(uri, "seekable io", s, c, d); }
    P<tavu::ISeekableIOStream> openSeekableIOStream(const IURI& uri, ShareMode s, CreationMode c, bool d) override { return need(tryOpenSeekableIOStream(uri, s, c, d), uri); }

private:
    P<tavu::CMemoryIOStream> make(const IURI& uri, const char* operation, ShareMode share,
                                  CreationMode creation = CreationMode::OpenExisting, bool deleteOnClose = false)
    {
        calls.push_back({operation, share, creation, deleteOnClose});
        if (throws_) throw std::runtime_error("factory failure");
        if (!uri.isScheme(tavu::String(scheme_))) return nullptr;
        return P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream(nullptr, &uri));
    }
    template <class S> static P<S> need(P<S> s, const IURI& uri)
    {
        if (!s) throw tavu::CFileNotFoundError(&uri);
        return s;
    }

    const wchar_t* scheme_;
    bool throws_;
};

P<IURI> uri(const wchar_t* text)
{
    return P<IURI>::adopt(new tavu::CURI(tavu::String(text)));
}

P<TestFactory> factory(const wchar_t* scheme, bool throws = false)
{
    return P<TestFactory>::adopt(new TestFactory(scheme, throws));
}

P<tavu::CStreamManager> manager()
{
    return P<tavu::CStreamManager>::adopt(new tavu::CStreamManager());
}

TEST(StreamManager, EarlierFactoryWinsAndTheLaterIsNotAsked)
{
    P<tavu::CStreamManager> m = manager();
    P<TestFactory> first = factory(L"mem");
    P<TestFactory> second = factory(L"mem");
    m->registerFactory(first.get());
    m->registerFactory(second.get());
    P<tavu::IInStream> s = m->openInStream(*uri(L"mem:/a"), ShareMode::Read);
    ASSERT_TRUE(s);
    EXPECT_EQ(first->calls.size(), 1u);
    EXPECT_TRUE(second->calls.empty());

    m->unregisterFactory(first.get());
    EXPECT_TRUE(m->tryOpenInStream(*uri(L"mem:/a"), ShareMode::Read));
    EXPECT_EQ(second->calls.size(), 1u);
    EXPECT_EQ(first->calls.size(), 1u);
}

TEST(StreamManager, AFactoryThatDeclinesPassesTheUriOn)
{
    P<tavu::CStreamManager> m = manager();
    P<TestFactory> other = factory(L"other");
    P<TestFactory> mem = factory(L"mem");
    m->registerFactory(other.get());
    m->registerFactory(mem.get());
    EXPECT_TRUE(m->tryOpenSeekableIOStream(*uri(L"mem:/a"), ShareMode::ReadWrite, CreationMode::OpenOrCreate, true));
    EXPECT_EQ(other->calls.size(), 1u);
    ASSERT_EQ(mem->calls.size(), 1u);
    // The arguments reach the factory unchanged.
    EXPECT_STREQ(mem->calls[0].operation, "seekable io");
    EXPECT_EQ(mem->calls[0].share, ShareMode::ReadWrite);
    EXPECT_EQ(mem->calls[0].creation, CreationMode::OpenOrCreate);
    EXPECT_TRUE(mem->calls[0].deleteOnClose);
}

TEST(StreamManager, NoAnswerIsNullOrFileNotFound)
{
    P<tavu::CStreamManager> m = manager();
    P<IURI> u = uri(L"nowhere:/x");
    using Open = std::function<void(tavu::IStreamFactory&)>;
    const std::vector<std::pair<Open, Open>> kinds = {
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenInStream(*u, ShareMode::Read)); },
         [&](tavu::IStreamFactory& f) { f.openInStream(*u, ShareMode::Read); }},
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenResetableInStream(*u, ShareMode::Read)); },
         [&](tavu::IStreamFactory& f) { f.openResetableInStream(*u, ShareMode::Read); }},
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenSeekableInStream(*u, ShareMode::Read)); },
         [&](tavu::IStreamFactory& f) { f.openSeekableInStream(*u, ShareMode::Read); }},
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenOutStream(*u, ShareMode::None, CreationMode::CreateOrTruncate, false)); },
         [&](tavu::IStreamFactory& f) { f.openOutStream(*u, ShareMode::None, CreationMode::CreateOrTruncate, false); }},
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenResetableOutStream(*u, ShareMode::None, CreationMode::CreateOrTruncate, false)); },
         [&](tavu::IStreamFactory& f) { f.openResetableOutStream(*u, ShareMode::None, CreationMode::CreateOrTruncate, false); }},
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenSeekableOutStream(*u, ShareMode::None, CreationMode::CreateOrTruncate, false)); },
         [&](tavu::IStreamFactory& f) { f.openSeekableOutStream(*u, ShareMode::None, CreationMode::CreateOrTruncate, false); }},
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenIOStream(*u, ShareMode::None, CreationMode::OpenOrCreate, false)); },
         [&](tavu::IStreamFactory& f) { f.openIOStream(*u, ShareMode::None, CreationMode::OpenOrCreate, false); }},
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenResetableIOStream(*u, ShareMode::None, CreationMode::OpenOrCreate, false)); },
         [&](tavu::IStreamFactory& f) { f.openResetableIOStream(*u, ShareMode::None, CreationMode::OpenOrCreate, false); }},
        {[&](tavu::IStreamFactory& f) { EXPECT_FALSE(f.tryOpenSeekableIOStream(*u, ShareMode::None, CreationMode::OpenOrCreate, false)); },
         [&](tavu::IStreamFactory& f) { f.openSeekableIOStream(*u, ShareMode::None, CreationMode::OpenOrCreate, false); }},
    };
    // Once with no factories at all, once with one that knows another scheme.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) m->registerFactory(factory(L"mem").get());
        for (const auto& [tryOpen, open] : kinds) {
            tryOpen(*m);
            try {
                open(*m);
                ADD_FAILURE() << "open without an answer returned";
            } catch (const tavu::CFileNotFoundError& e) {
                EXPECT_EQ(e.getMessage(), tavu::String("The file 'nowhere:/x' was not found."));
                ASSERT_TRUE(e.getURI());
                EXPECT_TRUE(e.getURI()->equals(*u));
            }
        }
    }
}

TEST(StreamManager, ATwiceRegisteredFactoryLeavesOncePerUnregister)
{
    P<tavu::CStreamManager> m = manager();
    P<TestFactory> twice = factory(L"mem");
    P<TestFactory> last = factory(L"mem");
    m->registerFactory(twice.get());
    m->registerFactory(last.get());
    m->registerFactory(twice.get());
    m->unregisterFactory(twice.get());
    // The remaining entry of `twice` now stands after `last`.
    m->tryOpenInStream(*uri(L"mem:/a"), ShareMode::Read);
    EXPECT_EQ(last->calls.size(), 1u);
    EXPECT_TRUE(twice->calls.empty());
    m->unregisterFactory(last.get());
    m->tryOpenInStream(*uri(L"mem:/a"), ShareMode::Read);
    EXPECT_EQ(twice->calls.size(), 1u);
    m->unregisterFactory(twice.get());
    m->unregisterFactory(twice.get());
    EXPECT_FALSE(m->tryOpenInStream(*uri(L"mem:/a"), ShareMode::Read));
}

TEST(StreamManager, AThrowingFactoryEndsTheWalkAndReleasesTheLock)
{
    P<tavu::CStreamManager> m = manager();
    P<TestFactory> broken = factory(L"mem", true);
    P<TestFactory> good = factory(L"mem");
    m->registerFactory(broken.get());
    m->registerFactory(good.get());
    EXPECT_THROW(m->tryOpenInStream(*uri(L"mem:/a"), ShareMode::Read), std::runtime_error);
    EXPECT_THROW(m->openInStream(*uri(L"mem:/a"), ShareMode::Read), std::runtime_error);
    EXPECT_TRUE(good->calls.empty());

    m->unregisterFactory(broken.get());
    P<IURI> u = uri(L"mem:/a");
    auto other = std::async(std::launch::async, [&] { return bool(m->tryOpenInStream(*u, ShareMode::Read)); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the manager stayed locked";
    EXPECT_TRUE(other.get());
}

// A factory that opens another stream through the same manager while it is asked.
class NestingFactory : public TestFactory {
public:
    explicit NestingFactory(tavu::IStreamManager* manager) : TestFactory(L"outer"), manager_(manager) {}
    P<tavu::IInStream> tryOpenInStream(const IURI& uri, ShareMode share) override
    {
        if (!uri.isScheme(tavu::String(L"outer"))) return nullptr;
        return manager_->openInStream(*::uri(L"mem:/inner"), share);
    }

private:
    tavu::IStreamManager* manager_;
};

TEST(StreamManager, AFactoryMayOpenThroughTheManagerOnItsOwnThread)
{
    P<tavu::CStreamManager> m = manager();
    P<NestingFactory> nesting = P<NestingFactory>::adopt(new NestingFactory(m.get()));
    P<TestFactory> mem = factory(L"mem");
    m->registerFactory(nesting.get());
    m->registerFactory(mem.get());
    P<tavu::IInStream> s = m->openInStream(*uri(L"outer:/x"), ShareMode::Read);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->getURI()->equals(*uri(L"mem:/inner")));
}

// A factory that holds its caller inside the walk until it is let go.
class BlockingFactory : public TestFactory {
public:
    BlockingFactory() : TestFactory(L"mem") {}
    P<tavu::IInStream> tryOpenInStream(const IURI& uri, ShareMode share) override
    {
        entered.set_value();
        release.get_future().wait();
        return TestFactory::tryOpenInStream(uri, share);
    }
    std::promise<void> entered;
    std::promise<void> release;
};

TEST(StreamManager, RegisteringWaitsForARunningWalk)
{
    P<tavu::CStreamManager> m = manager();
    P<BlockingFactory> blocking = P<BlockingFactory>::adopt(new BlockingFactory);
    m->registerFactory(blocking.get());
    P<IURI> u = uri(L"mem:/a");
    auto walk = std::async(std::launch::async, [&] { return bool(m->tryOpenInStream(*u, ShareMode::Read)); });
    blocking->entered.get_future().wait();
    P<TestFactory> late = factory(L"mem");
    auto registering = std::async(std::launch::async, [&] { m->registerFactory(late.get()); });
    EXPECT_EQ(registering.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "a factory was registered while another thread was inside a walk";
    blocking->release.set_value();
    EXPECT_TRUE(walk.get());
    registering.get();
    EXPECT_TRUE(late->calls.empty());
}

TEST(StreamManager, TheProcessWideManagerIsOneObject)
{
    EXPECT_TRUE(tavu::getStreamManager());
    EXPECT_EQ(tavu::getStreamManager().get(), tavu::getStreamManager().get());
}

} // namespace
