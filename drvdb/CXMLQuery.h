#pragma once
// A database file: the whole text read and parsed once, its mappings looked up in the
// document as they are asked for.
#include "drvdb/CBlockedDrivesList.h"
#include "drvdb/IQuery.h"

#include <memory>
#include <string>

class TiXmlDocument;

namespace drvdb {

class CXMLQuery : public IQuery {
public:
    // Throws CError: 0 when the system cannot open or read the file, 4 for a locator that is
    // no file URL, a file above kMaxFileBytes or read short, 1, 2 or 5 for its content.
    explicit CXMLQuery(const std::string& url);
    // Parses text as a database file's content (the same errors from 1 on).
    static CXMLQuery* fromText(const std::string& text);
    ~CXMLQuery() override;

    static constexpr std::int64_t kMaxFileBytes = 16 * 1024 * 1024;
    // The newest file layout this reader understands.
    static constexpr std::int32_t kReadVersion = 1;

    IBlockedDrivesList* getBlockedDrives() override { return &blocked_; }
    void release() override { delete this; }
    std::int32_t getRevision() override { return revision_; }
    const std::string& getPatchId() override { return patchId_; }
    const std::string& getModifiedDateText() override { return modifiedDate_; }
    std::int64_t getModifiedTime() override { return modifiedTime_; }
    IMapping* queryMapping(const char* id, MappingKind kind, TiXmlElement* report) override;
    IFallbacks* getFallbacks() override;

private:
    CXMLQuery();
    void parse(const std::string& text);

    std::unique_ptr<TiXmlDocument> document_;
    const TiXmlElement* root_ = nullptr;
    CBlockedDrivesList blocked_;
    std::int32_t revision_ = -1;
    std::string patchId_;
    std::string modifiedDate_;
    std::int64_t modifiedTime_ = 0;
};

} // namespace drvdb
