#include "driver/SessionTrackList.h"

#include <cstdio>
#include <string>

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "device/DriverCommand.h"
#include "orbx/ICDR.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/TrackWriteCodes.h"

namespace {

constexpr std::int32_t kXaSessionFormat = 0x20;
constexpr std::int32_t kFirstPregapBlocks = 150;  // 00:02:00 before track 1 of the disc

// Holds one reference of a session-handed object for the scope.
template <typename T>
struct Held {
    T* p;
    explicit Held(T* object) : p(object) {}
    ~Held()
    {
        if (p)
            p->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

std::uint16_t discModeOf(orbx::ISession* session)
{
    Held<orbx::ICDR> disc(session->GetDisc());
    return disc.p && disc.p->GetSessionFormat() == kXaSessionFormat ? 2 : 1;
}

void postTable(DriverContext* context, const std::string& text)
{
    orbx::IStatusDevice* device = context ? context->statusDevice : nullptr;
    if (!device || device->IsFiltered(driver_command::kPlainMessage) || !context->owner)
        return;
    PostPlainMessage(context, context->owner->CreateString(text.c_str(), -1));
}

} // namespace

bool BuildSessionTrackList(DriverContext* context, orbx::ISession* session, TrackList* list)
{
    if (!session || !list)
        return false;
    list->setDiscMode(discModeOf(session));
    std::int64_t position = session->GetStart();
    std::string text = "TOC\nTrack\tStart\tEnd\tLength\tPregap\tPostgap\n";
    const bool firstSession = session->GetNumber() == 1;
    const std::int32_t tracks = session->GetTrackCount();
    bool fits = true;
    for (std::int32_t i = 0; i < tracks && fits; ++i) {
        Held<orbx::ITrack> track(session->GetTrack(i));
        if (!track.p)
            return false;
        const std::int64_t pregap = track.p->GetPregap();
        position += pregap;
        const Msf pregapMsf = FramesToMsf(i == 0 && firstSession ? kFirstPregapBlocks : static_cast<std::int32_t>(pregap));
        const auto mode = static_cast<std::int16_t>(
            TrackModeFromSectorFormat(nullptr, track.p->GetTrackType(), track.p->GetSectorFormat()));
        const std::int64_t length = track.p->GetLength();
        TrackEntry entry(track.p->GetTrackNumber(), mode, FramesToMsf(static_cast<std::int32_t>(position)),
                         static_cast<std::int32_t>(length), 0);
        entry.pregap = pregapMsf;
        entry.control = static_cast<std::uint16_t>(track.p->GetControl());
        char line[128];
        std::snprintf(line, sizeof line, "%02d\t%05d\t%05lld\t%05d\t%05d\t%05d\n", i, static_cast<std::int32_t>(position),
                      static_cast<long long>(position + length), MsfToBlocks(entry.length), MsfToBlocks(entry.pregap),
                      MsfToBlocks(entry.postgap));
        text += line;
        position += length;
        fits = list->append(entry);
    }
    text += "Length:" + std::to_string(MsfToBlocks(list->getTotalLengthMsf())) + "\n";
    postTable(context, text);
    return fits && list->checkConsistency();
}
