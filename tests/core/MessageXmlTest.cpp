// Messages as XML through ORBX_GetXMLFromMessageID, read back with TinyXML. One document is
// also written to the build tree, where a Linux-side CTest check runs xmllint over it.
#include "OrbxDll.h"

#include "tinyxml.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;

namespace {

class MessageXml : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
        props = dll.call<void*>("ORBX_CreateProperties");
    }
    void TearDown() override
    {
        releaseSlot(props);
        for (void* s : strings)
            releaseSlot(s);
        releaseSlot(manager);
    }

    void* str(const char* text)
    {
        void* s = callSlot<void*>(manager, 26, text, std::int32_t(-1));
        strings.push_back(s);
        return s;
    }
    void set(const char* name, std::uint32_t value, std::int32_t type) { callSlot<void>(props, 16, name, value, type); }
    void setString(const char* name, const char* text)
    {
        set(name, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(str(text))), 4);
    }
    void setUtf8String(const char* name, const char* text)
    {
        void* s = callSlot<void*>(manager, 41, text, std::int32_t(-1));
        strings.push_back(s);
        set(name, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(s)), 4);
    }

    std::string xml(std::int32_t id, void* parameters)
    {
        void* s = dll.call<void*>("ORBX_GetXMLFromMessageID", id, parameters);
        if (!s)
            return "<null>";
        std::string text = callSlot<const char*>(s, 4);
        releaseSlot(s);
        return text;
    }

    // The root of the parsed document; the test fails when it does not parse.
    const TiXmlElement* parse(const std::string& text)
    {
        doc.Clear();
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc() << "\n" << text;
        return doc.RootElement();
    }

    static std::vector<std::string> childNames(const TiXmlElement* e)
    {
        std::vector<std::string> names;
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            names.push_back(c->Value());
        return names;
    }

    static std::vector<std::string> attributeNames(const TiXmlElement* e)
    {
        std::vector<std::string> names;
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
            names.push_back(a->Name());
        return names;
    }

    OrbxDll dll;
    void* manager = nullptr;
    void* props = nullptr;
    std::vector<void*> strings;
    TiXmlDocument doc;
};

using Names = std::vector<std::string>;

TEST_F(MessageXml, FileErrorWithItsLocationAndWindowsCode)
{
    setString("%_FILENAME%", "C:\\a b.txt");
    setString("FILENAME", "C:\\a b.txt");
    set("%_LASTERROR%", 5, 1);
    set("LASTERROR", 5, 1);
    std::string text = xml(-19, props);
    const TiXmlElement* root = parse(text);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "error");
    EXPECT_EQ(attributeNames(root), (Names{"xmlns:win32", "xmlns:orbx"}));
    EXPECT_EQ(childNames(root), (Names{"orbx:code", "location", "win32:code"}));
    EXPECT_STREQ(root->FirstChildElement("orbx:code")->Attribute("value"), "ids_file_io_error");
    EXPECT_STREQ(root->FirstChildElement("location")->Attribute("ref"), "file:///C:/a%20b.txt");
    EXPECT_STREQ(root->FirstChildElement("win32:code")->Attribute("value"), "5");
    EXPECT_EQ(text.find("<?xml"), std::string::npos) << "no declaration";
    EXPECT_NE(text.find("\n\t<orbx:code"), std::string::npos) << "children on lines of their own, tab-indented";

    // Kept for the xmllint check that runs on Linux after this program (a Linux path).
    if (const char* path = std::getenv("ORBX_MESSAGE_XML_OUT")) {
        std::ofstream out(std::string("Z:") + path, std::ios::binary);
        out << text;
    }
}

TEST_F(MessageXml, RootByClassAndCodeByKey)
{
    struct { std::int32_t id; const char* root; const char* attribute; const char* value; } cases[] = {
        {-120, "error", "value", "ids_memory_allocation_failed"},
        {37, "status", "value", nullptr},
        {33, "debug", "value", nullptr},
        {0, "debug", "value", nullptr},
        {-100, "warning", "value", "ids_error_dvdvideoparsing_bupstartsectormismatch"},
        {-117, "error", "value_numeric", "-117"},
        {500, "error", "value_numeric", "500"},
    };
    for (auto& c : cases) {
        const TiXmlElement* root = parse(xml(c.id, nullptr));
        ASSERT_NE(root, nullptr) << c.id;
        EXPECT_STREQ(root->Value(), c.root) << c.id;
        EXPECT_EQ(childNames(root), (Names{"orbx:code"})) << c.id;
        EXPECT_EQ(attributeNames(root), (Names{"xmlns:orbx"})) << c.id;
        const char* v = root->FirstChildElement()->Attribute(c.attribute);
        ASSERT_NE(v, nullptr) << c.id;
        if (c.value) {
            EXPECT_STREQ(v, c.value) << c.id;
        }
    }
}

TEST_F(MessageXml, SenseComesLastAndOtherParametersBecomeOrbxElements)
{
    set("SENSEKEY", 3, 1);
    set("%_SENSEKEY%", 3, 1);
    set("ASC", 0x11, 1);
    set("BYTES", 1000, 1);
    set("ASCQ", 5, 2);
    std::string text = xml(-73, props);
    const TiXmlElement* root = parse(text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(attributeNames(root), (Names{"xmlns:orbx", "xmlns:scsi"}));
    EXPECT_EQ(childNames(root), (Names{"orbx:code", "orbx:bytes", "scsi:sense"}));
    const TiXmlElement* sense = root->FirstChildElement("scsi:sense");
    EXPECT_EQ(attributeNames(sense), (Names{"key", "asc", "ascq"}));
    EXPECT_STREQ(sense->Attribute("key"), "3");
    EXPECT_STREQ(sense->Attribute("asc"), "11");
    EXPECT_STREQ(sense->Attribute("ascq"), "05");
    EXPECT_STREQ(root->FirstChildElement("orbx:bytes")->Attribute("value"), "1000");
}

TEST_F(MessageXml, ValuesByType)
{
    float f = -2.75f;
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    set("Neg", static_cast<std::uint32_t>(-4), 1);
    set("Ratio", bits, 3);
    setString("Label", "a \"b\" & <c>");
    setUtf8String("MESSAGE", "drive said \xC3\xA9");
    set("Odd", 1, 9);
    const TiXmlElement* root = parse(xml(59, props));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->FirstChildElement("orbx:neg")->Attribute("value"), "-4");
    EXPECT_STREQ(root->FirstChildElement("orbx:ratio")->Attribute("value"), "-2");
    EXPECT_STREQ(root->FirstChildElement("orbx:label")->Attribute("value"), "a \"b\" & <c>");
    const TiXmlElement* message = root->FirstChildElement("message");
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message->Attribute("xml:lang"), "en");
    EXPECT_STREQ(message->GetText(), "drive said \xC3\xA9");
    EXPECT_EQ(root->FirstChildElement("orbx:odd")->Attribute("value"), nullptr);
}

// XML 1.0 forbids these characters even as references; a text from a drive or a caller may
// hold them all the same.
TEST_F(MessageXml, ControlCharactersOfTheParametersAreWrittenOut)
{
    setString("Label", "a\x01" "b\\x01");
    setUtf8String("MESSAGE", "drive said \x1F\tok");
    const std::string text = xml(59, props);
    EXPECT_EQ(text.find("&#x01;"), std::string::npos) << text;
    EXPECT_EQ(text.find("&#x1F;"), std::string::npos) << text;
    const TiXmlElement* root = parse(text);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->FirstChildElement("orbx:label")->Attribute("value"), "a\\x01b\\x01");
    EXPECT_STREQ(root->FirstChildElement("message")->GetText(), "drive said \\x1F\tok");
}

TEST_F(MessageXml, ElementNamesFromAnyPropertyNameStayWellFormed)
{
    struct { const char* property; const char* element; } cases[] = {
        {"Track:Number", "orbx:track-number"},
        {"A::B", "orbx:a-b"},
        {"two words", "orbx:two-words"},
        {"x\"/><evil a=\"", "orbx:x-evil-a"},
        {"<>", "orbx:parameter"},
        {"9lives", "orbx:_9lives"},
        {"caf\xC3\xA9", "orbx:caf"},
    };
    for (auto& c : cases) {
        void* p = dll.call<void*>("ORBX_CreateProperties");
        callSlot<void>(p, 16, c.property, std::uint32_t(1), std::int32_t(1));
        const TiXmlElement* root = parse(xml(-120, p));
        releaseSlot(p);
        ASSERT_NE(root, nullptr) << c.property;
        EXPECT_EQ(childNames(root), (Names{"orbx:code", c.element})) << c.property;
    }
}

TEST_F(MessageXml, PlaceholderDuplicatesProduceNothingButALonePercentDoes)
{
    set("%_DT%", 5, 1);
    set("%", 1, 1);
    const TiXmlElement* root = parse(xml(-92, props));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(childNames(root), (Names{"orbx:code", "orbx:parameter"}));
}

TEST(MessageXmlWithoutManager, AnswersNull)
{
    OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    EXPECT_EQ(dll.call<void*>("ORBX_GetXMLFromMessageID", std::int32_t(-19), static_cast<void*>(nullptr)), nullptr);
}

} // namespace
