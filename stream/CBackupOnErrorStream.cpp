#include "stream/CBackupOnErrorStream.h"

#include "stream/StreamMessage.h"
#include "stream/StreamStatusDevice.h"

namespace orbx {

CBackupOnErrorStream::CBackupOnErrorStream(IStatusDevice* sd, IReadStream* primary, IReadStream* backup,
                                           std::uint32_t flags)
    : statusDevice_(holdStatusDevice(sd)), backup_(backup), primary_(primary),
      size_(primary ? primary->GetSize() : 0), flags_(flags)
{
}

bool CBackupOnErrorStream::inStep()
{
    return primary_ && !primary_->HasFailed() && primary_->GetPosition() == position_;
}

void CBackupOnErrorStream::switchToBackup()
{
    if (switched_)
        return;
    switched_ = true;
    reportBackupMessage(statusDevice_.get(), StreamMessage::BackupActivated);
}

bool CBackupOnErrorStream::primaryFailureAllowsBackup()
{
    bool primaryFailed = !primary_ || primary_->HasFailed();
    if (!switched_ && primaryFailed && has(BackupFlags::ReportChildFailure))
        reportBackupMessage(statusDevice_.get(), StreamMessage::ChildFailed);
    return !(primaryFailed && has(BackupFlags::FailWithPrimary));
}

template <class Op>
std::uint32_t CBackupOnErrorStream::read(void* buffer, std::uint32_t length, Op op, bool applyRules)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t got = 0;
    if (inStep())
        got = op(primary_.get(), out, length);
    bool primaryGood = primary_ && !primary_->HasFailed();
    if (primaryGood && backup_)
        backup_->Skip(got);
    else
        got = 0;
    if (!(primaryGood && primary_->GetPosition() == position_ + got)) {
        if (applyRules && !primaryFailureAllowsBackup())
            return 0;
        if (!applyRules && !primaryGood && has(BackupFlags::FailWithPrimary))
            return 0;
        switchToBackup();
        got = backup_ ? op(backup_.get(), out, length) : 0;
    }
    if (position_ + got > size_) {
        reportBackupMessage(statusDevice_.get(), StreamMessage::StreamChopped);
        got = static_cast<std::uint32_t>(size_ - position_);
    }
    position_ += got;
    if (primary_ && !primary_->HasFailed() && primary_->IsEOF() && position_ < size_ && got < length) {
        // The primary ended before the size it announced: the tail comes from the backup.
        switchToBackup();
        std::uint32_t more = backup_ ? op(backup_.get(), out + got, length - got) : 0;
        if (position_ + more > size_)
            more = static_cast<std::uint32_t>(size_ - position_);
        got += more;
        position_ += more;
    }
    return got;
}

std::uint32_t CBackupOnErrorStream::Read(void* buffer, std::uint32_t length)
{
    return read(buffer, length, [](IReadStream* s, void* b, std::uint32_t n) { return s->Read(b, n); }, true);
}

std::uint32_t CBackupOnErrorStream::ReadSome(void* buffer, std::uint32_t length)
{
    return read(buffer, length, [](IReadStream* s, void* b, std::uint32_t n) { return s->ReadSome(b, n); }, false);
}

bool CBackupOnErrorStream::ReadExact(void* buffer, std::uint32_t length)
{
    if (position_ + length > size_)
        return false;
    bool ok = false;
    if (inStep()) {
        ok = primary_->ReadExact(buffer, length);
        if (ok && backup_)
            backup_->Skip(length);
    }
    if (!ok) {
        if (!primaryFailureAllowsBackup())
            return false;
        switchToBackup();
        ok = backup_ && backup_->ReadExact(buffer, length);
    }
    if (ok)
        position_ += length;
    return ok;
}

bool CBackupOnErrorStream::Skip(std::uint32_t length)
{
    if (position_ + length > size_)
        return false;
    bool r = backup_ && backup_->Skip(length);
    if (inStep()) {
        primary_->Skip(length);
        position_ += length;
        return r;
    }
    if (!primaryFailureAllowsBackup())
        return false;
    switchToBackup();
    position_ += length;
    return r;
}

bool CBackupOnErrorStream::Rewind()
{
    position_ = 0;
    switched_ = false;
    bool r = backup_ && backup_->Rewind();
    if ((!primary_ || primary_->HasFailed()) && !has(BackupFlags::FailWithPrimary)) {
        switchToBackup();
        if (primary_)
            primary_->Rewind();
        return r;
    }
    bool ok = primary_ && primary_->Rewind();
    if (!ok && !switched_ && has(BackupFlags::ReportChildFailure))
        reportBackupMessage(statusDevice_.get(), StreamMessage::ChildFailed);
    return ok;
}

bool CBackupOnErrorStream::IsReadable()
{
    if (primary_ && primary_->IsReadable())
        return true;
    if (!switched_ && has(BackupFlags::ReportChildFailure))
        reportBackupMessage(statusDevice_.get(), StreamMessage::ChildFailed);
    if (has(BackupFlags::FailWithPrimary))
        return false;
    switchToBackup();
    return backup_ && backup_->IsReadable();
}

bool CBackupOnErrorStream::IsEOF()
{
    return (has(BackupFlags::FailWithPrimary) && (!primary_ || primary_->HasFailed())) || position_ == size_;
}

bool CBackupOnErrorStream::HasFailed()
{
    if (has(BackupFlags::FailWithPrimary))
        return !primary_ || primary_->HasFailed();
    return backup_ && backup_->HasFailed();
}

std::uint64_t CBackupOnErrorStream::GetPosition() { return position_; }
std::uint64_t CBackupOnErrorStream::GetSize() { return size_; }

void* CBackupOnErrorStream::QuerySource(std::int32_t interfaceNumber)
{
    void* out = nullptr;
    if (primary_)
        primary_->QueryInterface(interfaceNumber, &out);
    return out;
}

} // namespace orbx
