#pragma once
// A mapping as the database gave it, or the result of resolving its includes.
#include "drvdb/CPropertyMap.h"
#include "drvdb/IMapping.h"

#include <string>
#include <vector>

namespace drvdb {

class CMapping : public IMapping {
public:
    CMapping(std::string id, MappingKind kind) : id_(std::move(id)), kind_(kind) {}

    void release() override { delete this; }
    const std::string& getId() override { return id_; }
    MappingKind getKind() override { return kind_; }
    bool findProperty(const char* discType, const char* id, std::string* out) override;
    bool getPropertyDouble(const char* discType, const char* id, double* out) override;
    bool getPropertyInt(const char* discType, const char* id, std::int32_t* out) override;
    IPropertyEnum* enumProperties() override;
    std::int32_t getIncludeCount() override { return static_cast<std::int32_t>(includes_.size()); }
    // Empty for an index outside the list.
    const std::string& getInclude(std::int32_t index) override;

    CPropertyMap& properties() { return properties_; }
    std::vector<std::string>& includes() { return includes_; }

private:
    std::string id_;
    MappingKind kind_;
    std::vector<std::string> includes_;
    CPropertyMap properties_;
};

} // namespace drvdb
