#include "tavu/CStreamManager.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CGlobalObjFactory.h"
#include "tavu/IMutex.h"
#include "tavu/IURI.h"
#include "tavu/mutex.h"
#include "tavu/IInStream.h"
#include "tavu/IResetableInStream.h"
#include "tavu/ISeekableInStream.h"
#include "tavu/IOutStream.h"
#include "tavu/IResetableOutStream.h"
#include "tavu/ISeekableOutStream.h"
#include "tavu/IIOStream.h"
#include "tavu/IResetableIOStream.h"
#include "tavu/ISeekableIOStream.h"
#include "tavu/win32/CDiskStreamFactory.h"

namespace tavu {

CStreamManager::CStreamManager() : mutex_(createMutex()) {}

CStreamManager::~CStreamManager()
{
    factories_.array.clear();
    mutex_.reset();
}

void CStreamManager::registerFactory(IStreamFactory* factory)
{
    P<IMutex> mutex = mutex_;
    MutexLock hold(mutex.get());
    factories_.array.append(P<IStreamFactory>(factory));
}

void CStreamManager::unregisterFactory(IStreamFactory* factory)
{
    P<IMutex> mutex = mutex_;
    MutexLock hold(mutex.get());
    TSimpleArray<P<IStreamFactory>>& list = factories_.array;
    for (std::int32_t i = 0; i < list.count(); ++i) {
        if (list[i].get() == factory) {
            list.removeAt(i);
            return;
        }
    }
}

template <class Stream, class Call> P<Stream> CStreamManager::walk(Call&& call)
{
    P<IMutex> mutex = mutex_;
    MutexLock hold(mutex.get());
    const TSimpleArray<P<IStreamFactory>>& list = factories_.array;
    std::vector<P<IStreamFactory>> snapshot(static_cast<std::size_t>(list.count()));
    for (std::int32_t i = 0; i < list.count(); ++i) snapshot[static_cast<std::size_t>(i)] = list[i];
    for (const P<IStreamFactory>& factory : snapshot)
        if (P<Stream> stream = call(*factory)) return stream;
    return nullptr;
}

template <class Stream> P<Stream> CStreamManager::found(P<Stream>&& stream, const IURI& uri)
{
    if (!stream) throw CFileNotFoundError(&uri);
    return std::move(stream);
}

P<IInStream> CStreamManager::tryOpenInStream(const IURI& uri, ShareMode share)
{
    return walk<IInStream>([&](IStreamFactory& factory) { return factory.tryOpenInStream(uri, share); });
}

P<IInStream> CStreamManager::openInStream(const IURI& uri, ShareMode share)
{
    return found(tryOpenInStream(uri, share), uri);
}

P<IResetableInStream> CStreamManager::tryOpenResetableInStream(const IURI& uri, ShareMode share)
{
    return walk<IResetableInStream>([&](IStreamFactory& factory) { return factory.tryOpenResetableInStream(uri, share); });
}

P<IResetableInStream> CStreamManager::openResetableInStream(const IURI& uri, ShareMode share)
{
    return found(tryOpenResetableInStream(uri, share), uri);
}

P<ISeekableInStream> CStreamManager::tryOpenSeekableInStream(const IURI& uri, ShareMode share)
{
    return walk<ISeekableInStream>([&](IStreamFactory& factory) { return factory.tryOpenSeekableInStream(uri, share); });
}

P<ISeekableInStream> CStreamManager::openSeekableInStream(const IURI& uri, ShareMode share)
{
    return found(tryOpenSeekableInStream(uri, share), uri);
}

P<IOutStream> CStreamManager::tryOpenOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return walk<IOutStream>([&](IStreamFactory& factory) { return factory.tryOpenOutStream(uri, share, creation, deleteOnClose); });
}

P<IOutStream> CStreamManager::openOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return found(tryOpenOutStream(uri, share, creation, deleteOnClose), uri);
}

P<IResetableOutStream> CStreamManager::tryOpenResetableOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return walk<IResetableOutStream>([&](IStreamFactory& factory) { return factory.tryOpenResetableOutStream(uri, share, creation, deleteOnClose); });
}

P<IResetableOutStream> CStreamManager::openResetableOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return found(tryOpenResetableOutStream(uri, share, creation, deleteOnClose), uri);
}

P<ISeekableOutStream> CStreamManager::tryOpenSeekableOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return walk<ISeekableOutStream>([&](IStreamFactory& factory) { return factory.tryOpenSeekableOutStream(uri, share, creation, deleteOnClose); });
}

P<ISeekableOutStream> CStreamManager::openSeekableOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return found(tryOpenSeekableOutStream(uri, share, creation, deleteOnClose), uri);
}

P<IIOStream> CStreamManager::tryOpenIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return walk<IIOStream>([&](IStreamFactory& factory) { return factory.tryOpenIOStream(uri, share, creation, deleteOnClose); });
}

P<IIOStream> CStreamManager::openIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return found(tryOpenIOStream(uri, share, creation, deleteOnClose), uri);
}

P<IResetableIOStream> CStreamManager::tryOpenResetableIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return walk<IResetableIOStream>([&](IStreamFactory& factory) { return factory.tryOpenResetableIOStream(uri, share, creation, deleteOnClose); });
}

P<IResetableIOStream> CStreamManager::openResetableIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return found(tryOpenResetableIOStream(uri, share, creation, deleteOnClose), uri);
}

P<ISeekableIOStream> CStreamManager::tryOpenSeekableIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return walk<ISeekableIOStream>([&](IStreamFactory& factory) { return factory.tryOpenSeekableIOStream(uri, share, creation, deleteOnClose); });
}

P<ISeekableIOStream> CStreamManager::openSeekableIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    return found(tryOpenSeekableIOStream(uri, share, creation, deleteOnClose), uri);
}

void createStreamManager(P<IStreamManager>& out)
{
    out = P<IStreamManager>::adopt(new CStreamManager());
    out->registerFactory(P<IStreamFactory>::adopt(new win32::CDiskStreamFactory).get());
}

P<IStreamManager>& getStreamManager()
{
    static const char key = 0;
    return CGlobalObjFactory::access<IStreamManager>(&key, createStreamManager);
}

} // namespace tavu
