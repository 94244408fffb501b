#pragma once
// The adapter's VGA-compatible sequencer, graphics controller and CRT controller: their
// index/data ports, their register indices, and the values the driver programs. The driver, the
// emulated adapter, its BIOS, the tests and the benchmarks all name registers here.
#include "planar16/base/types.hpp"

namespace planar16 {

inline constexpr uint16_t kSequencerIndexPort = 0x3C4;
inline constexpr uint16_t kSequencerDataPort = 0x3C5;
inline constexpr uint16_t kGraphicsIndexPort = 0x3CE;
inline constexpr uint16_t kGraphicsDataPort = 0x3CF;

// The CRT controller where every colour mode has it; the driver only reads it.
inline constexpr uint16_t kCrtcIndexPort = 0x3D4;
inline constexpr uint16_t kCrtcDataPort = 0x3D5;

// Sequencer registers.
inline constexpr uint8_t kSequencerReset = 0;
inline constexpr uint8_t kSequencerClockingMode = 1;
inline constexpr uint8_t kSequencerMapMask = 2;  // planes a write reaches, bit p for plane p
inline constexpr uint8_t kSequencerCharacterMap = 3;
inline constexpr uint8_t kSequencerMemoryMode = 4;  // bit 2 odd/even off, bit 3 chain-4
inline constexpr uint8_t kSequencerRegisterCount = 5;

// Graphics controller registers.
inline constexpr uint8_t kGraphicsSetReset = 0;
inline constexpr uint8_t kGraphicsEnableSetReset = 1;
inline constexpr uint8_t kGraphicsColourCompare = 2;
inline constexpr uint8_t kGraphicsDataRotate = 3;  // bits 0–2 rotate count, bits 3–4 function select
inline constexpr uint8_t kGraphicsReadMapSelect = 4;
inline constexpr uint8_t kGraphicsMode = 5;  // bits 0–1 write mode, bit 3 read mode, 4–6 shifting
inline constexpr uint8_t kGraphicsMiscellaneous = 6;  // bit 0 graphics, bit 1 odd/even, 2–3 memory map
inline constexpr uint8_t kGraphicsColourDontCare = 7;
inline constexpr uint8_t kGraphicsBitMask = 8;
inline constexpr uint8_t kGraphicsRegisterCount = 9;

// CRT controller registers.
inline constexpr uint8_t kCrtcOverflow = 0x07;  // bit 1 vertical display end bit 8, bit 6 its bit 9
inline constexpr uint8_t kCrtcVerticalDisplayEnd = 0x12;  // the last line shown, low 8 bits
inline constexpr uint8_t kCrtcOffset = 0x13;              // the distance between rows, in words
inline constexpr uint8_t kCrtcRegisterCount = 0x19;

// Map mask: all four planes.
inline constexpr uint8_t kAllPlanes = 0x0F;

// Data rotate / function select with rotate count 0.
inline constexpr uint8_t kFunctionAnd = 0x08;
inline constexpr uint8_t kFunctionOr = 0x10;
inline constexpr uint8_t kFunctionXor = 0x18;

// Mode: write mode 0 or 1, read mode 0 in both.
inline constexpr uint8_t kWriteMode0 = 0x00;
inline constexpr uint8_t kWriteMode1 = 0x01;

// Miscellaneous: the memory map select bits; 00 maps A000h–BFFFh, both windows.
inline constexpr uint8_t kMemoryMapSelect = 0x0C;

}  // namespace planar16
