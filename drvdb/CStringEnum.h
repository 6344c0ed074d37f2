#pragma once
#include "drvdb/IStringEnum.h"

#include <string>
#include <vector>

namespace drvdb {

class CStringEnum : public IStringEnum {
public:
    explicit CStringEnum(std::vector<std::string> texts) : texts_(std::move(texts)) {}

    void destroy() override { delete this; }
    bool next() override
    {
        if (at_ + 1 < texts_.size())
            ++at_;
        else
            at_ = texts_.size();
        return at_ < texts_.size();
    }
    const char* current() override { return at_ < texts_.size() ? texts_[at_].c_str() : nullptr; }

private:
    std::vector<std::string> texts_;
    // -1 before the first text, texts_.size() past the last: next() never comes round again.
    std::size_t at_ = static_cast<std::size_t>(-1);
};

} // namespace drvdb
