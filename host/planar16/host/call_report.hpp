#pragma once
// What a host call gave back, in the words `planar16 run` prints after the call's name:
// the result first, then the status byte (the call's outcome), then the other output
// parameters in their source order. The runner prints these; a call capture writes
// them beside each call, so a replay can be checked against the original.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "planar16/entry/operation_table.hpp"
#include "planar16/platform/cpu.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/memory.hpp"

namespace planar16::host {

// The field names a call of `op` reports, in their order ("result status
// scratch_segment"); empty for a call that reports nothing.
std::string printed_fields(const OperationInfo& op);

// "result=0 status=0 scratch_segment=39936": the fields with their values, from the
// registers after the call and the variables its output parameters point at
// (`outputs`: their far addresses, in source order). Empty when `op` reports nothing.
std::string call_outcome(const OperationInfo& op, const CpuState& after, std::span<const FarAddress> outputs,
                         const RealModeMemory& memory);

// "result=1217 interface_code=13 table_offset=115 table_segment=4660 colour_count=16":
// the handshake's result and the InterfaceBlock's words after it.
std::string handshake_outcome(uint16_t result, const std::array<uint16_t, 5>& block);

// "SSSS:OOOO" in hexadecimal.
std::string far_text(FarAddress at);

}  // namespace planar16::host
