#include "tavu/CCastError.h"
#include "tavu/CEndOfEnumError.h"
#include "tavu/CEndOfStreamError.h"
#include "tavu/CError.h"
#include "tavu/CFileAccessDeniedError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CInvalidObjectStateError.h"
#include "tavu/CInvalidVolumeIDError.h"
#include "tavu/CJsonParserError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CNoSuchObjectError.h"
#include "tavu/COutOfmemoryException.h"
#include "tavu/CParseError.h"
#include "tavu/CReadOnlyError.h"
#include "tavu/CStreamClosedError.h"
#include "tavu/CURI.h"
#include "tavu/CURIFormatError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"

#include "stringPrinting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavu;

namespace {

std::string text(const String& s) { return narrowText(toUTF8(s)); }
bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class CThing : public CObject {};

// Refuses every cast.
class CRefusing : public CObject {
public:
    bool queryCast(const std::type_info&, IBase*&, const CastAlternative*&) override { return false; }
};

// Names a delegate that refuses.
class CDelegating : public CObject {
public:
    bool queryCast(const std::type_info&, IBase*& delegate, const CastAlternative*&) override
    {
        delegate = &target;
        return true;
    }
    CRefusing target;
};

} // namespace

TEST(ExceptionTest, ErrorDefaults)
{
    CError e;
    EXPECT_EQ(e.getTypeName(), "Error");
    EXPECT_EQ(e.getMessage(), "Unspecified error");
    CError empty(String::emptyUTF8());
    EXPECT_TRUE(empty.getMessage().isEmpty());
    EXPECT_EQ(CParseError("Error parsing integer.").getTypeName(), "Parse error");
    EXPECT_EQ(CJsonParserError("x").getTypeName(), "JSONParser Error");
    EXPECT_EQ(CInvalidVolumeIDError("ABC").getMessage(), "Invalid volume id: ABC");
    EXPECT_EQ(CInvalidVolumeIDError("ABC").getTypeName(), "Invalid Volume ID Error");
    EXPECT_EQ(CNoSuchObjectError().getMessage(), "No such object.");
    EXPECT_EQ(CReadOnlyError("Disc").getMessage(), "The object Disc is read-only and cannot be changed.");
    COutOfmemoryException oom(String(), 4096);
    EXPECT_EQ(oom.getTypeName(), "OutOfMemory");
    EXPECT_EQ(oom.getMessage(), "Unspecified error");
    EXPECT_EQ(oom.getRequestedSize(), 4096u);
}

TEST(ExceptionTest, ObjectErrorTexts)
{
    EXPECT_EQ(CObjectError(nullptr, nullptr).getMessage(), "unknown object");
    P<CThing> thing = P<CThing>::adopt(new CThing);
    String desc = String("object: ") + thing->toString();
    CObjectError twice(thing.get(), nullptr, "<%OBJECTDESC%|%OBJECTDESC%>");
    EXPECT_EQ(twice.getMessage(), "<" + desc + "|" + desc + ">");
    EXPECT_EQ(twice.getTypeName(), "Object error");
    EXPECT_TRUE(text(CObjectError(nullptr, &typeid(CThing)).getMessage()).find("object class: ") == 0);

    EXPECT_EQ(CInvalidArgError("", "").getMessage(),
              "An invalid argument was passed to method 'unspecified method' of 'unknown object': unspecified argument");
    EXPECT_EQ(CInvalidArgError("count", "read").getMessage(),
              "An invalid argument was passed to method 'read' of 'unknown object': count");
    EXPECT_EQ(CMethodNotImplementedError("").getMessage(), "Method not implemented (unknown object): unspecified method.");
    EXPECT_EQ(CMethodNotImplementedError("seek").getMessage(), "Method not implemented (unknown object): seek.");
    EXPECT_EQ(CInvalidObjectStateError("closed").getMessage(), "The object is in an invalid state (unknown object): closed.");
    EXPECT_EQ(CEndOfEnumError().getMessage(),
              "The object is in an invalid state (unknown object): end of enumeration already reached.");
}

TEST(ExceptionTest, CastErrorNamesTheClassNotTheText)
{
    CThing thing;
    CCastError e(&thing, typeid(IBase));
    std::string message = text(e.getMessage());
    EXPECT_EQ(e.getTypeName(), "Cast error");
    EXPECT_TRUE(message.find("Error casting a '") == 0) << message;
    EXPECT_TRUE(message.find("CThing' object to '") != std::string::npos) << message;
    EXPECT_TRUE(message.find(" object' object") == std::string::npos) << message;
    EXPECT_TRUE(endsWith(message, "IBase'.")) << message;
}

TEST(ExceptionTest, CheckedCastOfTheBase)
{
    EXPECT_EQ(checkedCastBase(nullptr), nullptr);
    CThing thing;
    EXPECT_EQ(checkedCastBase(&thing), &thing);
    CRefusing refusing;
    EXPECT_THROW(checkedCastBase(&refusing), CCastError);
    CDelegating delegating;
    EXPECT_THROW(checkedCastBase(&delegating), CCastError);
}

TEST(ExceptionTest, ObjectText)
{
    CThing thing;
    std::string s = text(thing.toString());
    EXPECT_TRUE(endsWith(s, "CThing object")) << s;
    EXPECT_EQ(s.find("class "), 0u) << s;
}

TEST(ExceptionTest, UriErrors)
{
    CURI uri(String("file:///c:/data/a.iso"));
    CFileNotFoundError notFound(&uri);
    EXPECT_EQ(notFound.getTypeName(), "FileNotFoundError");
    // A local file is named by its Windows path, anything else by the URI's text.
    EXPECT_EQ(notFound.getMessage(), String("The file 'c:\\data\\a.iso' was not found."));
    CURI remote(String("x://h/p.iso"));
    EXPECT_EQ(CFileNotFoundError(&remote).getMessage(), String("The file 'x://h/p.iso' was not found."));
    ASSERT_TRUE(notFound.getURI());
    EXPECT_NE(notFound.getURI().get(), static_cast<IURI*>(&uri));
    EXPECT_EQ(notFound.getURI()->toString(), uri.toString());
    EXPECT_EQ(CFileNotFoundError("(read)", &uri).getMessage(), notFound.getMessage() + " (read)");
    EXPECT_EQ(CFileNotFoundError().getMessage(), "The file could not be found.");
    EXPECT_FALSE(CFileNotFoundError().getURI());
    EXPECT_EQ(CFileAccessDeniedError(&uri).getMessage(), String("Access to the file 'c:\\data\\a.iso' was denied."));

    EXPECT_EQ(CURIError("at %URI%", nullptr).getMessage(), "at <uri unknown>");
    EXPECT_EQ(CURIError("at %URI%", &uri).getMessage(), String("at ") + uri.toString());
    EXPECT_EQ(CURIError(String(), &uri).getMessage(), "Unspecified error");
    EXPECT_EQ(CURIFormatError(nullptr).getMessage(), "The URI has an invalid format.");
    EXPECT_EQ(CURIFormatError(&uri).getMessage(), String("The URI ('") + uri.toString() + "') has an invalid format.");
    EXPECT_TRUE(CURIFormatError(&uri).getURI());
    EXPECT_EQ(CURITypeNotSupportedError(nullptr).getMessage(), "This type URI is not supported.");
    EXPECT_TRUE(CURITypeNotSupportedError(&uri).getURI());
    EXPECT_EQ(CStreamClosedError().getMessage(), "The stream has been closed.");
    EXPECT_EQ(CEndOfStreamError().getMessage(), "Unexpected end of data stream.");
    CEndOfStreamError end(&uri);
    EXPECT_EQ(end.getMessage(), String("Unexpected end of data stream (uri: '") + uri.toString() + "').");
    ASSERT_TRUE(end.getURI());
    EXPECT_TRUE(end.getURI()->equals(uri));
    EXPECT_NE(end.getURI().get(), static_cast<const IURI*>(&uri));
}

TEST(ExceptionTest, CloneIsAPlainException)
{
    CURI uri(String("file:///c:/x"));
    CFileNotFoundError original(&uri);
    P<CException> copy = original.clone();
    EXPECT_EQ(typeid(*copy), typeid(CException));
    EXPECT_EQ(copy->getTypeName(), "FileNotFoundError");
    EXPECT_EQ(copy->getMessage(), original.getMessage());
    EXPECT_EQ(dynamic_cast<CURIError*>(copy.get()), nullptr);
    EXPECT_EQ(copy->referenceCount(), 1);
}

TEST(ExceptionTest, WhatGivesNarrowText)
{
    // A terminated code-page message is handed out as it is.
    static const char literal[] = "plain text";
    CError own{String(literal)};
    EXPECT_EQ(own.what(), literal);

    CError wide{String(L"caf\u00E9 \u2603!")};
    std::string first = wide.what();
    EXPECT_EQ(first.find("caf"), 0u);
    EXPECT_EQ(first.find('\xE2'), std::string::npos);  // no UTF-8 bytes of the snowman
    EXPECT_EQ(first.back(), '!');
    CError other{String(L"second")};
    const char* second = other.what();
    EXPECT_STREQ(second, "second");
    EXPECT_EQ(std::strlen(second), 6u);

    try {
        throw CInvalidArgError("n", "f");
    } catch (const std::exception& e) {
        EXPECT_TRUE(endsWith(e.what(), ": n"));
    }
}
