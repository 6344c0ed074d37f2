#include "tavu/CXmlValueStore.h"

#include "tavu/CConstArray.h"
#include "tavu/CException.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidObjectStateError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CParseError.h"
#include "tavu/IInStream.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IOutStream.h"
#include "tavu/IStreamManager.h"
#include "tavu/base64.h"
#include "tavu/doubleText.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"
#include "tavu/win32/localFiles.h"
#include "tavu/XmlText.h"

#include "tinyxml.h"

#include <algorithm>
#include <cstring>

namespace tavu {

namespace {

constexpr std::int32_t ReadChunk = 4096;
// TinyXML parses nested elements by recursion; deeper files are refused before it sees them.
constexpr std::int32_t MaxNestingDepth = 256;
const char RootName[] = "valuestore";
const char StartMark[] = "__L__";

// XML 1.0 (fifth edition) section 2.3, NameStartChar and NameChar. ":" stays a name
// character: files written before hold names with it, and every XML 1.0 reader takes them.
bool isNameStartChar(std::uint32_t c)
{
    return c == ':' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(std::uint32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8Of(const String& text)
{
    String utf8 = toUTF8(text);
    return std::string(reinterpret_cast<const char*>(utf8.data()), static_cast<std::size_t>(utf8.byteLength()));
}

String fromUtf8Text(const char* text)
{
    return fromUTF8AsWChar(text, static_cast<std::int32_t>(std::strlen(text)));
}

P<IConstEnum> enumOf(const std::vector<String>& names)
{
    P<CConstArray> array = P<CConstArray>::adopt(new CConstArray);
    for (const String& name : names) array->append(name.get());
    return array->getConstEnum();
}

P<CURI> temporaryBeside(const IURI& uri)
{
    return P<CURI>::adopt(new CURI(uri.getScheme(), uri.getPath() + ".tmp", uri.hasHost() ? uri.getHost() : String(),
                                   uri.hasPort() ? uri.getPortText() : String(), uri.hasUserInfo() ? uri.getUserInfo() : String(),
                                   String(), String()));
}

String parseErrorText(const String& file)
{
    return String("XML Parse Error in file '%FILE%', line %LINE%.").replaceAll(String("%LINE%"), String("?")).replaceAll(String("%FILE%"), file);
}

// The deepest element nesting of the text, counted until it passes the limit. Comments,
// CDATA sections, declarations and quoted attribute values are skipped; well-formedness is
// left to the parser.
bool nestsTooDeep(const std::string& text)
{
    std::int32_t depth = 0;
    const std::size_t size = text.size();
    const auto skipPast = [&](std::size_t from, const char* end) {
        const std::size_t at = text.find(end, from);
        return at == std::string::npos ? size : at + std::strlen(end);
    };
    for (std::size_t i = text.find('<'); i < size; i = text.find('<', i)) {
        if (text.compare(i, 4, "<!--") == 0) {
            i = skipPast(i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = skipPast(i + 9, "]]>");
        } else if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
            i = skipPast(i + 2, ">");
        } else if (text.compare(i, 2, "</") == 0) {
            --depth;
            i = skipPast(i + 2, ">");
        } else {
            std::size_t j = i + 1;
            char quote = 0;
            for (; j < size && (quote || text[j] != '>'); ++j) {
                if (quote) {
                    if (text[j] == quote) quote = 0;
                } else if (text[j] == '"' || text[j] == '\'') {
                    quote = text[j];
                }
            }
            if (j >= size || text[j - 1] != '/') ++depth;
            if (depth > MaxNestingDepth) return true;
            i = j;
        }
    }
    return false;
}

// The whole stream in memory, zero-terminated, then parsed; the stream is closed.
std::unique_ptr<TiXmlDocument> parseDocument(IInStream* source)
{
    if (!source) throw CException(parseErrorText(String("?")), String(""));
    std::string text;
    const std::int64_t size = source->getSize();
    if (size > 0) text.reserve(static_cast<std::size_t>(size));
    char chunk[ReadChunk];
    for (std::int32_t got; (got = source->read(chunk, ReadChunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
    P<IURI> uri = source->getURI();
    source->close();

    if (nestsTooDeep(text)) throw CParseError(parseErrorText(uri ? uri->getFileName() : String("?")));
    std::unique_ptr<TiXmlDocument> document;
    if (uri) {
        String name = toLatin1(uri->toASCIIString());
        document = std::make_unique<TiXmlDocument>(reinterpret_cast<const char*>(name.data()));
    } else {
        document = std::make_unique<TiXmlDocument>();
    }
    TiXmlBase::SetCondenseWhiteSpace(true);
    parseXmlText(*document, text, TIXML_ENCODING_UNKNOWN);
    if (document->Error()) throw CParseError(parseErrorText(uri ? uri->getFileName() : String("?")));
    return document;
}

} // namespace

CXmlValueStore::CXmlValueStore(const IURI& uri, StoreAccess flags)
    : ownedDocument_(std::make_unique<TiXmlDocument>()), uri_(P<CURI>::adopt(new CURI(uri))), flags_(flags)
{
    TiXmlBase::SetCondenseWhiteSpace(true);
    loadDocument();
}

CXmlValueStore::CXmlValueStore(CXmlValueStore* parent, TiXmlElement* element, StoreAccess flags)
    : element_(element), parent_(parent), flags_(flags)
{
    root()->subStores_.push_back(this);
}

CXmlValueStore::~CXmlValueStore()
{
    if (parent_) {
        std::vector<CXmlValueStore*>& list = root()->subStores_;
        list.erase(std::find(list.begin(), list.end(), this));
    }
}

CXmlValueStore* CXmlValueStore::root()
{
    CXmlValueStore* store = this;
    while (store->parent_) store = store->parent_.get();
    return store;
}

TiXmlElement* CXmlValueStore::changeableElement()
{
    if (!element_) throw CInvalidObjectStateError(String("the settings sub-store was removed or reloaded"), this);
    return element_;
}

void CXmlValueStore::loadDocument()
{
    if (parent_ || !uri_ || uri_->isEmpty()) return;
    P<IInStream> source;
    try {
        source = getStreamManager()->openInStream(*uri_, ShareMode::Read);
    } catch (const CFileNotFoundError&) {
        source = nullptr;
    }
    if (source) {
        // Parsed into a document of its own first: a damaged file leaves the current one.
        std::unique_ptr<TiXmlDocument> document = parseDocument(source.get());
        for (CXmlValueStore* sub : subStores_) sub->element_ = nullptr;
        ownedDocument_ = std::move(document);
    }
    element_ = ownedDocument_->FirstChildElement();
    if (!element_) element_ = ownedDocument_->InsertEndChild(TiXmlElement(RootName))->ToElement();
}

void CXmlValueStore::writeDocument(IOutStream* target, bool byteOrderMark)
{
    if (!target || target->isClosed()) return;
    static const std::uint8_t Mark[] = {0xEF, 0xBB, 0xBF};
    if (byteOrderMark) target->write(Mark, sizeof Mark);
    TiXmlPrinter printer;
    printer.SetLineBreak("\n");
    printer.SetIndent("\t");
    element_->Accept(&printer);
    target->write(printer.CStr(), static_cast<std::int32_t>(printer.Size()));
}

void CXmlValueStore::writeFile()
{
    IStreamManager* streams = getStreamManager().get();
    if (!win32::isLocalFileURI(*uri_)) {
        P<IOutStream> out = streams->openOutStream(*uri_, ShareMode::None, CreationMode::CreateOrTruncate, false);
        writeDocument(out.get(), true);
        out->close();
        return;
    }
    P<CURI> temporary = temporaryBeside(*uri_);
    try {
        P<IOutStream> out = streams->openOutStream(*temporary, ShareMode::None, CreationMode::CreateOrTruncate, false);
        writeDocument(out.get(), true);
        out->flush();
        out->close();
        out = nullptr;
        win32::replaceLocalFile(*temporary, *uri_);
    } catch (...) {
        win32::deleteLocalFileQuietly(*temporary);
        throw;
    }
}

void CXmlValueStore::flush()
{
    if (parent_) {
        parent_->flush();
        return;
    }
    if (modified_ && uri_ && !uri_->isEmpty()) writeFile();
}

void CXmlValueStore::changed()
{
    for (CXmlValueStore* store = this; store; store = store->parent_.get()) store->modified_ = true;
    flush();
}

void CXmlValueStore::detachUnder(const TiXmlElement* removed)
{
    for (CXmlValueStore* sub : subStores_) {
        for (const TiXmlNode* node = sub->element_; node; node = node->Parent()) {
            if (node == removed) {
                sub->element_ = nullptr;
                break;
            }
        }
    }
}

void CXmlValueStore::reload()
{
    root()->loadDocument();
}

void CXmlValueStore::load(IInStream*) { throw CMethodNotImplementedError(String("CXmlValueStore::load"), this); }
void CXmlValueStore::store(IOutStream*) { throw CMethodNotImplementedError(String("CXmlValueStore::store"), this); }
void CXmlValueStore::assignTo(IValueStore*) { throw CMethodNotImplementedError(String("CXmlValueStore::assignTo"), this); }

StoreAccess CXmlValueStore::getFlags() const { return flags_; }

void CXmlValueStore::storeString(const String& name, const String& value)
{
    changeableElement()->SetAttribute(encodeName(name).c_str(), utf8Of(value).c_str());
    changed();
}

void CXmlValueStore::storeInt(const String& name, std::int32_t value) { storeString(name, tavu::toString(static_cast<int>(value))); }
void CXmlValueStore::storeInt64(const String& name, std::int64_t value) { storeString(name, tavu::toString(value)); }
void CXmlValueStore::storeBool(const String& name, bool value) { storeString(name, value ? String("true") : String("false")); }
void CXmlValueStore::storeDouble(const String& name, double value) { storeString(name, toRoundTripString(value)); }

void CXmlValueStore::storeBinary(const String&, IMemoryBlock*) { throw CMethodNotImplementedError(String(""), this); }

void CXmlValueStore::storeBinary(const String& name, const void* data, std::int32_t count)
{
    storeString(name, base64Encode(data, count));
}

String CXmlValueStore::loadString(const String& name, const String& fallback, bool* found)
{
    const char* value = element_ ? element_->Attribute(encodeName(name).c_str()) : nullptr;
    if (found) *found = value != nullptr;
    return value ? fromUtf8Text(value) : fallback;
}

std::int32_t CXmlValueStore::loadInt(const String& name, std::int32_t fallback, bool* found)
{
    bool present = false;
    String text = loadString(name, String(), &present);
    if (found) *found = present;
    if (!present) return fallback;
    return text.isEmpty() ? 0 : parseInt32(text, 10);
}

std::int64_t CXmlValueStore::loadInt64(const String& name, std::int64_t fallback, bool* found)
{
    bool present = false;
    String text = loadString(name, String(), &present);
    if (found) *found = present;
    if (!present) return fallback;
    return text.isEmpty() ? 0 : parseInt64(text, 10);
}

bool CXmlValueStore::loadBool(const String& name, bool fallback, bool* found)
{
    bool present = false;
    String text = loadString(name, String(), &present);
    if (found) *found = present;
    return present ? text == "true" : fallback;
}

double CXmlValueStore::loadDouble(const String& name, double fallback, bool* found)
{
    bool present = false;
    String text = loadString(name, String(), &present);
    if (found) *found = present;
    if (!present) return fallback;
    return text.isEmpty() ? 0.0 : parseRoundTripString(text);
}

P<IMemoryBlock> CXmlValueStore::loadBinary(const String& name, IMemoryBlock* fallback, bool*)
{
    const char* value = element_ ? element_->Attribute(encodeName(name).c_str()) : nullptr;
    if (!value || !*value) return P<IMemoryBlock>(fallback);
    return base64Decode(value, static_cast<std::int32_t>(std::strlen(value)));
}

P<IValueStore> CXmlValueStore::getSubStore(const String& name, StoreAccess flags)
{
    if (!element_) return nullptr;
    const std::string encoded = encodeName(name);
    TiXmlElement* child = element_->FirstChildElement(encoded.c_str());
    if (!child && allows(flags, StoreAccess::Write)) {
        child = element_->InsertEndChild(TiXmlElement(encoded.c_str()))->ToElement();
        // The object holds its parent, so the new element is in place before the file is
        // written; a failed write leaves the element in memory, to be written next time.
        P<IValueStore> sub = P<IValueStore>::adopt(new CXmlValueStore(this, child, flags));
        changed();
        return sub;
    }
    if (!child) return nullptr;
    return P<IValueStore>::adopt(new CXmlValueStore(this, child, flags));
}

bool CXmlValueStore::hasValue(const String& name)
{
    return element_ && element_->Attribute(encodeName(name).c_str()) != nullptr;
}

bool CXmlValueStore::hasSubStore(const String& name)
{
    return element_ && element_->FirstChildElement(encodeName(name).c_str()) != nullptr;
}

P<IConstEnum> CXmlValueStore::enumValues()
{
    std::vector<String> names;
    if (element_)
        for (const TiXmlAttribute* a = element_->FirstAttribute(); a; a = a->Next()) names.push_back(decodeName(a->Name()));
    return enumOf(names);
}

P<IConstEnum> CXmlValueStore::enumSubStores()
{
    std::vector<String> names;
    if (element_)
        for (const TiXmlElement* e = element_->FirstChildElement(); e; e = e->NextSiblingElement()) names.push_back(decodeName(e->Value()));
    return enumOf(names);
}

void CXmlValueStore::removeValue(const String& name)
{
    changeableElement()->RemoveAttribute(encodeName(name).c_str());
    changed();
}

void CXmlValueStore::removeSubStore(const String& name)
{
    TiXmlElement* element = changeableElement();
    if (TiXmlElement* child = element->FirstChildElement(encodeName(name).c_str())) {
        root()->detachUnder(child);
        element->RemoveChild(child);
    }
    changed();
}

std::string CXmlValueStore::encodeName(const String& name)
{
    String wide = toWChar(name);
    const auto* units = reinterpret_cast<const std::uint16_t*>(wide.data());
    const std::int32_t count = wide.byteLength() / 2;
    std::string out;
    out.reserve(static_cast<std::size_t>(count) + 8);
    if (count == 0) return StartMark;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        const bool lone = c >= 0xD800 && c <= 0xDFFF;
        if (!lone && isNameChar(c)) {
            if (out.empty() && !isNameStartChar(c)) out += StartMark;
            appendUtf8(out, c);
        } else {
            out += "__";
            out += std::to_string(c);
            out += "__";
        }
    }
    return out;
}

String CXmlValueStore::decodeName(const char* encoded)
{
    std::string text(encoded);
    for (std::size_t at; (at = text.find(StartMark)) != std::string::npos;) text.erase(at, sizeof StartMark - 1);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "__") == 0) {
            std::size_t end = i + 2;
            std::uint32_t c = 0;
            while (end < text.size() && end - i < 10 && text[end] >= '0' && text[end] <= '9') c = c * 10 + static_cast<std::uint32_t>(text[end++] - '0');
            // Only what the encoder writes is decoded: a code point that XML names cannot hold.
            if (end > i + 2 && text.compare(end, 2, "__") == 0 && c <= 0x10FFFF && !isNameChar(c) && !(c >= 0xD800 && c <= 0xDFFF)) {
                appendUtf8(out, c);
                i = end + 2;
                continue;
            }
        }
        out += text[i++];
    }
    return fromUTF8AsWChar(out.data(), static_cast<std::int32_t>(out.size()));
}

} // namespace tavu
