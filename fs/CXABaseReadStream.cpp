/*
 * Presents a plain source stream as a run of XA sectors, each made of a subheader, user data and
 * padding, with zeros filling up a short last sector. Read and Skip advance position_ piece by
 * piece, asking regionAt which part of a sector comes next and calling the matching helper. Only
 * user data touches the source, whose own position has to stay in step with position_. A failure
 * is kept in failed_ and stops further reading until Rewind clears it.
 */
#include "fs/CXABaseReadStream.h"

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

// The end-of-file and end-of-record bits are left out here, because finishSubheader sets them for
// the last sector alone.
std::uint8_t submodeOf(std::uint32_t flags)
{
    std::uint8_t s = 0;
    if (flags & xaflags::Form2)
        s |= xasubmode::Form2;
    if (flags & xaflags::Video)
        s |= xasubmode::Video;
    if (flags & xaflags::Audio)
        s |= xasubmode::Audio;
    if (flags & xaflags::Trigger)
        s |= xasubmode::Trigger;
    if (flags & xaflags::RealTime)
        s |= xasubmode::RealTime;
    if (flags & xaflags::Data)
        s |= xasubmode::Data;
    return s;
}

} // namespace

CXABaseReadStream::CXABaseReadStream(IReadStream* source, std::uint32_t xaFlags, std::uint8_t fileNumber)
    : source_(source), flags_(xaFlags), userBytes_((xaFlags & xaflags::Form2) ? kXAForm2UserBytes : kXAForm1UserBytes)
{
    // The four bytes are stored twice, which puts the submode at offsets 2 and 6 of the subheader.
    const std::uint8_t half[4] = {fileNumber, 0, submodeOf(xaFlags), 0};
    std::memcpy(subheader_, half, 4);
    std::memcpy(subheader_ + 4, half, 4);
    // Sector positions are counted from the start of the source, so a source that cannot rewind
    // makes the stream fail from the outset.
    if (!source_ || !source_->Rewind())
        failed_ = true;
}

bool CXABaseReadStream::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    // A request for the base interface is answered with the ReadStream one.
    if (interfaceNumber == iid::ReadStreamBase)
        return CInterface_Impl::QueryInterface(iid::ReadStream, out);
    return CInterface_Impl::QueryInterface(interfaceNumber, out);
}

std::uint64_t CXABaseReadStream::GetUserDataSize() { return source_ ? source_->GetSize() : 0; }

std::uint64_t CXABaseReadStream::GetSize()
{
    const std::uint64_t s = GetUserDataSize();
    // Rounds up to whole sectors: one byte more than userBytes_ takes two sectors, and an empty
    // source takes none.
    return (s + userBytes_ - 1) / userBytes_ * kXASectorBytes;
}

bool CXABaseReadStream::HasFailed() { return failed_ || !source_ || source_->HasFailed(); }

// A failed stream also counts as ended, so a loop that runs until the end does not hang on it.
bool CXABaseReadStream::IsEOF() { return position_ == GetSize() || HasFailed(); }

void* CXABaseReadStream::QuerySource(std::int32_t interfaceNumber)
{
    return source_ ? source_->QuerySource(interfaceNumber) : nullptr;
}

bool CXABaseReadStream::IsReadable() { return source_ && source_->IsReadable(); }

bool CXABaseReadStream::Rewind()
{
    position_ = 0;
    // Clears only this stream's own failure; HasFailed goes on reporting one that the source still
    // has.
    failed_ = false;
    return source_ && source_->Rewind();
}

// Sorts a position by its offset within the sector. With a source of 2 * userBytes_ + 100 bytes,
// tail is 100 and the last sector has index 2; there the fill begins 100 bytes after the
// subheader, while sectors 0 and 1 hold user data throughout.
CXABaseReadStream::Region CXABaseReadStream::regionAt(std::uint64_t position)
{
    const std::uint32_t o = std::uint32_t(position % kXASectorBytes);
    if (o < kXASubheaderBytes)
        return Region::Subheader;
    if (o >= userBytes_ + kXASubheaderBytes)
        return Region::Padding;
    const std::uint64_t s = GetUserDataSize();
    const std::uint32_t tail = std::uint32_t(s % userBytes_);
    // A tail of 0 means the last sector is full. Without that test its whole user data area would
    // be taken for fill.
    if (tail != 0 && position / kXASectorBytes == (s + userBytes_ - 1) / userBytes_ - 1 &&
        o >= tail + kXASubheaderBytes)
        return Region::TailFill;
    return Region::UserData;
}

std::uint32_t CXABaseReadStream::Read(void* buffer, std::uint32_t length)
{
    const std::uint64_t size = GetSize();
    const std::uint64_t left = size > position_ ? size - position_ : 0;
    // Cutting the request to what is left keeps regionAt from being asked about a position past
    // the last sector.
    const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(length, left));
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    while (done < n) {
        if (HasFailed())
            return done;
        const std::uint32_t rest = n - done;
        std::uint32_t got = 0;
        // Each helper stops at the end of its part or earlier, so a request that spans several
        // parts takes several rounds. A short read from the source is fine too: the next round
        // carries on from the new position.
        switch (regionAt(position_)) {
        case Region::Subheader:
            got = ReadSubheader(out + done, rest);
            break;
        case Region::Padding:
            got = ReadPadding(out + done, rest);
            break;
        case Region::TailFill:
            got = ReadTailFill(out + done, rest);
            break;
        case Region::UserData:
            got = ReadUserData(out + done, rest);
            // The source has to deliver something inside the user data area; if it gives nothing,
            // the stream fails and the call reports 0, even if earlier rounds copied bytes.
            if (got == 0) {
                failed_ = true;
                return 0;
            }
            break;
        }
        if (got == 0)  // only a failed subheader fetch comes back empty
            return done;
        done += got;
        position_ += got;
    }
    return done;
}

void CXABaseReadStream::finishSubheader(std::uint8_t (&subheader)[kXASubheaderBytes])
{
    if (!inLastSector())
        return;
    // These are the submode bytes of the two copies, which must stay equal. End of file is marked
    // unless the flags forbid it, end of record only when they ask for it.
    for (std::size_t half : {2u, 6u}) {
        if (!(flags_ & xaflags::NoEndOfFile))
            subheader[half] |= xasubmode::EndOfFile;
        if (flags_ & xaflags::EndOfRecord)
            subheader[half] |= xasubmode::EndOfRecord;
    }
}

std::uint32_t CXABaseReadStream::copySubheader(const std::uint8_t (&subheader)[kXASubheaderBytes],
                                               std::uint8_t* buffer, std::uint32_t remaining)
{
    // A subheader may be split between calls: after a read of 3 bytes at a sector's start, the
    // next one continues at offset 3.
    const std::uint32_t o = offsetInSector();
    const std::uint32_t k = std::min(remaining, kXASubheaderBytes - o);
    std::memcpy(buffer, subheader + o, k);
    return k;
}

std::uint32_t CXABaseReadStream::ReadSubheader(std::uint8_t* buffer, std::uint32_t remaining)
{
    std::uint8_t copy[kXASubheaderBytes];
    // Works on a copy, because subheader_ serves every sector and must not keep the end bits of
    // the last one.
    std::memcpy(copy, subheader_, kXASubheaderBytes);
    finishSubheader(copy);
    return copySubheader(copy, buffer, remaining);
}

std::uint32_t CXABaseReadStream::ReadTailFill(std::uint8_t* buffer, std::uint32_t remaining)
{
    // Runs to the end of the sector, not just of the user data, so one call zeroes the fill and
    // the padding behind it.
    const std::uint32_t k = std::min(remaining, kXASectorBytes - offsetInSector());
    std::memset(buffer, 0, k);
    return k;
}

std::uint32_t CXABaseReadStream::ReadPadding(std::uint8_t* buffer, std::uint32_t remaining)
{
    return ReadTailFill(buffer, remaining);
}

std::uint32_t CXABaseReadStream::ReadUserData(std::uint8_t* buffer, std::uint32_t remaining)
{
    // The room left in the sector is worked out from the source's position, which is right only
    // while the source is moved in step with position_.
    const std::uint32_t k = std::min<std::uint32_t>(remaining, userBytes_ - std::uint32_t(source_->GetPosition() % userBytes_));
    return source_->Read(buffer, k);
}

std::uint32_t CXABaseReadStream::SkipSubheader(std::uint32_t remaining)
{
    return std::min(remaining, kXASubheaderBytes - offsetInSector());
}

std::uint32_t CXABaseReadStream::SkipTailFill(std::uint32_t remaining)
{
    return std::min(remaining, kXASectorBytes - offsetInSector());
}

std::uint32_t CXABaseReadStream::SkipPadding(std::uint32_t remaining) { return SkipTailFill(remaining); }

std::uint32_t CXABaseReadStream::SkipUserData(std::uint32_t remaining)
{
    // The source is moved as well, since a later ReadUserData reads from where it stands.
    const std::uint32_t k = std::min<std::uint32_t>(remaining, userBytes_ - std::uint32_t(source_->GetPosition() % userBytes_));
    return source_->Skip(k) ? k : 0;
}

bool CXABaseReadStream::ReadExact(void* buffer, std::uint32_t length)
{
    // A request that goes past the end is refused before anything is read, so the position does
    // not change.
    if (position_ + length > GetSize())
        return false;
    return Read(buffer, length) == length;
}

bool CXABaseReadStream::Skip(std::uint32_t length)
{
    if (position_ + length > GetSize())
        return false;
    std::uint32_t done = 0;
    while (done < length && !HasFailed()) {
        const std::uint32_t rest = length - done;
        std::uint32_t k = 0;
        switch (regionAt(position_)) {
        case Region::Subheader:
            k = SkipSubheader(rest);
            break;
        case Region::Padding:
            k = SkipPadding(rest);
            break;
        case Region::TailFill:
            k = SkipTailFill(rest);
            break;
        case Region::UserData:
            k = SkipUserData(rest);
            if (k == 0) {
                failed_ = true;
                return false;
            }
            break;
        }
        done += k;
        position_ += k;
    }
    return true;
}

} // namespace orbx
