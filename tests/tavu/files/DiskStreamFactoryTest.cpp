// The disk stream factory: which URIs it serves, the open forms over the try forms, errors
// passed through unchanged, and the stream manager that the library makes with it.
#include "FilesTestSupport.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/IIOStream.h"
#include "tavu/IInStream.h"
#include "tavu/IOutStream.h"
#include "tavu/ISeekableIOStream.h"
#include "tavu/ISeekableInStream.h"
#include "tavu/IStreamManager.h"
#include "tavu/win32/CDiskStreamFactory.h"

using files::ScratchFolder;
using tavu::CreationMode;
using tavu::P;
using tavu::ShareMode;
using tavu::win32::CDiskStreamFactory;

namespace {

TEST(DiskStreamFactory, OtherSchemesGetNoStreamAndTheOpenFormNamesTheURI)
{
    CDiskStreamFactory factory;
    for (const char* text : {"registry:/HKEY_CURRENT_USER/Software", "shellid:/14001f50e04fd020ea3a6910a2d808002b30309d/"}) {
        P<tavu::IURI> u = files::uri(text);
        EXPECT_FALSE(factory.tryOpenInStream(*u, ShareMode::Read)) << text;
        EXPECT_FALSE(factory.tryOpenSeekableIOStream(*u, ShareMode::None, CreationMode::CreateOrTruncate, false)) << text;
        try {
            factory.openInStream(*u, ShareMode::Read);
            ADD_FAILURE() << text;
        } catch (const tavu::CFileNotFoundError& e) {
            ASSERT_TRUE(e.getURI());
            EXPECT_EQ(e.getURI()->toString(), tavu::String(text));
        }
    }
}

TEST(DiskStreamFactory, FileAndSchemelessURIsOpenTheSameFile)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "hello");
    CDiskStreamFactory factory;
    P<tavu::IURI> withScheme = files::fileURI(dir / L"a.txt");
    P<tavu::IURI> withoutScheme = P<tavu::IURI>::adopt(new tavu::CURI(tavu::String(), withScheme->getPath(), tavu::String(),
                                                        tavu::String(), tavu::String(), tavu::String(), tavu::String()));
    ASSERT_FALSE(withoutScheme->hasScheme());
    for (tavu::IURI* u : {withScheme.get(), withoutScheme.get()}) {
        P<tavu::ISeekableInStream> in = factory.openSeekableInStream(*u, ShareMode::Read);
        char b[5];
        in->readFully(b, 5);
        EXPECT_EQ(std::string(b, 5), "hello");
    }
}

TEST(DiskStreamFactory, TryOpenPassesOpeningErrorsOnInsteadOfNull)
{
    ScratchFolder dir;
    CDiskStreamFactory factory;
    P<tavu::IURI> missing = files::fileURI(dir / L"missing.txt");
    EXPECT_THROW(factory.tryOpenInStream(*missing, ShareMode::Read), tavu::CFileNotFoundError);
    EXPECT_THROW(factory.tryOpenOutStream(*missing, static_cast<ShareMode>(7), CreationMode::CreateOrTruncate, false),
                 tavu::CInvalidArgError);
}

TEST(DiskStreamFactory, ATemporaryInOutStreamTakesItsFileWithIt)
{
    ScratchFolder dir;
    CDiskStreamFactory factory;
    P<tavu::IIOStream> io =
        factory.tryOpenIOStream(*files::fileURI(dir / L"t.tmp"), ShareMode::None, CreationMode::CreateOrTruncate, true);
    ASSERT_TRUE(io);
    io->write("abc", 3);
    EXPECT_TRUE(files::exists(dir / L"t.tmp"));
    io->close();
    io.reset();
    EXPECT_FALSE(files::exists(dir / L"t.tmp"));
}

TEST(DiskStreamFactory, TheStreamManagerOpensFilesThroughIt)
{
    ScratchFolder dir;
    P<tavu::IURI> u = files::fileURI(dir / L"m.txt");
    {
        P<tavu::IOutStream> out = tavu::getStreamManager()->openOutStream(*u, ShareMode::None, CreationMode::CreateOrTruncate, false);
        out->write("through the manager", 19);
    }
    EXPECT_EQ(files::readFile(dir / L"m.txt"), "through the manager");
    P<tavu::IInStream> in = tavu::getStreamManager()->openInStream(*u, ShareMode::Read);
    EXPECT_EQ(in->getSize(), 19);
}

} // namespace
