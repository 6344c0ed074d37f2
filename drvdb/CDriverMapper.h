#pragma once
// The drive database as one device enumeration uses it: the candidate databases, the one
// chosen, the blocked-drive check that the pass-through module asks for, and per drive the
// mapping, the driver record and the adaptation of the drive's copy of it. Database errors
// never leave it: they only make a candidate unavailable or a drive unmapped.
#include "driver/DriverSelection.h"
#include "drvdb/AlternativeLists.h"
#include "drvdb/MediaDriverSelector.h"
#include "platform/vor_spti/IDriveValidator.h"

#include "orbx/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace orbx {
class IStatusDevice;
} // namespace orbx

namespace drvdb {

class IFallbacks;
class IQuery;

class CDriverMapper final : public vor_spti::IDriveValidator {
public:
    // sink: the messages' device, the library's default one when null. selectDriver: the choice
    // of driver record for a drive, the bus scan's probe unless a caller brings its own.
    CDriverMapper(orbx::IStatusDevice* sink, MediaDriverSelector selectDriver = SelectMediaDriver,
                  AlternativeLists lists = AlternativeLists());
    CDriverMapper(const CDriverMapper&) = delete;
    CDriverMapper& operator=(const CDriverMapper&) = delete;

    // Destroys the mapper (the validator's slot 0).
    void destroy() override;
    // True when no database is open or none of its blocked-drive patterns matches pnpId.
    bool validateDrive(const char* pnpId, char* reason, int reasonSize) override;

    // "overwritedriverdatabase.xml" and "driverdatabase.xml" in the library's folder, then the
    // default database files, whether they exist or not.
    void collectDatabaseCandidates();
    const std::vector<std::string>& candidates() const { return candidates_; }
    // Opens every candidate and keeps the best: the first (the library folder's override)
    // whenever it opens, else the highest revision, then the latest modified time, the earlier
    // candidate on a tie. Returns how many opened; the search report tells which.
    std::int32_t openDatabase();
    void closeDatabase();
    // A copy of the search report under parent.
    void appendSearchReport(TiXmlElement* parent) const;

    // Looks the drive up by its identification text (vendor and product as INQUIRY gives
    // them), writes the mapping's capabilities into properties, copies the chosen driver
    // record into copy (made with AllocMediaOpTables) and adapts it. The steps are written
    // under reportParent. The adaptation's result; true when nothing was adapted.
    bool lookupMapping(std::uint16_t hostAdapter, std::uint16_t target, const char* identification,
                       std::uint32_t reserved, orbx::IProperties* properties, MediaDriver* copy,
                       TiXmlElement* reportParent);

private:
    ~CDriverMapper();

    orbx::Ref<orbx::IStatusDevice> sink_;
    MediaDriverSelector selectDriver_;
    AlternativeLists lists_;
    std::unique_ptr<TiXmlElement> search_;
    std::vector<std::string> candidates_;
    IQuery* query_ = nullptr;
    IFallbacks* rules_ = nullptr;
};

} // namespace drvdb
