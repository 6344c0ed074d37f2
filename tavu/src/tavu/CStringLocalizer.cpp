#include "tavu/CStringLocalizer.h"

#include "tavu/mutex.h"

namespace tavu {

CStringLocalizer::CStringLocalizer() : texts_(true), mutex_(createMutex()) {}

void CStringLocalizer::clear()
{
    P<IMutex> mutex = mutex_;
    MutexLock lock(mutex.get());
    texts_.clear();
}

void CStringLocalizer::setFallback(IStringLocalizer* fallback)
{
    // The new fallback is referenced before the old one goes, and the swap happens under
    // the lock, so a lookup on another thread never calls a fallback being released.
    P<IStringLocalizer> replaced = fallback;
    {
        P<IMutex> mutex = mutex_;
        MutexLock lock(mutex.get());
        std::swap(fallback_, replaced);
    }
}

void CStringLocalizer::setText(const String& key, const String& text)
{
    P<IMutex> mutex = mutex_;
    MutexLock lock(mutex.get());
    texts_.setString(key, text);
}

String CStringLocalizer::localize(const String& key, const String& defaultText)
{
    P<IMutex> mutex = mutex_;
    MutexLock lock(mutex.get());
    String text = texts_.getString(key);
    if (!text.isNull()) return text;
    if (!fallback_ || inLookup_) return defaultText;
    inLookup_ = true;
    try {
        String answer = fallback_->localize(key, defaultText);
        inLookup_ = false;
        return answer;
    } catch (...) {
        inLookup_ = false;
        throw;
    }
}

void createStringLocalizer(P<IStringLocalizer>& out)
{
    out = P<IStringLocalizer>::adopt(new CStringLocalizer);
}

} // namespace tavu
