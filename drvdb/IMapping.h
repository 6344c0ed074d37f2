#pragma once
// One mapping of the database: its values per (disc type, property id) and the ids of the
// mappings it includes. Released by whoever received it.
#include <cstdint>
#include <string>

namespace drvdb {

class IPropertyEnum;

enum class MappingKind : std::int32_t { Device = 0, DeviceClass = 1, DeviceVendor = 2 };

class IMapping {
public:
    virtual ~IMapping() = default;
    virtual void release() = 0;
    virtual const std::string& getId() = 0;
    virtual MappingKind getKind() = 0;
    // The value text of exactly this key; a null disc type name means none.
    virtual bool findProperty(const char* discType, const char* id, std::string* out) = 0;
    // A non-empty value of digits, "." and "-" only, read as a number.
    virtual bool getPropertyDouble(const char* discType, const char* id, double* out) = 0;
    // A non-empty value of digits and "-" only that fits 32 bits.
    virtual bool getPropertyInt(const char* discType, const char* id, std::int32_t* out) = 0;
    // A new cursor over every property, in key order.
    virtual IPropertyEnum* enumProperties() = 0;
    virtual std::int32_t getIncludeCount() = 0;
    virtual const std::string& getInclude(std::int32_t index) = 0;
};

} // namespace drvdb
