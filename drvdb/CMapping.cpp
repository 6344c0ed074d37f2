#include "drvdb/CMapping.h"

#include "drvdb/DatabaseText.h"
#include "drvdb/IPropertyEnum.h"

namespace drvdb {

namespace {

class CPropertyEnum : public IPropertyEnum {
public:
    explicit CPropertyEnum(const CPropertyMap::Map& map) : map_(map), at_(map.end()) {}

    void destroy() override { delete this; }
    bool next() override
    {
        if (!started_) {
            started_ = true;
            at_ = map_.begin();
        } else if (at_ != map_.end()) {
            ++at_;
        }
        return at_ != map_.end();
    }
    const char* getId() override { return at_ == map_.end() ? nullptr : at_->first.second.c_str(); }
    const char* getValue() override { return at_ == map_.end() ? nullptr : at_->second.c_str(); }
    const char* getDiscType() override { return at_ == map_.end() ? nullptr : at_->first.first.c_str(); }

private:
    const CPropertyMap::Map& map_;
    CPropertyMap::Map::const_iterator at_;
    bool started_ = false;
};

} // namespace

bool CMapping::findProperty(const char* discType, const char* id, std::string* out)
{
    if (!id)
        return false;
    const std::string* value = properties_.find(discType ? discType : "", id);
    if (!value)
        return false;
    if (out)
        *out = *value;
    return true;
}

bool CMapping::getPropertyDouble(const char* discType, const char* id, double* out)
{
    std::string text;
    return findProperty(discType, id, &text) && parseDatabaseDouble(text, out);
}

bool CMapping::getPropertyInt(const char* discType, const char* id, std::int32_t* out)
{
    std::string text;
    return findProperty(discType, id, &text) && parseDatabaseInt(text, out);
}

IPropertyEnum* CMapping::enumProperties() { return new CPropertyEnum(properties_.entries()); }

const std::string& CMapping::getInclude(std::int32_t index)
{
    static const std::string kNone;
    return index >= 0 && std::size_t(index) < includes_.size() ? includes_[std::size_t(index)] : kNone;
}

} // namespace drvdb
