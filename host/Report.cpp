#include "host/Report.h"

#include "host/OrbxLibrary.h"

#include "core/IManager.h"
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
    std::string text = library_.messageText(id, parameters);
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
    return library_.lastErrorText();
}

std::vector<std::string> Report::warnings() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return warnings_;
}

} // namespace host
