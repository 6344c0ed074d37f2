#pragma once
// Opening streams from URIs. Each kind comes as a pair: tryOpen answers null when the
// factory does not handle the URI, open throws instead. Neither keeps or counts the URI.
// Factories may throw from either form when they handle the URI but cannot open it.
#include "tavu/CreationMode.h"
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/ShareMode.h"

namespace tavu {

class IURI;
class IInStream;
class IResetableInStream;
class ISeekableInStream;
class IOutStream;
class IResetableOutStream;
class ISeekableOutStream;
class IIOStream;
class IResetableIOStream;
class ISeekableIOStream;

class IStreamFactory : public virtual IBase {
public:
    virtual P<IInStream> tryOpenInStream(const IURI& uri, ShareMode share) = 0;                   // slot 0
    virtual P<IInStream> openInStream(const IURI& uri, ShareMode share) = 0;                      // slot 1
    virtual P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, ShareMode share) = 0; // slot 2
    virtual P<IResetableInStream> openResetableInStream(const IURI& uri, ShareMode share) = 0;    // slot 3
    virtual P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, ShareMode share) = 0;   // slot 4
    virtual P<ISeekableInStream> openSeekableInStream(const IURI& uri, ShareMode share) = 0;      // slot 5
    virtual P<IOutStream> tryOpenOutStream(const IURI& uri, ShareMode share, CreationMode creation,
                                           bool deleteOnClose) = 0;                               // slot 6
    virtual P<IOutStream> openOutStream(const IURI& uri, ShareMode share, CreationMode creation,
                                        bool deleteOnClose) = 0;                                  // slot 7
    virtual P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, ShareMode share,
                                                             CreationMode creation,
                                                             bool deleteOnClose) = 0;             // slot 8
    virtual P<IResetableOutStream> openResetableOutStream(const IURI& uri, ShareMode share,
                                                          CreationMode creation,
                                                          bool deleteOnClose) = 0;                // slot 9
    virtual P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, ShareMode share,
                                                           CreationMode creation,
                                                           bool deleteOnClose) = 0;               // slot 10
    virtual P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, ShareMode share,
                                                        CreationMode creation,
                                                        bool deleteOnClose) = 0;                  // slot 11
    virtual P<IIOStream> tryOpenIOStream(const IURI& uri, ShareMode share, CreationMode creation,
                                         bool deleteOnClose) = 0;                                 // slot 12
    virtual P<IIOStream> openIOStream(const IURI& uri, ShareMode share, CreationMode creation,
                                      bool deleteOnClose) = 0;                                    // slot 13
    virtual P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, ShareMode share,
                                                           CreationMode creation,
                                                           bool deleteOnClose) = 0;               // slot 14
    virtual P<IResetableIOStream> openResetableIOStream(const IURI& uri, ShareMode share,
                                                        CreationMode creation,
                                                        bool deleteOnClose) = 0;                  // slot 15
    virtual P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, ShareMode share,
                                                         CreationMode creation,
                                                         bool deleteOnClose) = 0;                 // slot 16
    virtual P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, ShareMode share,
                                                      CreationMode creation,
                                                      bool deleteOnClose) = 0;                    // slot 17
};

} // namespace tavu
