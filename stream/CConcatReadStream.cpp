#include "stream/CConcatReadStream.h"

#include "stream/CFileBlockStream.h"
#include "stream/FilePrefetch.h"
#include "stream/StreamStatusDevice.h"

#include <algorithm>

namespace orbx {

CConcatReadStream::CConcatReadStream(IStatusDevice* sd, IReadStream* const* streams, std::uint32_t count)
    : statusDevice_(holdStatusDevice(sd))
{
    for (std::uint32_t i = 0; streams && i < count; ++i) {
        if (!streams[i]) {
            failed_ = true;
            continue;
        }
        parts_.emplace_back(streams[i]);
        size_ += streams[i]->GetSize();
    }
    if (!parts_.empty()) {
        current_ = parts_[0].get();
        next_ = 1;
    }
}

CConcatReadStream::~CConcatReadStream()
{
    stopPrefetch();
}

namespace {

// The local file a part reads from its start: the part's source, or its source's when the
// part keeps a backup behind a byte stream of the file, as an image's files do.
Ref<IBlockReadStream> fileOf(IReadStream* part)
{
    if (void* file = part->QuerySource(CFileBlockStream::kPrefetchable))
        return Ref<IBlockReadStream>::adopt(static_cast<IBlockReadStream*>(file));
    void* bytes = part->QuerySource(CFileBlockStream::kPrefetchableBytes);
    if (!bytes)
        return nullptr;
    Ref<IReadStream> reader = Ref<IReadStream>::adopt(static_cast<IReadStream*>(bytes));
    void* file = reader->QuerySource(CFileBlockStream::kPrefetchable);
    return file ? Ref<IBlockReadStream>::adopt(static_cast<IBlockReadStream*>(file)) : nullptr;
}

} // namespace

void CConcatReadStream::prefetchAhead()
{
    if (next_ == 0)
        return;
    const std::uint32_t current = next_ - 1;
    while (!offered_.empty() && offered_.front().part < current) {
        offered_.front().slot->finish();
        offered_.pop_front();
    }
    scan_ = std::max(scan_, next_);
    if (prefetch_ && !prefetch_->wantsMore())
        return;
    while (scan_ < parts_.size()) {
        Ref<IBlockReadStream> file = fileOf(parts_[scan_].get());
        if (!file) {
            ++scan_;
            continue;
        }
        if (!prefetch_) {
            const std::uint32_t threads = FilePrefetchThreads();
            if (threads == 0) {
                scan_ = std::uint32_t(parts_.size());
                return;
            }
            prefetch_ = std::make_unique<FilePrefetch>(threads);
        }
        std::shared_ptr<PrefetchSlot> slot;
        const CFileBlockStream::Offered offered = static_cast<CFileBlockStream*>(file.get())->offerTo(*prefetch_, slot);
        if (offered == CFileBlockStream::Offered::Full)
            return;
        if (offered == CFileBlockStream::Offered::Taken)
            offered_.push_back({scan_, std::move(slot)});
        ++scan_;
    }
}

// Every slot not yet used is given up before the threads are stopped, so that none of them
// reads a file more.
void CConcatReadStream::stopPrefetch()
{
    for (Offered& offered : offered_)
        offered.slot->finish();
    offered_.clear();
    prefetch_.reset();
    scan_ = 0;
}

// The last part stays where it is: rewound, it would deliver its bytes again to a read that
// goes on after a part ended short, once per call until the size is reached.
bool CConcatReadStream::nextPart()
{
    if (next_ >= parts_.size())
        return false;
    if (current_ && !current_->Rewind())
        return false;
    current_ = parts_[next_++].get();
    // Only reading starts a prefetch: a Rewind alone reads nothing.
    if (position_ > 0)
        prefetchAhead();
    return true;
}

std::uint32_t CConcatReadStream::Read(void* buffer, std::uint32_t length)
{
    auto* out = static_cast<unsigned char*>(buffer);
    auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, size_ - std::min(position_, size_)));
    std::uint32_t total = 0;
    if (n > 0 && position_ == 0)
        prefetchAhead();
    while (n > 0 && current_) {
        std::uint32_t got = current_->Read(out + total, n);
        if (current_->HasFailed()) {
            failed_ = true;
            stopPrefetch();
            return total;
        }
        total += got;
        position_ += got;
        n -= got;
        // A part delivers less than asked only at its end.
        if (n > 0 && !nextPart())
            break;
    }
    if (position_ >= size_)
        stopPrefetch();
    return total;
}

std::uint32_t CConcatReadStream::ReadSome(void* buffer, std::uint32_t length) { return Read(buffer, length); }

bool CConcatReadStream::ReadExact(void* buffer, std::uint32_t length)
{
    if (position_ + length <= size_ && Read(buffer, length) == length)
        return true;
    failed_ = true;
    return false;
}

bool CConcatReadStream::Skip(std::uint32_t length)
{
    if (position_ + length > size_) {
        failed_ = true;
        return false;
    }
    std::uint64_t n = length;
    while (n > 0) {
        if (!current_)
            return false;
        std::uint64_t rest = current_->GetSize() - std::min(current_->GetPosition(), current_->GetSize());
        if (n < rest) {
            position_ += n;
            return current_->Skip(static_cast<std::uint32_t>(n));
        }
        position_ += rest;
        n -= rest;
        if (!nextPart() && n > 0)
            return false;
    }
    return true;
}

bool CConcatReadStream::Rewind()
{
    stopPrefetch();
    position_ = 0;
    next_ = 0;
    if (current_)
        current_->Rewind();
    current_ = nullptr;
    return parts_.empty() ? true : nextPart();
}

// Parts that ended before their sizes leave the position short of the size: the last part
// at its end has nothing more to give all the same.
bool CConcatReadStream::IsEOF()
{
    return position_ >= size_ || (current_ && current_ == parts_.back().get() && current_->IsEOF());
}
bool CConcatReadStream::HasFailed() { return failed_ || (current_ && current_->HasFailed()); }
std::uint64_t CConcatReadStream::GetPosition() { return position_; }
std::uint64_t CConcatReadStream::GetSize() { return size_; }
void* CConcatReadStream::QuerySource(std::int32_t) { return nullptr; }
bool CConcatReadStream::IsReadable() { return current_ ? current_->IsReadable() : true; }

} // namespace orbx
