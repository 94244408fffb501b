#pragma once
// CAPTURE.BIN, the file the capturing real-mode image writes and `planar16 capture`
// reads (docs/dos.md): the magic, then one record a call, in little-endian words:
//
//   record := gate, SS, SP, scratch offset, scratch segment, pushed byte count (words),
//             the pushed bytes (from SS:SP + 4 on; SS:SP is the far return address),
//             input count (a byte), the inputs,
//             AX, DX after the call (words),
//             output count (a byte), the outputs (their bytes after the call)
//   input, output := offset, segment, byte count (words), the bytes
//
// The gate is the slot (0 to 51) or kDriverEntryGate for the handshake, whose pushed
// bytes are the InterfaceBlock's far address and whose one input and one output are
// the block. An input at the ScratchBuffer's far address has no bytes. Records run on
// across the buffer's writes, so a file cut short ends inside one.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

inline constexpr Array<uint8_t, 8> kCaptureMagic = {'P', '1', '6', 'C', 'A', 'P', 'T', 1};
inline constexpr uint16_t kCaptureBlockBytes = 10;  // the InterfaceBlock's five words

}  // namespace planar16
