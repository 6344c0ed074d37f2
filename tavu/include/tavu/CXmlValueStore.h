#pragma once
// The settings store over an XML file: UTF-8 with a byte-order mark, no declaration, the
// values of a store as attributes of its element and its sub-stores as child elements. The
// whole document is held in memory and the file is rewritten after every change, into a
// temporary file beside it that then replaces the old one, so a failed write leaves the old
// file as it was.
//
// Names are encoded into valid XML names: a name that could not start an XML name gets the
// prefix "__L__", a character XML does not allow in names becomes "__" with its decimal code
// point and "__" ("__32__" for a blank). Names valid in XML pass unchanged. Values go into
// the document and come out as UTF-8.
#include "tavu/CObject.h"
#include "tavu/CURI.h"
#include "tavu/IValueStore.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace tavu {

class CXmlValueStore : public CObject, public virtual IValueStore {
public:
    // Reads the file when it exists (CParseError when it is not well-formed or nests
    // elements deeper than 256 levels); a missing file is created by the first change.
    CXmlValueStore(const IURI& uri, StoreAccess flags);
    ~CXmlValueStore() override;

    void load(IInStream* source) override;
    void store(IOutStream* target) override;
    StoreAccess getFlags() const override;
    void storeString(const String& name, const String& value) override;
    void storeInt(const String& name, std::int32_t value) override;
    void storeInt64(const String& name, std::int64_t value) override;
    void storeBool(const String& name, bool value) override;
    // Written so that it reads back unchanged.
    void storeDouble(const String& name, double value) override;
    void storeBinary(const String& name, IMemoryBlock* block) override;
    void storeBinary(const String& name, const void* data, std::int32_t count) override;
    String loadString(const String& name, const String& fallback, bool* found) override;
    // An empty text reads as 0; any other text that is not a number throws CParseError.
    std::int32_t loadInt(const String& name, std::int32_t fallback, bool* found) override;
    std::int64_t loadInt64(const String& name, std::int64_t fallback, bool* found) override;
    // True exactly for the text "true".
    bool loadBool(const String& name, bool fallback, bool* found) override;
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
    // A file that cannot be read or parsed leaves the content as it was. Sub-store objects
    // made before a reload are detached: they read as empty and refuse changes.
    void reload() override;
    void assignTo(IValueStore* target) override;

    static std::string encodeName(const String& name);
    static String decodeName(const char* encoded);

private:
    CXmlValueStore(CXmlValueStore* parent, TiXmlElement* element, StoreAccess flags);

    CXmlValueStore* root();
    // Null once the element was removed or its document replaced.
    TiXmlElement* liveElement() const { return element_; }
    TiXmlElement* changeableElement();
    void loadDocument();
    void writeDocument(IOutStream* target, bool byteOrderMark);
    void writeFile();
    void changed();
    void detachUnder(const TiXmlElement* removed);

    std::unique_ptr<TiXmlDocument> ownedDocument_;
    TiXmlElement* element_ = nullptr;
    P<CXmlValueStore> parent_;
    P<CURI> uri_;
    bool modified_ = false;
    const StoreAccess flags_;
    // The root's list of every sub-store object alive, so that removing an element or
    // replacing the document can detach the objects that stand on it.
    std::vector<CXmlValueStore*> subStores_;
};

} // namespace tavu
