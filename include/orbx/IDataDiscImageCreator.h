#pragma once
// The data-disc image creator's own face (interface 105): file sizes and file systems the
// project may use, the room left on a disc, and the ISO 9660 and UDF settings it builds
// with. The settings getters hand out copies with one reference each.
#include "orbx/Win32MacroGuard.h"
#include "orbx/IDiscImageCreator.h"

namespace orbx {

class IISO9660Settings;
class IString;
class IUDFSettings;

class IDataDiscImageCreator : public IDiscImageCreator {
public:
    // A message id, 0 when a file of that size (-1: read the size from the source) fits a
    // file-system combination of the project. Nothing is reported.
    virtual std::int32_t CheckFileSize(IString* sourceUrl, std::int64_t size) = 0;  // slot 18
    // A concrete name or one of "ISO9660", "UDF", "DiscTypeAppropriate.Primary" and
    // "DiscTypeAppropriate.Secondary", judged against the current source disc.
    virtual bool IsFilesystemAvailable(IString* name) = 0;                   // slot 19
    // Bytes left with that many more files and folders on a disc of that many blocks (-1:
    // what the source disc has left).
    virtual std::int64_t GetFreeSpace(std::int32_t extraFiles, std::int32_t extraFolders,
                                      std::int64_t capacityBlocks) = 0;      // slot 20
    virtual IUDFSettings* GetUDFSettings() = 0;                              // slot 21
    // False, the old selection kept, when no combination is possible with it or no
    // project is bound.
    virtual bool SetUDFSettings(IUDFSettings* settings) = 0;                 // slot 22
    virtual IUDFSettings* GetDefaultUDFSettings() = 0;                       // slot 23
    virtual IISO9660Settings* GetISO9660Settings() = 0;                      // slot 24
    virtual bool SetISO9660Settings(IISO9660Settings* settings) = 0;         // slot 25
    virtual IISO9660Settings* GetDefaultISO9660Settings() = 0;               // slot 26
    // No source, overwriting, or an empty source disc.
    virtual bool StartsFreshDisc() = 0;                                      // slot 27
    virtual bool IsDVDVideoLayoutActive() = 0;                               // slot 28
    virtual void SetDVDVideoLayout(bool active) = 0;                         // slot 29
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 30

protected:
    ~IDataDiscImageCreator() = default;
};

} // namespace orbx
