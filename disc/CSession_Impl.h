#pragma once
// One session of a disc object: one the disc already holds (its tracks attached by the
// disc's refresh, every change refused) or one being prepared for writing. Its addresses and
// track numbers come from the disc's session/track model, in which it has an index.
//
// After every change the disc re-lays out all its sessions in disc order: each brings the
// model up to date from its side (Update), rebuilds its record from the model and hands the
// disc's structure holder a copy, so that the holder lists one record per session. A session
// being prepared starts driven by the model (its tracks add themselves to it); once its whole
// content is set from a stream and a record it is driven by that record for good.
//
// The session keeps its disc without a reference: the disc outlives it or calls Disown when
// it drops the session, after which the session answers false or null wherever it would
// have asked the disc.
#include "disc/DiscLocators.h"
#include "orbx/ISession.h"
#include "driver/SessionLayout.h"

#include <cstdint>
#include <vector>

namespace orbx {

class CSessionDescriptor2STStruct;
class ICDInfo;
class ICDR;
class IManager;
class ISessionTrackModel;
class IStatusDevice;
class ITrackInternal;

class CSession_Impl final : public ISession {
public:
    // One reference for the caller. A recorded session holding only mode-1 data tracks is
    // read as user data (read mode 4), any other as raw sectors (read mode 0).
    CSession_Impl(ICDR* disc, ISessionTrackModel* model, std::int32_t sessionIndex, CSessionDescriptor2STStruct* holder,
                  bool recorded);
    CSession_Impl(const CSession_Impl&) = delete;
    CSession_Impl& operator=(const CSession_Impl&) = delete;

    std::int32_t AddRef() override;                                                      // slot 0
    std::int32_t Release() override;                                                     // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;              // slot 2
    ICDR* GetDisc() override;                                                            // slot 3
    bool IsRecorded() override { return recorded_; }                                    // slot 4
    std::int32_t GetNumber() override;                                                   // slot 5
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks_.size()); }  // slot 6
    // Null outside 0 .. GetTrackCount() - 1.
    ITrack* GetTrack(std::int32_t index) override;                                       // slot 7
    ITrack* GetTrackByNumber(std::int32_t number) override;                              // slot 8
    IReadStream* CreateReadStream(std::int32_t readMode) override;                       // slot 9
    IBlockReadStream* CreateBlockReadStream(std::int32_t readMode) override;             // slot 10
    IReadStream* CreateAlternateReadStream(std::int32_t) override { return nullptr; }    // slot 11
    IBlockReadStream* CreateAlternateBlockReadStream(std::int32_t) override { return nullptr; }  // slot 12
    std::int32_t GetSubChannelMode() override { return subChannelMode_; }                // slot 13
    std::int32_t GetSectorFormatBlockSize(std::int32_t sectorFormat) override;           // slot 14
    std::int32_t GetReadModeBlockSize(std::int32_t readMode) override;                   // slot 15
    const SessionLayout* GetLayout() override { return layout_.get(); }                        // slot 16
    std::int64_t GetStart() override;                                                    // slot 17
    std::int64_t GetLength() override;                                                   // slot 18
    IString* GetLocator(std::int32_t sectorFormat) override { return MakeSessionLocator(this, sectorFormat); }  // slot 19
    IInterface* CreateTrack(std::int32_t trackType, std::int32_t interfaceNumber) override;  // slot 20
    bool MoveTrackBeforeTrack(ITrack* track, ITrack* before) override;                   // slot 21
    bool RemoveTrack(ITrack* track) override;                                            // slot 22
    bool SetRawStream(IReadStream* stream) override;                                     // slot 23
    bool SetSubChannelMode(std::int32_t mode) override;                                  // slot 24
    bool SetContent(IReadStream* data, const SessionLayout* layout) override;            // slot 25
    bool SetBlockContent(IBlockReadStream* data, const SessionLayout* layout) override;  // slot 26
    void DeletingDestructor(std::uint32_t flags) override;                               // slot 27

    // Brings the model and the structure holder up to date for this session; the disc calls
    // it for every session in order after clearing both. Throws std::runtime_error when the
    // model cannot take the session's sessions and tracks (a recorded disc whose information
    // no longer loads, content that does not fit the medium); the session's own operations
    // turn that into false or null.
    void Update(ICDInfo* info);
    // After a layout change in front of a later session: the tracks take their new indexes,
    // the record is rebuilt and the content fitted to it.
    void Refit();
    // The record rebuilt from the model at the session's index.
    void UpdateLayoutRecord();
    // Index of the given track object, reached through any of its faces; -1.
    std::int32_t FindTrack(ITrack* track);
    IInterface* CreateTrackAt(std::int32_t trackType, std::int32_t interfaceNumber, std::int32_t modelIndex);
    // Adds a reference and appends the track.
    void AttachTrack(ITrackInternal* track);
    // Index of that very pointer; -1.
    std::int32_t IndexOfTrack(ITrack* track);
    // As GetTrack, as the track class's own face.
    ITrackInternal* GetTrackInternal(std::int32_t index);
    std::int32_t GetReadMode() const { return readMode_; }
    // The disc drops the session: it forgets the disc and disowns its tracks.
    void Disown();

private:
    ~CSession_Impl();
    void report(std::int32_t c1, std::int32_t c2, std::int32_t id, bool withSession);
    bool setContent(IReadStream* data, const SessionLayout& layout);
    IBlockReadStream* createBlockReadStream(std::int32_t readMode);
    // The track's piece of a session read through its tracks, in the read mode.
    IBlockReadStream* trackPiece(ITrackInternal* track, std::int32_t readMode);
    // The assembled stream from the content source, cut or padded to the record's first
    // pregap and length.
    void FitContent();
    void releaseTracks();

    volatile std::int32_t references_ = 1;
    bool recorded_;
    std::int32_t subChannelMode_ = 0;
    bool building_ = false;  // CreateBlockReadStream runs: a re-layout only re-registers the record
    IManager* manager_ = nullptr;
    IBlockReadStream* assembled_ = nullptr;
    std::int64_t sourceSkip_ = 0;  // the first pregap of the record that came with the content
    IBlockReadStream* contentSource_ = nullptr;
    std::int32_t readMode_ = 4;
    IStatusDevice* statusDevice_ = nullptr;
    ICDR* disc_;
    IBlockReadStream* rawStream_ = nullptr;
    std::vector<ITrackInternal*> tracks_;
    SessionLayoutPtr layout_;
    ISessionTrackModel* model_;
    std::int32_t sessionIndex_;
    bool modelDriven_ = true;
    CSessionDescriptor2STStruct* holder_;
};

} // namespace orbx
