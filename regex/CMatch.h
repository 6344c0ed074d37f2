#pragma once
#include "regex/IMatch.h"

#include <cstdint>
#include <string>

namespace regex::pcre {

class CMatch : public IMatch {
public:
    CMatch(std::int32_t group, std::wstring text, std::int32_t position, std::int32_t length);

    void release() override;
    IMatch* clone() const override;
    std::int32_t getGroup() const override { return group_; }
    std::wstring toString() const override { return text_; }
    std::string getTextUtf8() const override;
    std::wstring getText() const override { return text_; }
    std::int32_t getPosition() const override { return position_; }
    std::int32_t getLength() const override { return length_; }

private:
    std::int32_t group_;
    std::wstring text_;
    std::int32_t position_;
    std::int32_t length_;
};

} // namespace regex::pcre
