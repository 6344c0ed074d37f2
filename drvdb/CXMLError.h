#pragma once
// A syntax error of an XML database, with the parser's description and its 1-based position.
#include "drvdb/CError.h"

#include <cstdint>
#include <string>

namespace drvdb {

class CXMLError : public CError {
public:
    CXMLError(std::string description, std::int32_t row, std::int32_t column)
        : CError(ErrorCode::XmlSyntax), description_(std::move(description)), row_(row), column_(column) {}

    const std::string& description() const { return description_; }
    std::int32_t row() const { return row_; }
    std::int32_t column() const { return column_; }

private:
    std::string description_;
    std::int32_t row_;
    std::int32_t column_;
};

} // namespace drvdb
