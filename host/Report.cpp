#include "host/Report.h"

#include "host/OrbxLibrary.h"

#include "core/IManager.h"

namespace host {

Report::Report(const OrbxLibrary& library) : library_(library), line_(stdout) {}

void Report::message(std::int32_t id, orbx::IProperties* parameters)
{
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

} // namespace host
