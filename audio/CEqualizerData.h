#pragma once
// An equaliser preset with the text kept beside it (stored with the project's filter
// description; the equaliser does not read it). It never changes after construction.
#include "tavu/CObject.h"
#include "tavu/String.h"

#include <cstdint>
#include <utility>

namespace orbx {

class CEqualizerData : public tavu::CObject {
public:
    static constexpr std::int32_t kPresetCount = 19;

    CEqualizerData(tavu::String text, std::int32_t preset) : text_(std::move(text)), preset_(preset) {}

    tavu::String text() const { return text_; }
    std::int32_t preset() const { return preset_; }
    // 0 to 18 select a preset; any other number is kept and selects none.
    bool selectsPreset() const { return preset_ >= 0 && preset_ < kPresetCount; }

private:
    tavu::String text_;
    std::int32_t preset_;
};

} // namespace orbx
