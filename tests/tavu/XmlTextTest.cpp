// Texts from outside put into a TinyXML tree: what a document then prints is XML 1.0 that a
// strict reader takes, with the forbidden control characters written out as \xNN.
#include "tavu/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlAllowedText, OnlyTheForbiddenControlCharactersAreWrittenOut)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain \xC3\xA4 & <b>", "plain \xC3\xA4 & <b>"},
        {std::string("\x01title\x1F", 7), "\\x01title\\x1F"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\tLF\nCR\r", "tab\tLF\nCR\r"},
        {"\x0B\x0C\x1B", "\\x0B\\x0C\\x1B"},
        // A backslash is no escape of ours: it stays, even before "x01".
        {"C:\\x01\\", "C:\\x01\\"},
        {"\x7F\x20", "\x7F\x20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tavu::xmlAllowedText(c.in), c.out) << c.in;
}

TEST(XmlAllowedText, EveryTextAndAttributeOfTheTreeBeforeItIsPrinted)
{
    TiXmlDocument document;
    TiXmlElement root("report");
    root.SetAttribute("id", "A\x02");
    root.SetAttribute("plain", "x\\y");
    TiXmlElement inner("inner");
    inner.SetAttribute("deep", "\x03");
    inner.InsertEndChild(TiXmlText("t\x1Fu\tv"));
    TiXmlElement deeper("deeper");
    deeper.InsertEndChild(TiXmlText("\x04"));
    inner.InsertEndChild(deeper);
    root.InsertEndChild(inner);
    root.InsertEndChild(TiXmlText("w\x05"));
    document.InsertEndChild(root);

    tavu::makeXmlAllowed(document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    const std::string printed = printer.CStr();
    // The tab's reference is the only one: XML 1.0 allows it.
    for (std::size_t at = printed.find("&#x"); at != std::string::npos; at = printed.find("&#x", at + 1))
        EXPECT_EQ(printed.substr(at, 6), "&#x09;") << printed;

    TiXmlDocument back;
    back.Parse(printed.c_str());
    ASSERT_FALSE(back.Error()) << back.ErrorDesc();
    const TiXmlElement* r = back.RootElement();
    EXPECT_STREQ(r->Attribute("id"), "A\\x02");
    EXPECT_STREQ(r->Attribute("plain"), "x\\y");
    const TiXmlElement* i = r->FirstChildElement("inner");
    EXPECT_STREQ(i->Attribute("deep"), "\\x03");
    EXPECT_STREQ(i->GetText(), "t\\x1Fu\tv");
    EXPECT_STREQ(i->FirstChildElement("deeper")->GetText(), "\\x04");
    EXPECT_STREQ(r->LastChild()->Value(), "w\\x05");
}

} // namespace
