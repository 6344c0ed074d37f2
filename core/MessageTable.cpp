#include "core/MessageTable.h"

namespace orbx {

namespace {

// Entries for the ids -126 to 82, addressed as entry[id + 126].
constexpr MessageTableEntry kMessages[] = {
    {0, "<First string>"},  // -126, sentinel
    {0, "Drive command %02X_OPCODE%h failed. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -125
    {0, "WriteCD: The write cannot be simulated: the drive has no test write for the disc type (DT: %d_DT%). Nothing was written."},  // -124
    {0, "The project cannot be saved: its folders are nested too deeply."},  // -123
    {0, "The CUE sheet is refused: line %d_LINE%: %s_TEXT%"},  // -122
    {0, "WriteCD: Verification failed. The image holds nothing the disc can be compared with."},  // -121
    {0, "Memory allocation failed"},  // -120
    {0, "Disctype can't be finalized"},  // -119
    {0, "Disc can't be reproduced - Reason not known."},  // -118
    {0, "Disc can't be reproduced - Track-size too small (<32)."},  // -117
    {0, "Disc can't be reproduced - Gap-size too small (<16)."},  // -116
    {0, "Known bootimage size required using a mkisofs bootimage."},  // -115
    {0, "Boot-image is meant to be patched by with the MkISOFs method."},  // -114
    {0, "The size of the bootimage is too small."},  // -113
    {0, "The blocksize of a stream wasn't expected."},  // -112
    {0, "The header of the bootimage is corrupt."},  // -111
    {0, "Size of boot image could not be determined."},  // -110
    {0, "Disc is not a data-disc."},  // -109
    {0, "There was not enough time to complete the function."},  // -108
    {0, "There is not enough space available to create/update the filesystem."},  // -107
    {0, "Some IFO files are missing."},  // -106
    {0, "Some BUP files are missing."},  // -105
    {0, "Some VOB files are missing."},  // -104
    {0, "A DVD-Video IFO file could not be read."},  // -103
    {1, "A DVD-Video IFO file contained invalid data."},  // -102
    {1, "The data of the IFO files is not valid."},  // -101
    {1, "A DVD-Video IFO file contained invalid data: start sector of bup file collides with video data."},  // -100
    {1, "The data of the IFO files is not valid. VMG files size mismatch."},  // -99
    {1, "A DVD-Video IFO file contained invalid data: The startsector of VTS is zero."},  // -98
    {1, "A DVD-Video IFO file contained invalid data: ifo file size mismatch."},  // -97
    {1, "A DVD-Video IFO file contained invalid data: 32k offset mismatch."},  // -96
    {1, "A DVD-Video IFO file contained invalid data: vmg size collides to first title start."},  // -95
    {0, "Drive Error. (KEY: %x_SENSEKEY% ASC:%x_ASC%: ASCQ:%x_ASCQ%)."},  // -94
    {0, "The disc (DT: %_DT%) is lost."},  // -93
    {0, "The disc (DT: %d_DT%) is not open."},  // -92
    {0, "DiscInDrive: Error. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ% - %s_MESSAGE%)"},  // -91
    {0, "DiscInDrive: Drive becoming ready. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ% - %s_MESSAGE%)"},  // -90
    {0, "DiscInDrive: No disc in drive. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ% - %s_MESSAGE%"},  // -89
    {0, "Third Party error."},  // -88
    {0, "WriteCD: Verification failed. (Sector %d_LBA%)."},  // -87
    {0, "The file size is too large."},  // -86
    {0, "The detection of filesystems failed."},  // -85
    {0, "The disc (DT: %_DT%) is not the orignal disc."},  // -84
    {0, "The disc type (DT: %d_DT%) is not supported."},  // -83
    {0, "The disc type (DT: %d_DT%) is not compatible."},  // -82
    {0, "The disc (DT: %d_DT%) is not erasable."},  // -81
    {0, "The disc (DT: %d_DT%) is empty."},  // -80
    {0, "The disc (DT: %d_DT%) has not enough free space."},  // -79
    {0, "The disc (DT: %d_DT%) is not empty."},  // -78
    {0, "The disc (DT: %d_DT%) is not writable."},  // -77
    {0, "The filesystems on the disc (DT: %d_DT%) are not compatible with the selected filesystems."},  // -76
    {0, "WriteCD: Verify failed. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -75
    {0, "WriteCD: Write and verify failed. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -74
    {0, "ReadCD: Read failed. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -73
    {0, "EraseCD: Blank command failed. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -72
    {0, "WriteCD: close session failed (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -71
    {0, "WriteCD: close track failed. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -70
    {0, "WriteCD: open track failed. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -69
    {0, "WriteCD: open session failed (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -68
    {0, "Unknown disc type."},  // -67
    {0, "WriteCD: Prebuffering failed."},  // -66
    {0, "WriteCD: Formatting failed."},  // -65
    {0, "BackupOnErrorStream: child stream is in error state."},  // -64
    {0, "EraseCD: Could not erase cd."},  // -63
    {0, "EraseCD: CD is not rewriteable."},  // -62
    {0, "EraseCD: CD is lost."},  // -61
    {0, "WriteCD: Buffer-Filling ReadStream failed."},  // -60
    {0, "Could not read from disc. (Sector %d_LBA%)"},  // -59
    {0, "CanCDBeWritten: Session-at-once is not supported by this device."},  // -58
    {0, "CanCDBeWritten: the track-type can't be written."},  // -57
    {0, "User aborted process."},  // -56
    {0, "WriteCD: Buffer underrun."},  // -55
    {0, "Buffer: AsyncFillBuffer running"},  // -54
    {0, "SetSpeed failed"},  // -53
    {0, "SetConfig failed"},  // -52
    {0, "Mode sense failed"},  // -51
    {0, "Mode select failed"},  // -50
    {0, "SetWriteParams verify failed"},  // -49
    {0, "WriteCD: CD lost"},  // -48
    {0, "WriteCD: CanBeWritten failed"},  // -47
    {0, "WriteCD: General options failed"},  // -46
    {0, "CanCDBeWritten: GetWriterCaps failed"},  // -45
    {0, "CanCDBeWritten: No new session"},  // -44
    {0, "WriteCD: Failed"},  // -43
    {0, "Attaching to mismatched cd"},  // -42
    {0, "CD: CD not pseudo attached"},  // -41
    {0, "CD: CD not attached"},  // -40
    {0, "CanCDBeWritten: Datastream of Track %d_TRACK%: Skip failed"},  // -39
    {0, "CanCDBeWritten: Datastream of Track %d_TRACK%: Read failed"},  // -38
    {0, "CanCDBeWritten: Datastream of Track %d_TRACK%: Reset failed"},  // -37
    {0, "CanCDBeWritten: Datastream of Track %d_TRACK%: GetLength is not consistent with stream"},  // -36
    {0, "CanCDBeWritten: No data stream attached to track %d_TRACK%"},  // -35
    {0, "CanCDBeWritten: Capacity of data medium exceeded"},  // -34
    {0, "CanCDBeWritten: DAO mode not supported"},  // -33
    {0, "CanCDBeWritten: CD recorder cannot append to a multisession CD in Disk At Once mode"},  // -32
    {0, "CanCDBeWritten: Must finalize, multisession not permitted in Disk At Once mode"},  // -31
    {0, "CanCDBeWritten: Additional recording sessions can only be added to a multisession CD"},  // -30
    {0, "CanCDBeWritten: Recording sessions cannot be empty"},  // -29
    {0, "CreateTrack: CD already contains 99 tracks, no more tracks permitted"},  // -28
    {0, "FileStream: Not enough data read"},  // -27
    {0, "FileStream: GetFullPathname failed"},  // -26
    {0, "Could not write to device. (KEY: %x_SENSEKEY% ASC:%x_ASC% ASCQ:%x_ASCQ%)"},  // -25
    {0, "Buffer has to hold at least %d_BLOCKS% blocks"},  // -24
    {0, "Stream object test failed"},  // -23
    {0, "CD is read-only"},  // -22
    {0, "Stream: More bytes requested than supported by the stream length"},  // -21
    {0, "FileStream: The file read by the file stream was changed"},  // -20
    {0, "FileIO Error"},  // -19
    {0, "WriteCD: Track length not equal to read stream length"},  // -18
    {0, "Buffer: Fill Readstream larger than initially reported"},  // -17
    {0, "Buffer: Fill ReadStream, read failed, skipping stream"},  // -16
    {0, "RemoveTrack: Failed, track not found"},  // -15
    {0, "RemoveTrack: Failed, session %2d_SESSION% is read-only (written to CD)"},  // -14
    {0, "MoveTrackBeforeTrack: Failed, one of the tracks not found"},  // -13
    {0, "MoveTrackBeforeTrack: Failed, session %2d_SESSION% is read-only (written to CD)"},  // -12
    {0, "CreateTrack: Failed, session %02d_SESSION% is read-only (written to CD)"},  // -11
    {0, "CreateTrack: Unkown track type %d_TRACKTYPE%"},  // -10
    {0, "CreateTrack: QueryInterface failed"},  // -9
    {0, "RemoveSession: Session %1d_SESSION% could not be removed either because it was not attached to the CD-ROM object or it was not removable (i.e. written to CD)"},  // -8
    {0, "SetMultisession (%1d_ENABLE%): More than one session on the CD-ROM. The CD-ROM needs to be multisession"},  // -7
    {0, "Track %02x_TRACK%h: with illegal session number found"},  // -6
    {0, "Tray not unlocked"},  // -5
    {0, "Tray not locked"},  // -4
    {0, "Tray not closed"},  // -3
    {0, "Tray not opened"},  // -2
    {0, "Unknown"},  // -1
    {3, "No error"},  // 0
    {3, "Empty recordable disc mounted"},  // 1
    {3, "Appendable recordable disc mounted"},  // 2
    {3, "Complete disc mounted"},  // 3
    {3, "Other disc mounted"},  // 4
    {3, "%d_SESSIONS% sessions found"},  // 5
    {3, "Detecting inserted cd-rom"},  // 6
    {3, "CD/DVD detected. (DT:%d_DT%)"},  // 7
    {3, "CD/DVD not detected"},  // 8
    {3, "Opening tray"},  // 9
    {3, "Tray opened"},  // 10
    {3, "Closing tray"},  // 11
    {3, "Tray closed"},  // 12
    {3, "Locking tray. (Count: %d_COUNT%)"},  // 13
    {3, "Unlocking tray. (Count: %d_COUNT%)"},  // 14
    {3, "Tray locked"},  // 15
    {3, "Tray unlocked"},  // 16
    {3, "Track %02x_TRACK%h: found in session %02d_SESSION% (LBA: %07d_LBA% Control:%d_CONTROL% PMA:%d_HASPMA% Length:%d_LENGTH% alt. Length:%d_ALTLENGTH%)"},  // 17
    {3, "Track %02x_TRACK%h: TrackInformation not found"},  // 18
    {3, "Track %02x_TRACK%h: PMA not found"},  // 19
    {3, "SetMultisession (%1d_ENABLE%)"},  // 20
    {3, "SetMultisession (%1d_ENABLE%):forces cd to be finalized"},  // 21
    {3, "SetFinalized(%1d_ENABLE%)"},  // 22
    {3, "SetFinalized(%1d_ENABLE%): forces cd to be multisession"},  // 23
    {3, "CreateSession: Session %02d_SESSION%"},  // 24
    {3, "RemoveSession: Session %02d_SESSION%"},  // 25
    {3, "CreateTrack: in Session %02d_SESSION%"},  // 26
    {3, "CreateTrack: audio track"},  // 27
    {3, "CreateTrack: data mode 1 track"},  // 28
    {3, "CreateTrack: data mode 2 track"},  // 29
    {3, "CreateTrack: track created at index %2d_TRACK%"},  // 30
    {3, "MoveTrackBeforeTrack: Session %2d_SESSION%"},  // 31
    {3, "RemoveTrack: in Session %2d_SESSION%"},  // 32
    {4, "Buffer::Read start"},  // 33
    {4, "Buffer::Read Write Cursor:%03d_WRITECURSOR% Read Cursor:%03d_READCURSOR% Diff:%03d_DIFF% Length Part1:%05d_PART1% Length Part2:%03d_PART2%"},  // 34
    {4, "Buffer::Read returned zero blocks"},  // 35
    {4, "WriteCD: write_part blocks:%d_BLOCKS% done"},  // 36
    {2, "Recording CD/DVD: (DT:%d_DT%)"},  // 37
    {2, "CD/DVD recording completed"},  // 38
    {2, "Pre-buffering data..."},  // 39
    {2, "Writing track: %02d_TRACK% (Start predicted:%05X_PREDICTED_START%  actual:%05X_ACTUAL_START%;Length: %05X_LENGTH% (%02d_MINUTES%:%02d_SECONDS%:%02d_FRAMES%))"},  // 40
    {2, "Writing lead-out"},  // 41
    {1, "BackupOnErrorStream activated"},  // 42
    {3, "Buffer::Read Read Cursor not aligned to buffer size"},  // 43
    {3, "Filestream: ReadFile(%05d_LENGTH%) took %03d_SECONDS% seconds"},  // 44
    {3, "WriteCD: Write took %03d_SECONDS% seconds"},  // 45
    {1, "Filestream: File is located on a network drive"},  // 46
    {1, "Filestream: File is located on a CD-ROM"},  // 47
    {1, "Filestream: File is located on a removable disk"},  // 48
    {1, "Filestream: File is located on an unknown data medium"},  // 49
    {1, "WriteCD: Write executed twice"},  // 50
    {2, "WriteCD: Speed:%d_SPEED%x/%d_SPEEDKBS%KB/s Simulation:%d_SIMULATION% Disk At Once:%d_DAO% Multisession:%d_MULTISESSION% Finalized:%d_FINALIZED%"},  // 51
    {4, "Filestream: File is not opened in lowlevel mode"},  // 52
    {3, "CanCDBeWritten: Track will be padded with 0 values."},  // 53
    {3, "BackupOnErrorStream chopped stream"},  // 54
    {3, "WriteCD: Detaching CD"},  // 55
    {3, "WriteCD: Checks OK"},  // 56
    {3, "Flushing cache"},  // 57
    {3, "Cache flushed"},  // 58
    {3, "plainmessage"},  // 59
    {3, "WriteCD:Resetting device"},  // 60
    {3, "Buffer: Filling Thread stopped"},  // 61
    {3, "Buffer: Filling loop stopped. no more data. Count:%d_BLOCKCOUNT% Read:%d_BLOCKSREAD%"},  // 62
    {3, "Buffer: Filling loop stopped. canceled"},  // 63
    {3, "Track(%02d_TRACK%): attached datastream (%d_BYTES% bytes). Track length: %02d_MINUTES%:%02d_SECONDS%:%02d_FRAMES%"},  // 64
    {2, "Writing lead-in of %d_SESSION%"},  // 65
    {2, "Writing data"},  // 66
    {4, "high frequency plain message"},  // 67
    {2, "Sessions beyond the first one will be written in the track-at-once mode."},  // 68
    {4, "Jitter Correction:No match found for sectors %d_START%-%d_END%."},  // 69
    {2, "EraseCD: Done"},  // 70
    {2, "EraseCD: CD successfully erase."},  // 71
    {2, "WriteCD: Average write-speed %d_WSPEED% KB/s"},  // 72
    {2, "WriteCD: Formatting started."},  // 73
    {2, "WriteCD: Formatting sucessfully completed."},  // 74
    {2, "WriteCD: Prebuffering completed."},  // 75
    {3, "WriteCD: Writing fragment %d_START% - %d_END%."},  // 76
    {2, "WriteCD: Writing on %d_DT% with write-speed %d_WSPEED% KB/s."},  // 77
    {2, "EraseCD: Erasing started."},  // 78
    {2, "Adding boot image (MkISOFS: %d_MKISOFS%)."},  // 79
    {2, "Extracting boot image (MkISOFS: %d_MKISOFS%)."},  // 80
    {1, "ISO 9660 allows 8 levels of folders; the image keeps deeper ones where they are, the first being %s_FOLDER%"},  // 81
    {3, "<Last string>"},  // 82, sentinel
};
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == kMessageTableSize);

// XML keys of the ids -125 to 81; null where an id has none.
constexpr const char* kKeys[] = {
    "ids_drive_command_failed",  // -125
    "ids_write_cd_simulation_not_possible",  // -124
    "ids_project_folders_too_deep",  // -123
    "ids_cue_sheet_refused",  // -122
    "ids_write_cd_verify_nothing_to_compare",  // -121
    "ids_memory_allocation_failed",  // -120
    nullptr,  // -119
    nullptr,  // -118
    nullptr,  // -117
    nullptr,  // -116
    "ids_mkisofsbootimage_requiresknownbootimagesize",  // -115
    "ids_not_patchablemkisofsbootimage",  // -114
    "ids_bootimagetoosmall",  // -113
    "ids_invalidblocksize",  // -112
    "ids_bootimage_catalogheadercorrupt",  // -111
    "ids_bootimagesize_unknown",  // -110
    "ids_not_data_disc",  // -109
    "ids_timeout",  // -108
    "ids_filesystem_notenoughspace",  // -107
    "ids_error_dvdvideoparsing_notcomplete",  // -106
    "ids_error_dvdvideoparsing_bupmissing",  // -105
    "ids_error_dvdvideoparsing_vobmissing",  // -104
    "ids_error_dvdvideoparsing_io_error",  // -103
    "ids_error_dvdvideoparsing_syntax_error",  // -102
    "ids_error_dvdvideoparsing_invalidifodata",  // -101
    "ids_error_dvdvideoparsing_bupstartsectormismatch",  // -100
    "ids_error_dvdvideoparsing_VMG_Size",  // -99
    "ids_error_dvdvideoparsing_ifo_startsector_zero",  // -98
    "ids_error_dvdvideoparsing_ifosize_mismatch",  // -97
    "ids_error_dvdvideoparsing_32kOffset",  // -96
    "ids_error_dvdvideoparsing_titlesetstartmismatch",  // -95
    "ids_drive_error",  // -94
    "ids_disc_is_lost",  // -93
    "ids_disc_is_not_open",  // -92
    "ids_discindrive_error",  // -91
    "ids_discindrive_becoming_ready",  // -90
    "ids_discindrive_no_disc_in_drive",  // -89
    "ids_thirdparty_error",  // -88
    "ids_writecd_verification_failed",  // -87
    "ids_file_size_too_large",  // -86
    "ids_filesystem_detection_failed",  // -85
    "ids_disc_is_not_the_orignal_disc",  // -84
    "ids_disc_type_is_not_supported",  // -83
    "ids_disc_type_not_compatible",  // -82
    "ids_disc_is_not_erasable",  // -81
    "ids_disc_is_empty",  // -80
    "ids_disc_has_not_enough_freespace",  // -79
    "ids_disc_is_not_empty",  // -78
    "ids_disc_is_not_writable",  // -77
    "ids_filesystems_on_disc_not_compatible_with_selected_filesystems",  // -76
    "ids_write_cd_verify_failed",  // -75
    "ids_write_cd_write_and_verify_failed",  // -74
    "ids_read_cd_read_failed",  // -73
    "ids_erase_cd_blank_command_failed",  // -72
    "ids_write_cd_close_session_failed",  // -71
    "ids_write_cd_close_track_failed",  // -70
    "ids_write_cd_open_track_failed",  // -69
    "ids_write_cd_open_session_failed",  // -68
    "ids_unknown_disc_type",  // -67
    "ids_write_cd_prebuffering_failed",  // -66
    "ids_write_cd_format_failed",  // -65
    "ids_backuponerrorstream_childstreamisinerrorstate",  // -64
    "ids_erase_cd_failed",  // -63
    "ids_erase_cd_cd_notrw",  // -62
    "ids_erase_cd_cd_lost",  // -61
    "ids_write_cd_readstream_failed",  // -60
    "ids_error_reading_from_disc",  // -59
    "ids_can_cd_be_written_sao_not_supported",  // -58
    "ids_can_cd_be_written_illegal_data_type",  // -57
    "ids_user_abort",  // -56
    "ids_write_cd_bufferunderun",  // -55
    "ids_buffer_asyncfillbuffer_running",  // -54
    "ids_set_speed_failed",  // -53
    "ids_set_config_failed",  // -52
    "ids_mode_sense_failed",  // -51
    "ids_mode_select_failed",  // -50
    "ids_set_write_params_verify_failed",  // -49
    "ids_write_cd_cd_lost",  // -48
    "ids_write_cd_cd_can_be_written_failed",  // -47
    "ids_write_cd_process_general_options_failed",  // -46
    "ids_can_cd_be_written_get_caps_failed",  // -45
    "ids_can_cd_be_written_no_new_session",  // -44
    "ids_write_cd_failed",  // -43
    "ids_attaching_to_mismatched_cd",  // -42
    "ids_cd_not_pseudoattached",  // -41
    "ids_cd_not_attached",  // -40
    "ids_can_cd_be_written_datastream_skip_failed",  // -39
    "ids_can_cd_be_written_datastream_read_failed",  // -38
    "ids_can_cd_be_written_datastream_reset_failed",  // -37
    "ids_can_cd_be_written_datastream_length_failed",  // -36
    "ids_can_cd_be_written_nodatastream",  // -35
    "ids_can_cd_be_written_capacity_exceeded",  // -34
    "ids_can_cd_be_written_dao_not_supported",  // -33
    "ids_can_cd_be_written_dao_cant_append",  // -32
    "ids_can_cd_be_written_dao_cd_has_to_be_finalized_and_not_multisession",  // -31
    "ids_can_cd_be_written_cd_has_be_multisession_to_more_than_one_session",  // -30
    "ids_can_cd_be_written_session_cant_be_empty",  // -29
    "ids_create_track_too_many_tracks",  // -28
    "ids_filestream_not_enough_data_read",  // -27
    "ids_filestream_getfullpathname_failed",  // -26
    "ids_write_cd_write_failed",  // -25
    "ids_buffer_has_to_hold_at_least_n_blocks",  // -24
    "ids_stream_test_failed",  // -23
    "ids_cd_is_read_only",  // -22
    "ids_stream_length_exceeded",  // -21
    "ids_filestream_lost",  // -20
    "ids_file_io_error",  // -19
    "ids_write_cd_track_length_not_equal_read_stream",  // -18
    "ids_buffer_fill_readstream_greater_than_reported",  // -17
    "ids_buffer_fill_readstream_read_failed",  // -16
    "ids_remove_track_track_not_found",  // -15
    "ids_remove_track_readonly",  // -14
    "ids_move_track_before_track_tracks_not_found",  // -13
    "ids_move_track_before_track_readonly",  // -12
    "ids_create_track_readonly",  // -11
    "ids_unkown_track_type",  // -10
    "ids_create_track_queryinterface_failed",  // -9
    "ids_remove_session_failed",  // -8
    "ids_set_multisession_too_many_sessions",  // -7
    "ids_track_with_illegal_session_number_found",  // -6
    "ids_tray_not_unlocked",  // -5
    "ids_tray_not_locked",  // -4
    "ids_tray_not_closed",  // -3
    "ids_tray_not_opened",  // -2
    "ids_unknown",  // -1
    "ids_no_error",  // 0
    "ids_empty_disc_mounted",  // 1
    "ids_appendable_disc_mounted",  // 2
    "ids_complete_disc_mounted",  // 3
    "ids_other_disc_mounted",  // 4
    "ids_n_sessions_found",  // 5
    "ids_detecting_cd",  // 6
    "ids_cd_detected",  // 7
    "ids_cd_not_detected",  // 8
    "ids_opening_tray",  // 9
    "ids_tray_opened",  // 10
    "ids_closing_tray",  // 11
    "ids_tray_closed",  // 12
    "ids_locking_tray",  // 13
    "ids_unlocking_tray",  // 14
    "ids_tray_locked",  // 15
    "ids_tray_unlocked",  // 16
    "ids_track_found",  // 17
    "ids_track_info_not_found",  // 18
    "ids_track_has_no_pma",  // 19
    "ids_set_multisession_start",  // 20
    "ids_set_multisession_force_finalize",  // 21
    "ids_set_finalized_start",  // 22
    "ids_set_finalized_force_multisession",  // 23
    "ids_create_session_start",  // 24
    "ids_remove_session_start",  // 25
    "ids_create_track_start",  // 26
    "ids_create_track_audio",  // 27
    "ids_create_track_data_mode_1",  // 28
    "ids_create_track_data_mode_2",  // 29
    "ids_create_track_index",  // 30
    "ids_move_track_before_track_start",  // 31
    "ids_remove_track_start",  // 32
    "ids_buffer_read_start",  // 33
    "ids_buffer_read_cursor_info",  // 34
    "ids_buffer_returned_zero_blocks",  // 35
    "ids_write_part_done",  // 36
    "ids_write_cd_start",  // 37
    "ids_write_cd_done",  // 38
    "ids_write_cd_prebuffering",  // 39
    "ids_write_cd_writing_track",  // 40
    "ids_write_cd_closing_session",  // 41
    "ids_backup_on_error_stream_kicked_in",  // 42
    "ids_buffer_read_cursor_not_aligned",  // 43
    "ids_file_read_took_n_seconds",  // 44
    "ids_write_cd_write_took_n_seconds",  // 45
    "ids_filestream_from_network",  // 46
    "ids_filestream_from_cdrom",  // 47
    "ids_filestream_from_removable",  // 48
    "ids_filestream_from_unknown",  // 49
    "ids_write_cd_write_executed_twice",  // 50
    "ids_write_cd_write_info",  // 51
    "ids_filestream_no_lowlevel_read",  // 52
    "ids_can_cd_be_written_track_padded",  // 53
    "ids_backup_on_error_stream_chopped",  // 54
    "ids_write_cd_detaching_cd",  // 55
    "ids_write_cd_checks_ok",  // 56
    "ids_flushcache",  // 57
    "ids_flushcache_done",  // 58
    "ids_plain_message",  // 59
    "ids_write_cd_resetting_device",  // 60
    "ids_buffer_filling_thread_stopped",  // 61
    "ids_buffer_filling_no_more_data",  // 62
    "ids_buffer_filling_canceled",  // 63
    "ids_track_set_datastream",  // 64
    "ids_write_cd_opening_session",  // 65
    "ids_write_cd_writing_data",  // 66
    "ids_hifreq_plain_message",  // 67
    "ids_can_cd_be_written_sessions_written_in_tao",  // 68
    "ids_nojittermatchfound",  // 69
    "ids_erase_cd_done",  // 70
    "ids_erase_cd_success",  // 71
    "ids_write_cd_avgwspeed",  // 72
    "ids_write_cd_format_begin",  // 73
    "ids_write_cd_format_success",  // 74
    "ids_write_cd_prebuffering_done",  // 75
    "ids_write_cd_writing_fragment",  // 76
    "ids_write_cd_write_speed_info",  // 77
    "ids_erase_cd_start",  // 78
    "ids_bootimage_adding",  // 79
    "ids_bootimage_extracting",  // 80
    "ids_iso_folder_too_deep",  // 81
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == kLastMessageId - kFirstMessageId + 1);

constexpr MessageTableEntry kOutOfRange = {0, ""};

} // namespace

const MessageTableEntry& messageEntry(std::int32_t messageId)
{
    if (messageId < kFirstTableId || messageId > kLastTableId)
        return kOutOfRange;
    return kMessages[messageId - kFirstTableId];
}

const char* messageKey(std::int32_t messageId)
{
    if (messageId < kFirstMessageId || messageId > kLastMessageId)
        return nullptr;
    return kKeys[messageId - kFirstMessageId];
}

} // namespace orbx
