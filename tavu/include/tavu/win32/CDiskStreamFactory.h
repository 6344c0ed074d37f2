#pragma once
#include "tavu/CObject.h"
#include "tavu/IStreamFactory.h"

namespace tavu::win32 {

// Opens disk streams for "file" URIs and URIs without scheme; any other URI makes a tryOpen
// answer null before a file is touched. Errors of opening the file pass through both forms
// unchanged; an open form throws CFileNotFoundError where its tryOpen gave null.
class CDiskStreamFactory : public CObject, public virtual IStreamFactory {
public:
    P<IInStream> tryOpenInStream(const IURI& uri, ShareMode share) override;
    P<IInStream> openInStream(const IURI& uri, ShareMode share) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, ShareMode share) override;
    P<IResetableInStream> openResetableInStream(const IURI& uri, ShareMode share) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, ShareMode share) override;
    P<ISeekableInStream> openSeekableInStream(const IURI& uri, ShareMode share) override;
    P<IOutStream> tryOpenOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IOutStream> openOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                     bool deleteOnClose) override;
    P<IResetableOutStream> openResetableOutStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                  bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                   bool deleteOnClose) override;
    P<ISeekableOutStream> openSeekableOutStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                bool deleteOnClose) override;
    P<IIOStream> tryOpenIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IIOStream> openIOStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                   bool deleteOnClose) override;
    P<IResetableIOStream> openResetableIOStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, ShareMode share, CreationMode creation,
                                                 bool deleteOnClose) override;
    P<ISeekableIOStream> openSeekableIOStream(const IURI& uri, ShareMode share, CreationMode creation,
                                              bool deleteOnClose) override;
};

} // namespace tavu::win32
