#include "audio/CConvert2CDA_Filter_Impl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace orbx {

namespace {

// Bytes per second of CD audio.
constexpr double kCDBytesPerSecond = 44100.0 * 4;
// A chunk buffer for a source whose format could not be peeked: 8,192 CD frames.
constexpr std::uint32_t kDefaultCapacity = 2 * 2 * CConvert2CDA_Filter_Impl::CSoundStream_Impl::kChunkFrames;
// Above this a peeked format is not believed: its buffer (and the 16-bit one beside it) would
// be absurd, and such a chunk is refused at its first read anyway.
constexpr std::uint64_t kMaxCapacity = 1u << 24;

std::uint64_t lowerToFrame(std::uint64_t bytes)
{
    return bytes & ~std::uint64_t(3);
}

// A length in bytes worked out in double precision, as whole CD frames; false when it needs
// more than 64 bits (a plug-in's size or duration can ask for that), which no cast holds.
bool cdFrameBytes(double bytes, std::uint64_t* out)
{
    if (!(bytes >= 0.0) || bytes >= 18446744073709551616.0)
        return false;
    *out = lowerToFrame(static_cast<std::uint64_t>(bytes));
    return true;
}

// Whether the resampler takes chunks of this format at all.
bool convertible(const SoundFormat& f)
{
    return (f.channels == 1 || f.channels == 2) && f.bytesPerSample != 0 &&
           f.samplesPerSecond >= ResampleLinear16::kMinInRate && f.samplesPerSecond <= ResampleLinear16::kOutRate;
}

} // namespace

// ---- the filter

CConvert2CDA_Filter_Impl::CSoundStream_Impl* CConvert2CDA_Filter_Impl::make(ISoundStream* source)
{
    if (!source)
        return nullptr;
    try {
        return new CSoundStream_Impl(source, strict_);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ISoundStream* CConvert2CDA_Filter_Impl::CreateStream(ISoundStream* source)
{
    return make(source);
}

ISoundStream* CConvert2CDA_Filter_Impl::CreateStream(IConstFormatSoundStream* source)
{
    return make(source);
}

IConstFormatSoundStream* CConvert2CDA_Filter_Impl::CreateConstFormatStream(ISoundStream* source)
{
    return make(source);
}

IConstFormatSoundStream* CConvert2CDA_Filter_Impl::CreateConstFormatStream(IConstFormatSoundStream* source)
{
    return make(source);
}

const char* CConvert2CDA_Filter_Impl::GetName()
{
    return strict_ ? "STRICTCONVERT2CDA" : "CONVERT2CDA";
}

// ---- the stream

using CStream = CConvert2CDA_Filter_Impl::CSoundStream_Impl;

CStream::CSoundStream_Impl(ISoundStream* source, bool strict) : source_(source), strict_(strict)
{
    source_->AddRef();
    std::uint32_t peeked = 0;
    SoundFormat format{};
    inputCapacity_ = kDefaultCapacity;
    if (source_->Skip(&peeked, &format)) {
        sourceFormat_ = format;
        sourceFormatKnown_ = true;
        std::uint64_t capacity = std::uint64_t(format.channels) * format.bytesPerSample * kChunkFrames;
        if (capacity != 0 && capacity <= kMaxCapacity)
            inputCapacity_ = static_cast<std::uint32_t>(capacity);
        source_->Rewind();
    }
    try {
        inputBuffer_.reset(new std::uint8_t[inputCapacity_]);
    } catch (...) {
        source_->Release();
        throw;
    }
    // A source whose first chunk cannot be converted could give nothing but the zeros that a
    // chain puts behind read errors: a whole track of silence, written as if it were sound.
    failed_ = source_->HasFailed() || (sourceFormatKnown_ && !convertible(sourceFormat_));
}

CStream::~CSoundStream_Impl()
{
    source_->Release();
}

bool CStream::fail(std::uint32_t* bytesRead)
{
    *bytesRead = 0;
    failed_ = true;
    return false;
}

bool CStream::reduceWidth(std::uint32_t bytes, std::uint32_t width)
{
    const std::uint8_t* in = inputBuffer_.get();
    if (width != 1 && width != 3 && width != 4) {
        chunkData_ = in;
        return true;
    }
    if (!wideBuffer_)
        wideBuffer_.reset(new (std::nothrow) std::int16_t[inputCapacity_]);
    if (!wideBuffer_)
        return false;
    std::int16_t* out = wideBuffer_.get();
    const std::uint32_t samples = bytes / width;
    switch (width) {
    case 1:
        for (std::uint32_t i = 0; i < samples; ++i)
            out[i] = static_cast<std::int16_t>((std::int32_t(in[i]) - 128) * 256);
        break;
    case 3:
        for (std::uint32_t i = 0; i < samples; ++i, in += 3)
            out[i] = static_cast<std::int16_t>(in[1] | (in[2] << 8));
        break;
    case 4:
        for (std::uint32_t i = 0; i < samples; ++i, in += 4)
            out[i] = static_cast<std::int16_t>(in[2] | (in[3] << 8));
        break;
    }
    chunkData_ = reinterpret_cast<const std::uint8_t*>(out);
    return true;
}

bool CStream::takeChunk(void* buffer, std::uint32_t* chunkBytes)
{
    std::uint32_t bytes = 0;
    SoundFormat format{};
    if (!buffer) {
        if (!source_->Skip(&bytes, &format))
            return false;
    } else {
        if (!source_->Read(inputBuffer_.get(), inputCapacity_, &bytes, &format))
            return false;
        // A source must not claim more than the buffer holds.
        bytes = std::min(bytes, inputCapacity_);
        if (!reduceWidth(bytes, format.bytesPerSample))
            return false;
    }
    // The byte count in 16-bit samples, in both modes.
    std::uint64_t reduced = bytes;
    switch (format.bytesPerSample) {
    case 1:
        reduced = std::uint64_t(bytes) * 2;
        break;
    case 3:
        reduced = static_cast<std::uint64_t>(bytes / 1.5);
        break;
    case 4:
        reduced = bytes / 2;
        break;
    }
    if (format.bytesPerSample == 1 || format.bytesPerSample == 3 || format.bytesPerSample == 4)
        format.bytesPerSample = 2;
    chunkFormat_ = format;
    *chunkBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(reduced, std::numeric_limits<std::uint32_t>::max()));
    return true;
}

bool CStream::Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, SoundFormat* format)
{
    std::uint32_t unused = 0;
    if (!bytesRead)
        bytesRead = &unused;
    if (format)
        *format = outputFormat_;
    if (source_->HasFailed())
        return fail(bytesRead);

    if (pendingBytes_ == 0) {
        pendingOffset_ = 0;
        if (buffer && sourceFormatKnown_ && sourceFormat_ == kCDAudioFormat) {
            if (source_->Read(buffer, size, bytesRead, format))
                return true;
            return fail(bytesRead);
        }
        std::uint32_t bytes = 0;
        if (!takeChunk(buffer, &bytes))
            return fail(bytesRead);
        pendingBytes_ = bytes;
    }
    // 64 bits: two channels of a width the source names can pass 32 bits, and a wrapped
    // frame size would count more frames than the chunk holds.
    const std::uint64_t frameBytes = std::uint64_t(chunkFormat_.channels) * chunkFormat_.bytesPerSample;
    if (frameBytes == 0 || !resampler_.setInChannels(chunkFormat_.channels) ||
        !resampler_.setInRate(chunkFormat_.samplesPerSecond))
        return fail(bytesRead);
    resampler_.setSource(buffer ? chunkData_ + pendingOffset_ : nullptr,
                         static_cast<std::uint32_t>(pendingBytes_ / frameBytes));
    resampler_.setDestination(buffer, size / 4);

    const ResampleLinear16::Result done = buffer ? resampler_.convert() : resampler_.count();
    const std::uint32_t produced = done.produced * 4;
    // At most pendingBytes_.
    const auto consumed = static_cast<std::uint32_t>(done.consumed * frameBytes);
    *bytesRead = produced;

    if (buffer) {
        pendingBytes_ -= consumed;
        if (pendingBytes_ < frameBytes) {
            // A partial frame at the end of a chunk is dropped.
            pendingBytes_ = 0;
            pendingOffset_ = 0;
        } else {
            pendingOffset_ += consumed;
        }
    } else {
        pendingBytes_ = 0;
        pendingOffset_ = 0;
    }
    inputBytes_ += consumed;
    outputBytes_ += produced;

    if (buffer && pendingBytes_ == 0 && !lengthKnown_ && source_->IsEnd()) {
        totalBytes_ = outputBytes_;
        lengthKnown_ = true;
    }
    return true;
}

bool CStream::Skip(std::uint32_t* bytesSkipped, SoundFormat* format)
{
    if (!lengthKnown_)
        return Read(nullptr, 0, bytesSkipped, format);
    // An estimated length may be shorter than what was read: nothing is left then.
    std::uint64_t rest = totalBytes_ > outputBytes_ ? totalBytes_ - outputBytes_ : 0;
    if (bytesSkipped)
        *bytesSkipped = static_cast<std::uint32_t>(rest);
    if (format)
        *format = outputFormat_;
    outputBytes_ = std::max(outputBytes_, totalBytes_);
    inputBytes_ = source_->GetSize();
    pendingBytes_ = 0;
    return true;
}

bool CStream::Rewind()
{
    pendingBytes_ = 0;
    pendingOffset_ = 0;
    inputBytes_ = 0;
    outputBytes_ = 0;
    resampler_.resetPhase();
    return source_->Rewind();
}

std::uint64_t CStream::GetDurationMs()
{
    return source_->GetDurationMs();
}

std::uint64_t CStream::GetSize()
{
    return totalBytes_;
}

bool CStream::prepareFromConstFormat(void* context, SoundProgressCallback progress, bool* done)
{
    *done = false;
    void* face = nullptr;
    if (!source_->QueryInterface(iid::ConstFormatSoundStream, &face) || !face)
        return false;
    auto* constFormat = static_cast<IConstFormatSoundStream*>(face);
    bool prepared = constFormat->Prepare(context, progress);
    SoundFormat f = prepared ? constFormat->format() : SoundFormat{};
    std::uint64_t size = prepared ? constFormat->GetSize() : 0;
    constFormat->Release();
    if (!prepared)
        return false;
    *done = true;
    if (f.channels == 0 || f.bytesPerSample == 0 || f.samplesPerSecond == 0)
        return false;
    double bytesPerSecond = double(f.channels) * f.bytesPerSample * f.samplesPerSecond;
    if (!cdFrameBytes(double(size) / bytesPerSecond * kCDBytesPerSecond, &totalBytes_))
        return false;
    lengthKnown_ = true;
    return true;
}

bool CStream::measure(void* context, SoundProgressCallback progress)
{
    totalBytes_ = 0;
    if (!Rewind())
        return false;
    const float duration = static_cast<float>(source_->GetDurationMs());
    std::int64_t done = 0;
    while (!IsEnd()) {
        std::uint32_t bytes = 0;
        SoundFormat f{};
        if (!Skip(&bytes, &f)) {
            if (HasFailed() && strict_) {
                Rewind();
                return false;
            }
            Rewind();
            double estimate = double(source_->GetDurationMs()) / 1000.0 * kCDBytesPerSecond;
            if (!cdFrameBytes(estimate, &totalBytes_))
                return false;
            lengthKnown_ = true;
            return true;
        }
        if (progress) {
            // Milliseconds of CD audio counted so far over the source's duration.
            float frames = static_cast<float>(done / std::int64_t(f.channels) / std::int64_t(f.bytesPerSample));
            float fraction = static_cast<float>(frames * 1000.0 / f.samplesPerSecond / duration);
            if (!std::isfinite(fraction))
                fraction = 0;
            if (!progress(context, fraction)) {
                Rewind();
                return false;
            }
        }
        done += bytes;
    }
    Rewind();
    totalBytes_ = static_cast<std::uint64_t>(done);
    lengthKnown_ = true;
    return true;
}

bool CStream::Prepare(void* context, SoundProgressCallback progress)
{
    if (lengthKnown_)
        return true;
    bool answered = false;
    bool prepared = prepareFromConstFormat(context, progress, &answered);
    if (answered)
        return prepared;
    return measure(context, progress);
}

bool CStream::RunPass(std::uint32_t, void*, SoundProgressCallback)
{
    return true;
}

std::uint32_t CStream::GetPassCount()
{
    return 0;
}

bool CStream::IsEnd()
{
    return source_->IsEnd() && pendingBytes_ == 0;
}

bool CStream::HasFailed()
{
    return failed_ || source_->HasFailed();
}

bool CStream::IsValid()
{
    return source_->IsValid();
}

SoundFormat* CStream::GetFormat(SoundFormat* result)
{
    *result = outputFormat_;
    return result;
}

} // namespace orbx
