#include "tavu/win32/CDiskStreamFactory.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/IURI.h"
#include "tavu/win32/CDiskIOStream.h"
#include "tavu/win32/CDiskInStream.h"
#include "tavu/win32/CDiskOutStream.h"

namespace tavu::win32 {

namespace {

bool serves(const IURI& uri)
{
    return !uri.hasScheme() || uri.isScheme(String("file"));
}

template <class T> P<T> inStream(const IURI& uri, ShareMode share)
{
    if (!serves(uri)) return nullptr;
    return P<T>::adopt(new CDiskInStream(uri, share));
}

template <class T> P<T> outStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    if (!serves(uri)) return nullptr;
    return P<T>::adopt(new CDiskOutStream(uri, share, creation, deleteOnClose));
}

template <class T> P<T> ioStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose)
{
    if (!serves(uri)) return nullptr;
    return P<T>::adopt(new CDiskIOStream(uri, share, creation, DiskAccess::readWrite, deleteOnClose));
}

template <class T> P<T> required(P<T> stream, const IURI& uri)
{
    if (!stream) throw CFileNotFoundError(&uri);
    return stream;
}

} // namespace

P<IInStream> CDiskStreamFactory::tryOpenInStream(const IURI& uri, ShareMode share)
{
    return inStream<IInStream>(uri, share);
}

P<IInStream> CDiskStreamFactory::openInStream(const IURI& uri, ShareMode share)
{
    return required(tryOpenInStream(uri, share), uri);
}

P<IResetableInStream> CDiskStreamFactory::tryOpenResetableInStream(const IURI& uri, ShareMode share)
{
    return inStream<IResetableInStream>(uri, share);
}

P<IResetableInStream> CDiskStreamFactory::openResetableInStream(const IURI& uri, ShareMode share)
{
    return required(tryOpenResetableInStream(uri, share), uri);
}

P<ISeekableInStream> CDiskStreamFactory::tryOpenSeekableInStream(const IURI& uri, ShareMode share)
{
    return inStream<ISeekableInStream>(uri, share);
}

P<ISeekableInStream> CDiskStreamFactory::openSeekableInStream(const IURI& uri, ShareMode share)
{
    return required(tryOpenSeekableInStream(uri, share), uri);
}

P<IOutStream> CDiskStreamFactory::tryOpenOutStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                   bool deleteOnClose)
{
    return outStream<IOutStream>(uri, share, creation, deleteOnClose);
}

P<IOutStream> CDiskStreamFactory::openOutStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                bool deleteOnClose)
{
    return required(tryOpenOutStream(uri, share, creation, deleteOnClose), uri);
}

P<IResetableOutStream> CDiskStreamFactory::tryOpenResetableOutStream(const IURI& uri, ShareMode share,
                                                                     CreationMode creation, bool deleteOnClose)
{
    return outStream<IResetableOutStream>(uri, share, creation, deleteOnClose);
}

P<IResetableOutStream> CDiskStreamFactory::openResetableOutStream(const IURI& uri, ShareMode share,
                                                                  CreationMode creation, bool deleteOnClose)
{
    return required(tryOpenResetableOutStream(uri, share, creation, deleteOnClose), uri);
}

P<ISeekableOutStream> CDiskStreamFactory::tryOpenSeekableOutStream(const IURI& uri, ShareMode share,
                                                                   CreationMode creation, bool deleteOnClose)
{
    return outStream<ISeekableOutStream>(uri, share, creation, deleteOnClose);
}

P<ISeekableOutStream> CDiskStreamFactory::openSeekableOutStream(const IURI& uri, ShareMode share,
                                                                CreationMode creation, bool deleteOnClose)
{
    return required(tryOpenSeekableOutStream(uri, share, creation, deleteOnClose), uri);
}

P<IIOStream> CDiskStreamFactory::tryOpenIOStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                 bool deleteOnClose)
{
    return ioStream<IIOStream>(uri, share, creation, deleteOnClose);
}

P<IIOStream> CDiskStreamFactory::openIOStream(const IURI& uri, ShareMode share, CreationMode creation,
                                              bool deleteOnClose)
{
    return required(tryOpenIOStream(uri, share, creation, deleteOnClose), uri);
}

P<IResetableIOStream> CDiskStreamFactory::tryOpenResetableIOStream(const IURI& uri, ShareMode share,
                                                                   CreationMode creation, bool deleteOnClose)
{
    return ioStream<IResetableIOStream>(uri, share, creation, deleteOnClose);
}

P<IResetableIOStream> CDiskStreamFactory::openResetableIOStream(const IURI& uri, ShareMode share,
                                                                CreationMode creation, bool deleteOnClose)
{
    return required(tryOpenResetableIOStream(uri, share, creation, deleteOnClose), uri);
}

P<ISeekableIOStream> CDiskStreamFactory::tryOpenSeekableIOStream(const IURI& uri, ShareMode share,
                                                                 CreationMode creation, bool deleteOnClose)
{
    return ioStream<ISeekableIOStream>(uri, share, creation, deleteOnClose);
}

P<ISeekableIOStream> CDiskStreamFactory::openSeekableIOStream(const IURI& uri, ShareMode share,
                                                              CreationMode creation, bool deleteOnClose)
{
    return required(tryOpenSeekableIOStream(uri, share, creation, deleteOnClose), uri);
}

} // namespace tavu::win32
