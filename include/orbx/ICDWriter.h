#pragma once
// A drive as a writer (interface 7): the reader's slots, then writing, erasing and the
// capabilities per disc type. The slot after FlushCache destroys the object.
#include "orbx/ICDReader.h"

struct WriteOptions;
struct WriterCaps;

namespace orbx {

class ICDWriter : public ICDReader {
public:
    // Fills a record that the caller cleared first.
    virtual bool GetWriterCaps(std::int32_t discType, WriterCaps* out) = 0;  // slot 24
    virtual bool WriteDisc(ICDR* disc, const WriteOptions* options) = 0;     // slot 25
    virtual bool EraseDisc(ICDR* disc, std::uint8_t mode) = 0;               // slot 26
    virtual bool CanDiscBeWritten(ICDR* disc, const WriteOptions* options, std::uint32_t flags) = 0;  // slot 27
    virtual bool FlushCache() = 0;                                           // slot 28
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 29

protected:
    ~ICDWriter() = default;
};

} // namespace orbx
