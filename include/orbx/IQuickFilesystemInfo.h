#pragma once
// What the quick file-system detection found for one kind of file system on a disc.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

// Kinds of file system that the detection tells apart.
namespace quick_fs_kind {
inline constexpr std::int32_t Iso9660 = 0;
inline constexpr std::int32_t Udf = 1;
inline constexpr std::int32_t Fat = 2;
inline constexpr std::int32_t OtherData = 3;  // data without a recognised structure
inline constexpr std::int32_t Joliet = 4;
} // namespace quick_fs_kind

// What the detection found of a kind.
namespace quick_fs_state {
inline constexpr std::int32_t Error = -1;    // reading the blocks failed
inline constexpr std::int32_t Missing = 0;
inline constexpr std::int32_t Present = 1;
inline constexpr std::int32_t Unknown = 2;   // the blocks hold data, not this kind's mark
} // namespace quick_fs_state

class IQuickFilesystemInfo : public IInterface {
public:
    virtual std::int32_t GetState() = 0;                                    // slot 3
    virtual std::int32_t GetKind() = 0;                                     // slot 4
    virtual std::int64_t GetValueA() = 0;                                   // slot 5
    virtual std::int64_t GetValueB() = 0;                                   // slot 6
    // The disc's main file system: at most one record of a disc says so.
    virtual bool IsMainFilesystem() = 0;                                    // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;               // slot 8

protected:
    ~IQuickFilesystemInfo() = default;
};

} // namespace orbx
