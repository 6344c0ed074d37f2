// The settings stores read a file named by a URI: each input is written to a file in the
// prefix's temporary folder and opened as the stores open their files.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "tavu/CException.h"
#include "tavu/CJsonValueStoreFactory.h"
#include "tavu/CURI.h"
#include "tavu/CXmlValueStoreFactory.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/stringConv.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace fuzz {

namespace {

// One file per store kind and process, named by the file URI the stores open.
class StoreFile {
public:
    // Turns the file's path into the path part of a file URI: a leading slash is added and
    // backslashes become slashes, so C:\t\a.xml becomes /C:/t/a.xml.
    explicit StoreFile(const wchar_t* extension) : file_(extension)
    {
        std::wstring p = L"/" + file_.path();
        for (wchar_t& c : p)
            if (c == L'\\') c = L'/';
        tavu::String none;
        uri_ = tavu::P<tavu::CURI>::adopt(
            new tavu::CURI(tavu::String(L"file"), tavu::fromWChar(p.c_str()), tavu::String(L""), none, none, none, none));
    }

    // Replaces the file's content and returns the same URI each time. The reference stays valid as
    // long as this object lives, which is why the feeders keep theirs static.
    const tavu::IURI& write(const Bytes& bytes)
    {
        file_.write(bytes);
        return *uri_;
    }

private:
    InputFile file_;
    tavu::P<tavu::CURI> uri_;
};

// What a program reads from its settings: values of each kind and two levels of sub-stores.
void readValues(tavu::IValueStore& store, int depth)
{
    using tavu::String;
    // Each value that exists is asked for as every kind, whatever its own kind is. Every load has
    // its own try, so that one refused conversion does not keep the following ones from running.
    for (const char* name : {"Title", "Count", "Size", "Enabled", "Ratio", "Data", "Left", "Back"}) {
        String key(name);
        if (!store.hasValue(key)) continue;
        try { store.loadString(key, String(), nullptr); } catch (const tavu::CException&) {}
        try { store.loadInt(key, 0, nullptr); } catch (const tavu::CException&) {}
        try { store.loadInt64(key, 0, nullptr); } catch (const tavu::CException&) {}
        try { store.loadBool(key, false, nullptr); } catch (const tavu::CException&) {}
        try { store.loadDouble(key, 0, nullptr); } catch (const tavu::CException&) {}
        try { store.loadBinary(key, nullptr, nullptr); } catch (const tavu::CException&) {}
    }
    // The depth ends the recursion: called with 2, it reads the top store, its sub-stores and
    // theirs, such as Window and then Colors.
    if (depth == 0) return;
    for (const char* name : {"Window", "Colors", "Empty"})
        if (store.hasSubStore(String(name)))
            readValues(*store.getSubStore(String(name), tavu::StoreAccess::Read), depth - 1);
}

// The terminating zero is left out, and the length stops at the first zero byte, so a seed text
// cannot contain one.
Bytes text(const char* t) { return Bytes(t, t + std::char_traits<char>::length(t)); }

std::vector<Bytes> xmlSeeds()
{
    return {text("\xEF\xBB\xBF<valuestore Title=\"Hello World\" Count=\"42\" Size=\"-7\" Enabled=\"true\" Ratio=\"0.75\" "
                 "Data=\"AQID\" __L__2nd__32__key=\"x\">\n\t<Window Left=\"10\">\n\t\t<Colors Back=\"white\" />\n"
                 "\t</Window>\n\t<Empty />\n</valuestore>\n"),
            text("<?xml version=\"1.0\"?><valuestore><Window Left=\"&amp;&#65;&lt;\"><![CDATA[x]]><!-- c --></Window></valuestore>")};
}

// The second seed is valid JSON with awkward values: 2147483648 is one more than a 32-bit int
// holds, 1e309 is beyond the range of a double, and Window is an array where the reader looks for
// a sub-store.
std::vector<Bytes> jsonStoreSeeds()
{
    return {text("{\n\t\"Title\": \"Hello World\",\n\t\"Count\": 42,\n\t\"Size\": -7,\n\t\"Enabled\": true,\n\t\"Ratio\": 0.75,\n"
                 "\t\"Data\": \"AQID\",\n\t\"Window\": {\"Left\": 10, \"Colors\": {\"Back\": \"white\"}},\n\t\"Empty\": {}\n}\n"),
            text("\xEF\xBB\xBF{\"Count\": 2147483648, \"Ratio\": 1e309, \"Window\": [1, 2], \"Data\": \"====\"}")};
}

// Only a tavu::CException counts as an orderly refusal. Any other exception passes through to the
// caller and is not mistaken for a Clean result.
template <class Factory> Outcome feedStore(StoreFile& file, const Bytes& input)
{
    try {
        Factory factory;
        auto store = factory.createValueStore(file.write(input), tavu::StoreAccess::Read);
        if (!store) return Outcome::Clean;
        readValues(*store, 2);
        return Outcome::Success;
    } catch (const tavu::CException&) {
        return Outcome::Clean;
    }
}

Outcome feedXmlStore(const Bytes& input)
{
    // Made on the first input and then reused, so all XML inputs of a process go through one file,
    // one after the other.
    static StoreFile file(L".xml");
    return feedStore<tavu::CXmlValueStoreFactory>(file, input);
}

Outcome feedJsonStore(const Bytes& input)
{
    static StoreFile file(L".json");
    return feedStore<tavu::CJsonValueStoreFactory>(file, input);
}

} // namespace

const Driver kXmlStoreDriver{"xml-store", xmlSeeds, feedXmlStore};
const Driver kJsonStoreDriver{"json-store", jsonStoreSeeds, feedJsonStore};

} // namespace fuzz
