#pragma once
// A list of texts with a cursor that starts before the first.
namespace drvdb {

class IStringEnum {
public:
    virtual ~IStringEnum() = default;
    virtual void destroy() = 0;
    // Moves to the next text when there is one; true when the cursor is now on a text.
    virtual bool next() = 0;
    // Null when the cursor is on no text.
    virtual const char* current() = 0;
};

} // namespace drvdb
