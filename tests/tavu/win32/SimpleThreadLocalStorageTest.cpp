#include "tavu/CObject.h"
#include "tavu/ISimpleThreadLocalStorage.h"
#include "tavu/ISimpleThreadLocalStorageFactory.h"
#include "tavu/IThread.h"
#include "tavu/IThreadManager.h"
#include "tavu/ThreadRoutine.h"

#include <gtest/gtest.h>

using namespace tavu;

namespace {

class Reader : public CObject {
public:
    P<ISimpleThreadLocalStorage> storage;
    void* before = reinterpret_cast<void*>(1);
    void* after = nullptr;
    int own = 0;
    void run()
    {
        before = storage->getValue();
        storage->setValue(&own);
        after = storage->getValue();
    }
};

TEST(SimpleThreadLocalStorageTest, EachThreadHasItsOwnValue)
{
    P<Reader> reader = P<Reader>::adopt(new Reader);
    reader->storage = getSimpleThreadLocalStorageFactory()->create();
    int mine = 0;
    EXPECT_EQ(reader->storage->getValue(), nullptr);
    reader->storage->setValue(&mine);
    getThreadManager()->createThread(ThreadRoutine::bind<&Reader::run>(reader.get()))->join(0);
    EXPECT_EQ(reader->before, nullptr);
    EXPECT_EQ(reader->after, &reader->own);
    EXPECT_EQ(reader->storage->getValue(), &mine);

    P<ISimpleThreadLocalStorage> other = getSimpleThreadLocalStorageFactory()->create();
    EXPECT_EQ(other->getValue(), nullptr);
}

} // namespace
