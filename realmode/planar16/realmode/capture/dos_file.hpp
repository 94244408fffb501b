#pragma once
// The DOS file and environment services the capturing image uses (interrupt 21h),
// each with DOS's critical-error handler answering "fail" while it runs, so that a
// disk DOS cannot write never asks the user "Abort, Retry, Fail?" in the program's
// place.
#include "planar16/base/types.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16::realmode {

enum class FileWrite : uint8_t { written, refused, disk_full };

// Writes `count` bytes from `from` to the file named by the NUL-terminated `path` in
// the driver's data segment: made (or emptied) when `create`, else appended to. The
// file is opened and closed around the write, so no handle stays taken.
FileWrite write_file(const char* path, bool create, FarAddress from, uint16_t count);

// The program that runs: the segment of its PSP.
uint16_t program_segment();

// Where DOS keeps its InDOS flag, non-zero while DOS runs a function; the critical-error
// flag is the byte before it (DOS 3.1 on).
FarAddress dos_busy_flags();

// The driver's own data segment (DS).
uint16_t data_segment();

}  // namespace planar16::realmode
