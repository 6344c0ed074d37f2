#pragma once
// The stream of "EQUALIZER": every chunk read from a constant-format source goes, in place,
// through an equaliser object of tonekit.dll set to the preset of the stream's equaliser data.
// Read, Skip, SetEqualizerData and GetEqualizerData hold the stream's mutex, so that another
// thread can change the preset while the stream is read: the change lands between two chunks,
// never inside one, and a copy of the data is never taken from data being let go. The other
// operations take no lock. No message is reported and no last error set.
#include "audio/IEqualizerFilterSoundStream.h"
#include "audio/TAudioObject_Impl.h"
#include "orbx/InterfaceNumbers.h"
#include "tavu/IMutex.h"

#include <cstdint>

namespace orbx {

// Answers 0, 10000, 190 and 10004; interlocked count.
class CEqualizerFilterSoundStream final
    : public TAudioObject_Impl<CEqualizerFilterSoundStream, IEqualizerFilterSoundStream, iid::SoundStream,
                               iid::EqualizerFilterSoundStream, iid::ConstFormatSoundStream> {
public:
    // Takes a reference on source (which may be null). Unusable from the start, for good,
    // without the module, its "createEqualizer", an equaliser object or a source, or when the
    // equaliser's init for the source's format fails; data is then not kept. Otherwise data
    // (which may be null) is kept and its preset, when it selects one, set.
    CEqualizerFilterSoundStream(IConstFormatSoundStream* source, tavu::P<CEqualizerData> data);

    // The source's piece, through the equaliser when the stream has data (a null buffer
    // passes the piece unread and unequalised). False, with bytesRead 0, when the stream is
    // unusable or the source's Read fails; false when the equaliser fails on the piece, the
    // stream staying usable.
    bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, SoundFormat* format) override;  // slot 3
    // The source's Skip; the equaliser does not see the skipped audio. False when unusable.
    bool Skip(std::uint32_t* bytesSkipped, SoundFormat* format) override;        // slot 4
    // The source's Rewind; the equaliser keeps its state. False when unusable.
    bool Rewind() override;                                                      // slot 5
    std::uint64_t GetDurationMs() override;                                      // slot 6
    std::uint64_t GetSize() override;                                            // slot 7
    bool Prepare(void* context, SoundProgressCallback progress) override;        // slot 8
    bool RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress) override;  // slot 9
    std::uint32_t GetPassCount() override;                                       // slot 10
    bool IsEnd() override;                                                       // slot 11
    // True when unusable, else the source's.
    bool HasFailed() override;                                                   // slot 12
    bool IsValid() override;                                                     // slot 13
    SoundFormat* GetFormat(SoundFormat* result) override;                        // slot 14
    // Data with a preset outside 0 to 18 is kept, and the equaliser keeps the preset it had.
    void SetEqualizerData(tavu::P<CEqualizerData> data) override;                // slot 15
    tavu::P<CEqualizerData> GetEqualizerData() override;                         // slot 16
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }     // slot 17

private:
    friend class TAudioObject_Impl<CEqualizerFilterSoundStream, IEqualizerFilterSoundStream,
                                   iid::SoundStream, iid::EqualizerFilterSoundStream,
                                   iid::ConstFormatSoundStream>;
    // The equaliser object is the module's: it has no release of its own to call.
    ~CEqualizerFilterSoundStream();

    // Under lock_.
    void setPreset(const CEqualizerData* data);

    tavu::P<tavu::IMutex> lock_;
    void* equaliser_ = nullptr;
    IConstFormatSoundStream* source_;
    tavu::P<CEqualizerData> equalizerData_;
    bool unusable_ = true;
};

} // namespace orbx
