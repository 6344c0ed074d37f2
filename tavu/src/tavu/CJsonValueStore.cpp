#include "tavu/CJsonValueStore.h"

#include "tavu/CConstArray.h"
#include "tavu/CException.h"
#include "tavu/CFileAccessDeniedError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidObjectStateError.h"
#include "tavu/CJsonParser.h"
#include "tavu/CJsonPrinter.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CTextFileReader.h"
#include "tavu/CURI.h"
#include "tavu/CVariantBoolean.h"
#include "tavu/CVariantDouble.h"
#include "tavu/CVariantInt64.h"
#include "tavu/CVariantString.h"
#include "tavu/IInStream.h"
#include "tavu/IOutStream.h"
#include "tavu/IStreamManager.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"
#include "tavu/win32/localFiles.h"

#include <limits>

namespace tavu {

namespace {

P<CVariantMap> newMap() { return P<CVariantMap>::adopt(new CVariantMap); }

// The root object of a parsed text, or null when the text held something else.
P<CVariantMap> rootMap(const P<IVariant>& root)
{
    CVariantMap* map = dynamicCast<CVariantMap>(root.get());
    return map ? P<CVariantMap>(map) : P<CVariantMap>();
}

P<CURI> temporaryBeside(const IURI& uri)
{
    return P<CURI>::adopt(new CURI(uri.getScheme(), uri.getPath() + ".tmp", uri.hasHost() ? uri.getHost() : String(),
                                   uri.hasPort() ? uri.getPortText() : String(), uri.hasUserInfo() ? uri.getUserInfo() : String(),
                                   String(), String()));
}

} // namespace

CJsonValueStore::CJsonValueStore(const IURI& uri, StoreAccess flags) : flags_(flags), uri_(uri.clone()), map_(newMap())
{
    loadFile();
}

CJsonValueStore::CJsonValueStore(CJsonValueStore* parent, const String& name, const P<CVariantMap>& map, StoreAccess flags)
    : flags_(flags), map_(map), parent_(parent), name_(name)
{
}

CVariantMap* CJsonValueStore::liveMap() const
{
    if (!parent_) return map_.get();
    CVariantMap* parentMap = parent_->liveMap();
    if (!parentMap) return nullptr;
    return parentMap->getMap(name_, nullptr).get() == map_.get() ? map_.get() : nullptr;
}

CVariantMap& CJsonValueStore::changeableMap()
{
    CVariantMap* map = liveMap();
    if (!map) throw CInvalidObjectStateError(String("the settings sub-store was removed or reloaded"), this);
    return *map;
}

P<IVariant> CJsonValueStore::entry(const String& name) const
{
    CVariantMap* map = liveMap();
    return map ? map->get(name) : P<IVariant>();
}

void CJsonValueStore::needWrite() const
{
    if (!allows(flags_, StoreAccess::Write)) throw CFileAccessDeniedError(String("No write access"), uri_.get());
}

void CJsonValueStore::needRead() const { needRead(flags_, uri_.get()); }

void CJsonValueStore::needRead(StoreAccess flags, const IURI* uri)
{
    if (!allows(flags, StoreAccess::Read)) throw CFileAccessDeniedError(String("No read access"), uri);
}

void CJsonValueStore::loadFile()
{
    if (!uri_ || !allows(flags_, StoreAccess::Read)) return;
    P<IVariant> root;
    try {
        CJsonParser parser;
        root = parser.parseFile(uri_);
    } catch (const CFileNotFoundError&) {
        map_ = newMap();
        return;
    }
    P<CVariantMap> map = rootMap(root);
    map_ = map ? map : newMap();
}

void CJsonValueStore::load(IInStream* source)
{
    // A sub-store object's content is an entry of its parent's map, and is replaced there.
    CVariantMap* parentMap = parent_ ? &parent_->changeableMap() : nullptr;
    uri_ = nullptr;
    P<CTextFileReader> reader = P<CTextFileReader>::adopt(new CTextFileReader(P<IInStream>(source), TextEncoding::UTF8));
    CJsonParser parser;
    P<CVariantMap> map = rootMap(parser.parse(reader->getText()));
    if (!map) map = newMap();
    if (parentMap) parentMap->set(name_, P<IVariant>(map));
    map_ = map;
}

void CJsonValueStore::store(IOutStream* target)
{
    CJsonPrinter printer(pretty_);
    CVariantMap empty;
    CVariantMap* map = liveMap();
    String utf8 = toUTF8(printer.print(map ? map : &empty));
    target->write(utf8.data(), utf8.byteLength());
    target->flush();
}

StoreAccess CJsonValueStore::getFlags() const { return flags_; }

void CJsonValueStore::storeString(const String& name, const String& value)
{
    needWrite();
    changeableMap().set(name, value);
}

void CJsonValueStore::storeInt(const String& name, std::int32_t value)
{
    needWrite();
    changeableMap().set(name, static_cast<std::int64_t>(value));
}

void CJsonValueStore::storeInt64(const String& name, std::int64_t value)
{
    needWrite();
    changeableMap().set(name, value);
}

void CJsonValueStore::storeBool(const String& name, bool value)
{
    needWrite();
    changeableMap().set(name, value);
}

void CJsonValueStore::storeDouble(const String& name, double value)
{
    needWrite();
    changeableMap().set(name, value);
}

void CJsonValueStore::storeBinary(const String&, IMemoryBlock*)
{
    needWrite();
    throw CException(String("Not implemented"), String(""));
}

void CJsonValueStore::storeBinary(const String&, const void*, std::int32_t)
{
    needWrite();
    throw CException(String("Not implemented"), String(""));
}

String CJsonValueStore::loadString(const String& name, const String& fallback, bool* found)
{
    P<IVariant> entry = this->entry(name);
    CVariantString* text = dynamicCast<CVariantString>(entry.get());
    if (found) *found = text != nullptr;
    return text ? text->getValue() : fallback;
}

std::int32_t CJsonValueStore::loadInt(const String& name, std::int32_t fallback, bool* found)
{
    needRead();
    P<IVariant> entry = this->entry(name);
    CVariantInt64* integer = dynamicCast<CVariantInt64>(entry.get());
    const bool fits = integer && integer->getValue() >= std::numeric_limits<std::int32_t>::min() &&
                      integer->getValue() <= std::numeric_limits<std::int32_t>::max();
    if (found) *found = fits;
    return fits ? static_cast<std::int32_t>(integer->getValue()) : fallback;
}

std::int64_t CJsonValueStore::loadInt64(const String& name, std::int64_t fallback, bool* found)
{
    needRead();
    P<IVariant> entry = this->entry(name);
    CVariantInt64* integer = dynamicCast<CVariantInt64>(entry.get());
    if (found) *found = integer != nullptr;
    return integer ? integer->getValue() : fallback;
}

bool CJsonValueStore::loadBool(const String& name, bool fallback, bool* found)
{
    needRead();
    P<IVariant> entry = this->entry(name);
    if (CVariantBoolean* flag = dynamicCast<CVariantBoolean>(entry.get())) {
        if (found) *found = true;
        return flag->getValue();
    }
    CVariantString* text = dynamicCast<CVariantString>(entry.get());
    const bool word = text && (text->getValue() == "true" || text->getValue() == "false");
    if (found) *found = word;
    return word ? text->getValue() == "true" : fallback;
}

double CJsonValueStore::loadDouble(const String& name, double fallback, bool* found)
{
    needRead();
    P<IVariant> entry = this->entry(name);
    if (CVariantDouble* number = dynamicCast<CVariantDouble>(entry.get())) {
        if (found) *found = true;
        return number->getValue();
    }
    CVariantInt64* integer = dynamicCast<CVariantInt64>(entry.get());
    if (found) *found = integer != nullptr;
    return integer ? static_cast<double>(integer->getValue()) : fallback;
}

P<IMemoryBlock> CJsonValueStore::loadBinary(const String&, IMemoryBlock*, bool*)
{
    needRead();
    throw CMethodNotImplementedError(String("CJsonValueStore::loadBinary"), this);
}

P<IValueStore> CJsonValueStore::getSubStore(const String& name, StoreAccess flags)
{
    CVariantMap* map = liveMap();
    if (!map) return nullptr;
    P<CVariantMap> sub = map->getMap(name, nullptr);
    if (!sub) {
        if (!allows(flags, StoreAccess::Write)) return nullptr;
        needWrite();
        sub = newMap();
        map->set(name, P<IVariant>(sub));
        return P<IValueStore>::adopt(new CJsonValueStore(this, name, sub, flags));
    }
    needRead(flags, uri_.get());
    return P<IValueStore>::adopt(new CJsonValueStore(this, name, sub, flags));
}

bool CJsonValueStore::hasValue(const String& name) { return entry(name) != nullptr; }

bool CJsonValueStore::hasSubStore(const String& name) { return dynamicCast<CVariantMap>(entry(name).get()) != nullptr; }

P<IConstEnum> CJsonValueStore::enumValues()
{
    P<CConstArray> names = P<CConstArray>::adopt(new CConstArray);
    if (CVariantMap* map = liveMap()) {
        P<CArray> keys = map->keys();
        for (std::int32_t i = 0; i < keys->size(); ++i) names->append(keys->get(i));
    }
    return names->getConstEnum();
}

P<IConstEnum> CJsonValueStore::enumSubStores()
{
    P<CConstArray> names = P<CConstArray>::adopt(new CConstArray);
    if (CVariantMap* map = liveMap()) {
        P<CArray> keys = map->keys();
        for (std::int32_t i = 0; i < keys->size(); ++i) {
            String key(dynamicCast<IString>(keys->get(i)));
            if (map->getMap(key, nullptr)) names->append(key.get());
        }
    }
    return names->getConstEnum();
}

void CJsonValueStore::removeValue(const String& name)
{
    needWrite();
    changeableMap().remove(name);
}

void CJsonValueStore::removeSubStore(const String& name)
{
    needWrite();
    changeableMap().remove(name);
}

void CJsonValueStore::writeFile()
{
    IStreamManager* streams = getStreamManager().get();
    if (!win32::isLocalFileURI(*uri_)) {
        P<IOutStream> out = streams->openOutStream(*uri_, ShareMode::None, CreationMode::CreateOrTruncate, false);
        store(out.get());
        out->close();
        return;
    }
    P<CURI> temporary = temporaryBeside(*uri_);
    try {
        P<IOutStream> out = streams->openOutStream(*temporary, ShareMode::None, CreationMode::CreateOrTruncate, false);
        store(out.get());
        out->close();
        out = nullptr;
        win32::replaceLocalFile(*temporary, *uri_);
    } catch (...) {
        win32::deleteLocalFileQuietly(*temporary);
        throw;
    }
}

void CJsonValueStore::flush()
{
    needWrite();
    if (uri_) writeFile();
}

void CJsonValueStore::reload() { loadFile(); }

void CJsonValueStore::assignTo(IValueStore* target)
{
    CVariantMap* map = liveMap();
    if (!map) return;
    P<CArray> keys = map->keys();
    for (std::int32_t i = 0; i < keys->size(); ++i) {
        String key(dynamicCast<IString>(keys->get(i)));
        P<IVariant> entry = map->get(key);
        if (CVariantInt64* integer = dynamicCast<CVariantInt64>(entry.get())) {
            target->storeInt64(key, integer->getValue());
        } else if (CVariantString* text = dynamicCast<CVariantString>(entry.get())) {
            target->storeString(key, text->getValue());
        } else if (CVariantDouble* number = dynamicCast<CVariantDouble>(entry.get())) {
            target->storeDouble(key, number->getValue());
        } else if (CVariantBoolean* flag = dynamicCast<CVariantBoolean>(entry.get())) {
            target->storeBool(key, flag->getValue());
        } else if (dynamicCast<CVariantMap>(entry.get())) {
            P<IValueStore> from = getSubStore(key, StoreAccess::Read);
            P<IValueStore> to = target->getSubStore(key, StoreAccess::ReadWrite);
            if (from && to) from->assignTo(to.get());
        }
    }
}

} // namespace tavu
