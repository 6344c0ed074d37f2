#pragma once
// FORMAT UNIT with a format descriptor of the caller's, and READ FORMAT CAPACITIES. Waiting for
// the end of an immediate format is the caller's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/DriverContext.h"

// The 12-byte parameter list (FOV, Immed when asked, one 8-byte descriptor copied unchanged)
// in the transfer buffer; under 1800 s, or the opcode's own time-out when immediate. A
// failure posts its report.
bool MMCFormatUnit(DriverContext* context, const std::uint8_t descriptor[8], int formatCode, bool immediate);
bool MMCFormatUnitCode1(DriverContext* context, const std::uint8_t descriptor[8], bool immediate);

// READ FORMAT CAPACITIES: the 4-byte header, then the whole list it announces. out receives a
// copy of the reply, as long as was asked. A list too short to hold the current capacity
// descriptor is refused; every failure posts its report.
bool MMCReadFormatCapacities(DriverContext* context, std::vector<std::uint8_t>* out);

// The descriptors of a READ FORMAT CAPACITIES reply: the current/maximum capacity descriptor
// first, then the formattable ones, as many as both the list length and the copied bytes hold.
class FormatCapacityList {
public:
    explicit FormatCapacityList(const std::vector<std::uint8_t>& reply);

    std::size_t count() const { return count_; }
    // The 8 bytes of descriptor i (i < count()): in the layout FORMAT UNIT takes for the
    // formattable ones.
    const std::uint8_t* descriptor(std::size_t i) const { return data_ + 4 + 8 * i; }
    std::uint32_t blocks(std::size_t i) const;
    // Byte 4's upper six bits: the format type of a formattable descriptor.
    std::uint8_t formatType(std::size_t i) const { return descriptor(i)[4] >> 2; }
    // Byte 4's lower two bits: the descriptor type of the current capacity descriptor.
    std::uint8_t descriptorType(std::size_t i) const { return descriptor(i)[4] & 0x03; }
    // Bytes 5-7: the type-dependent parameter (the block length of the current descriptor).
    std::uint32_t parameter(std::size_t i) const;

private:
    const std::uint8_t* data_;
    std::size_t count_;
};
