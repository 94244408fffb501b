#pragma once
// CAPTURE.BIN, the file the capturing real-mode image writes and `planar16 capture`
// reads (docs/dos.md): the magic, then one record a call, little-endian words.
//
//   record := gate, SS, SP, scratch offset, scratch segment,   (words; SS:SP is the
//             pushed byte count, the pushed bytes,               far return address)
//             input count (byte), inputs,
//             AX, DX after the call,
//             output count (byte), outputs (their bytes after the call)
//   input, output := offset, segment, byte count (words), the bytes
//
// The gate is the slot (0 to 51) or kDriverEntryGate for the handshake, whose pushed
// bytes are the InterfaceBlock's far address and whose one input and one output are
// the block. An input at the ScratchBuffer's far address has no bytes.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

inline constexpr Array<uint8_t, 8> kCaptureMagic = {'P', '1', '6', 'C', 'A', 'P', 'T', 1};
inline constexpr uint16_t kCaptureBlockBytes = 10;  // the InterfaceBlock's five words

}  // namespace planar16
