#include "host/Report.h"

#include "host/OrbxLibrary.h"

#include "core/IManager.h"
#include "core/IProperties.h"
#include "core/MessageId.h"

#include <algorithm>
#include <iterator>

namespace host {

Report::Report(const OrbxLibrary& library) : library_(library), line_(stdout) {}

namespace {

// Warnings about what the image holds, which the user must hear of although the image is made.
constexpr std::int32_t kShownWarnings[] = {orbx::MessageId::IsoFolderTooDeep};

} // namespace

void Report::message(std::int32_t id, orbx::IProperties* parameters)
{
    if (std::find(std::begin(kShownWarnings), std::end(kShownWarnings), id) != std::end(kShownWarnings)) {
        std::string text = library_.messageText(id, parameters);
        std::lock_guard<std::mutex> hold(lock_);
        if (std::find(warningIds_.begin(), warningIds_.end(), id) == warningIds_.end()) {
            warningIds_.push_back(id);
            warnings_.push_back(std::move(text));
        }
        return;
    }
    if (!library_.manager()->IsErrorCode(id))
        return;
    std::string text = wording_ ? wording_(id, parameters) : std::string();
    if (text.empty())
        text = library_.messageText(id, parameters);
    std::lock_guard<std::mutex> hold(lock_);
    if (firstError_.empty())
        firstError_ = std::move(text);
}

std::string Report::failure() const
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!firstError_.empty())
            return firstError_;
    }
    if (wording_) {
        using LastErrorFn = std::int32_t (*)();
        using LastErrorPropertiesFn = orbx::IProperties* (*)();
        auto code = library_.exported<LastErrorFn>("ORBX_GetLastError");
        auto properties = library_.exported<LastErrorPropertiesFn>("ORBX_GetLastErrorProperties");
        if (const std::int32_t id = code ? code() : 0) {
            orbx::Ref<orbx::IProperties> parameters =
                orbx::Ref<orbx::IProperties>::adopt(properties ? properties() : nullptr);
            std::string text = wording_(id, parameters.get());
            if (!text.empty())
                return text;
        }
    }
    return library_.lastErrorText();
}

std::vector<std::string> Report::warnings() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return warnings_;
}

} // namespace host
