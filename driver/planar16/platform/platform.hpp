#pragma once
// Everything the driver reaches outside itself.
#include "planar16/platform/dos.hpp"
#include "planar16/platform/memory.hpp"
#include "planar16/platform/video_adapter.hpp"
#include "planar16/platform/video_bios.hpp"

namespace planar16 {

struct Platform {
  RealModeMemory& memory;
  DosServices& dos;
  VideoBios& bios;
  VideoAdapter& adapter;
};

}  // namespace planar16
