#pragma once
// The settings store over a JSON file holding one object: values are its members, sub-stores
// its member objects. The content lives in memory as a variant map and is written only by
// flush, into a temporary file beside the old one that then replaces it, so a failed write
// leaves the old file as it was. Files are written in the pretty form, UTF-8 without a
// byte-order mark. Access flags are enforced: changes need Write, typed loads need Read
// (CFileAccessDeniedError "No write access" or "No read access").
#include "tavu/CObject.h"
#include "tavu/CVariantMap.h"
#include "tavu/IURI.h"
#include "tavu/IValueStore.h"

namespace tavu {

class CJsonValueStore : public CObject, public virtual IValueStore {
public:
    // With Read, reads the file when it exists; a file that is not valid JSON throws
    // CJsonParserError (or CParseError), a top level other than an object gives an empty store.
    CJsonValueStore(const IURI& uri, StoreAccess flags);

    // Detaches the store from its file; the content is replaced only when the text parses.
    // A sub-store object's content is replaced in its parent's tree.
    void load(IInStream* source) override;
    void store(IOutStream* target) override;
    StoreAccess getFlags() const override;
    void storeString(const String& name, const String& value) override;
    void storeInt(const String& name, std::int32_t value) override;
    void storeInt64(const String& name, std::int64_t value) override;
    void storeBool(const String& name, bool value) override;
    void storeDouble(const String& name, double value) override;
    void storeBinary(const String& name, IMemoryBlock* block) override;
    void storeBinary(const String& name, const void* data, std::int32_t count) override;
    String loadString(const String& name, const String& fallback, bool* found) override;
    // The default for an entry outside the 32-bit range.
    std::int32_t loadInt(const String& name, std::int32_t fallback, bool* found) override;
    std::int64_t loadInt64(const String& name, std::int64_t fallback, bool* found) override;
    // A Boolean entry, or a string entry "true" or "false".
    bool loadBool(const String& name, bool fallback, bool* found) override;
    // A double entry, or an integer entry (a double written without a fraction reads as one).
    double loadDouble(const String& name, double fallback, bool* found) override;
    P<IMemoryBlock> loadBinary(const String& name, IMemoryBlock* fallback, bool* found) override;
    P<IValueStore> getSubStore(const String& name, StoreAccess flags) override;
    bool hasValue(const String& name) override;
    bool hasSubStore(const String& name) override;
    P<IConstEnum> enumValues() override;
    P<IConstEnum> enumSubStores() override;
    void removeValue(const String& name) override;
    void removeSubStore(const String& name) override;
    void flush() override;
    // Keeps the content when the file does not parse. Sub-store objects made before a reload
    // or a load are detached: they read as empty and refuse changes.
    void reload() override;
    void assignTo(IValueStore* target) override;

private:
    // A sub-store object over the map its parent holds under name.
    CJsonValueStore(CJsonValueStore* parent, const String& name, const P<CVariantMap>& map, StoreAccess flags);

    // The map this object stands on; null for a sub-store object whose map has left its
    // parent's tree (removed, replaced, or dropped by a reload or load of the top-level store).
    CVariantMap* liveMap() const;
    // The live map; a detached sub-store object throws CInvalidObjectStateError.
    CVariantMap& changeableMap();
    // The entry under name in the live map; null when it is missing or the object detached.
    P<IVariant> entry(const String& name) const;
    void loadFile();
    void writeFile();
    void needWrite() const;
    void needRead() const;
    static void needRead(StoreAccess flags, const IURI* uri);

    const bool pretty_ = true;
    const StoreAccess flags_;
    P<IURI> uri_;
    P<CVariantMap> map_;
    // Null in the top-level store.
    P<CJsonValueStore> parent_;
    String name_;
};

} // namespace tavu
