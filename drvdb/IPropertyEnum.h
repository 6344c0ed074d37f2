#pragma once
// A cursor over a mapping's properties; it starts before the first.
namespace drvdb {

class IPropertyEnum {
public:
    virtual ~IPropertyEnum() = default;
    virtual void destroy() = 0;
    // Moves on; false once past the last property.
    virtual bool next() = 0;
    virtual const char* getId() = 0;
    virtual const char* getValue() = 0;
    // Empty for a property of every disc type.
    virtual const char* getDiscType() = 0;
};

} // namespace drvdb
