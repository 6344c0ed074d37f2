#pragma once
#include "tavu/CObject.h"
#include "tavu/IStreamManager.h"
#include "tavu/WArray.h"

#include <vector>

namespace tavu {

class IMutex;

// The stream manager: it knows no scheme itself and asks its factories, in registration
// order, until one answers with a stream. Its one mutex is held for the whole of a walk,
// the factories' own calls included, so streams are opened through it one at a time; it is
// re-entrant, so a factory may open another stream through the manager on the same thread.
// A factory that throws ends the walk; the exception reaches the caller unchanged and the
// mutex is released on the way out.
class CStreamManager : public CObject, public virtual IStreamManager {
public:
    // Starts with no factories.
    CStreamManager();
    ~CStreamManager() override;

    void registerFactory(IStreamFactory* factory) override;
    void unregisterFactory(IStreamFactory* factory) override;

    // Each tryOpen asks the factories with the same operation and arguments and answers the
    // first stream, or null; each open calls the tryOpen of its kind (virtually) and throws
    // CFileNotFoundError for the URI when that gives null.
    P<IInStream> tryOpenInStream(const IURI& uri, ShareMode share) override;
    P<IInStream> openInStream(const IURI& uri, ShareMode share) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, ShareMode share) override;
    P<IResetableInStream> openResetableInStream(const IURI& uri, ShareMode share) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, ShareMode share) override;
    P<ISeekableInStream> openSeekableInStream(const IURI& uri, ShareMode share) override;
    P<IOutStream> tryOpenOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IOutStream> openOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IResetableOutStream> openResetableOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IIOStream> tryOpenIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IIOStream> openIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IResetableIOStream> openResetableIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;

private:
    // The walk runs over the list as it stood when the walk began, each entry holding a
    // reference, so a factory that registers or removes factories from inside its own call
    // changes the next walk, not this one.
    template <class Stream, class Call> P<Stream> walk(Call&& call);
    template <class Stream> static P<Stream> found(P<Stream>&& stream, const IURI& uri);

    P<IMutex> mutex_;
    TCleaningSimpleArray<P<IStreamFactory>> factories_;
};

// Makes a manager and hands its first reference to out.
void createStreamManager(P<IStreamManager>& out);

} // namespace tavu
