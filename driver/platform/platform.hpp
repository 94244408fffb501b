#pragma once
// Everything the driver reaches outside itself.
#include "platform/dos.hpp"
#include "platform/memory.hpp"
#include "platform/video_adapter.hpp"
#include "platform/video_bios.hpp"

namespace planar16 {

struct Platform {
  RealModeMemory& memory;
  DosServices& dos;
  VideoBios& bios;
  VideoAdapter& adapter;
};

}  // namespace planar16
