/*
 * The C interface, driven from C as an emulator drives it: a small PC of its own (1 MB
 * of memory, a first-fit DOS, a video BIOS and a planar adapter with VGA latches), the
 * image loaded into a DOS block, and each far call made the way a processor makes it:
 * parameters pushed, the near jump at the image's first byte followed, every gate
 * handed to planar16_run_gate with the registers.
 *
 * usage: planar16_capi_test PLANES CAPTURE
 * draws a scene, writes its video memory to PLANES (the runner's --planes layout) and
 * the captured calls to CAPTURE; the build replays CAPTURE with the runner and compares
 * the planes. The first drawing gives all the adapter's run operations as callbacks;
 * the same scene is drawn a second time through the memory callbacks instead of the
 * memory pointer and without any run callback (the driver's byte loops), and a third
 * time with every other run callback only, and each must give the same planes.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "planar16/planar16.h"

enum {
  MEMORY_BYTES = 0x100000,
  PLANE_BYTES = 0x20000,
  DOS_FIRST = 0x0800, /* the arena: DOS_FIRST up to 640 KB */
  DOS_END = 0xA000,
  MAX_BLOCKS = 16,
  HOST_PARAGRAPHS = 0x1000,
  STACK_TOP = 0xFFF0,
  RECORDS = 0x0010,
  REQUEST_COLOUR_COUNT = 0xA55A,
  SLOT_ENTER_GRAPHICS = 0,
  SLOT_GET_EXTENT = 6,
  SLOT_GET_COLOUR = 7,
  SLOT_SET_COLOUR = 8,
  SLOT_SET_CLIP = 11,
  SLOT_PLACE_CURSOR = 13,
  SLOT_LINE = 28,
  SLOT_MOVE_TO = 30,
  SLOT_TEXT_P = 37,
  SLOT_FILL_RECT = 44,
  SLOT_NORMAL_MODE = 47,
  SLOT_XOR_MODE = 48,
  SLOT_DRAW_BITMAP = 32,
  SLOT_SAVE_REGION = 49,
  SLOT_RESTORE_REGION = 50,
  SLOT_READ_BAND = 51
};

/* The run callbacks, counted as the driver calls them; a host gives those of a mask of
 * 1 << kind. */
enum run {
  RUN_MASKED_WRITE,
  RUN_WRITE,
  RUN_COLUMN,
  RUN_LIST,
  RUN_MASKED_BYTES,
  RUN_MOVE_ROWS,
  RUN_PLANES_ORED,
  RUN_KINDS
};
enum { ALL_RUNS = (1 << RUN_KINDS) - 1, NO_RUNS = 0 };
/* Every other run callback: the fallbacks serve the rest. */
enum {
  SOME_RUNS = 1 << RUN_MASKED_WRITE | 1 << RUN_COLUMN | 1 << RUN_MASKED_BYTES | 1 << RUN_PLANES_ORED
};

struct block {
  uint16_t segment;
  uint16_t paragraphs;
};

struct pc {
  uint8_t *memory;
  /* DOS: the blocks in use, in address order. */
  struct block blocks[MAX_BLOCKS];
  int block_count;
  char printed[256];
  /* Video BIOS. */
  uint8_t mode;
  /* Adapter. */
  uint8_t planes[4][PLANE_BYTES];
  uint8_t latch[4];
  uint8_t sequencer_index, graphics_index, crtc_index;
  uint8_t sequencer[5], graphics[9], crtc[25];
  unsigned given_runs; /* the run callbacks the host gives */
  int runs[RUN_KINDS];
};

static int failures;

static void check(int ok, const char *what, int line) {
  if (ok) return;
  fprintf(stderr, "capi_test.c:%d: check failed: %s\n", line, what);
  ++failures;
}
#define CHECK(condition) check((condition) != 0, #condition, __LINE__)

static uint32_t linear(uint16_t segment, uint16_t offset) {
  return (((uint32_t)segment << 4) + offset) & 0xFFFFFu;
}

/* ---- DOS: first fit, no control blocks ---- */

static uint16_t block_end(const struct pc *pc, int i) {
  return i < pc->block_count ? pc->blocks[i].segment : (uint16_t)DOS_END;
}

static uint16_t dos_allocate(void *context, uint16_t paragraphs, uint16_t *segment, uint16_t *largest) {
  struct pc *pc = context;
  uint32_t start = DOS_FIRST, most = 0;
  int i;
  for (i = 0; i <= pc->block_count; ++i) {
    uint32_t gap = block_end(pc, i) - start;
    if (gap >= paragraphs && pc->block_count < MAX_BLOCKS) {
      memmove(&pc->blocks[i + 1], &pc->blocks[i], (size_t)(pc->block_count - i) * sizeof pc->blocks[0]);
      pc->blocks[i].segment = (uint16_t)start;
      pc->blocks[i].paragraphs = paragraphs;
      ++pc->block_count;
      *segment = (uint16_t)start;
      return 0;
    }
    if (gap > most) most = gap;
    if (i < pc->block_count) start = (uint32_t)pc->blocks[i].segment + pc->blocks[i].paragraphs;
  }
  *largest = (uint16_t)most;
  return 8;
}

static int find_block(const struct pc *pc, uint16_t segment) {
  int i;
  for (i = 0; i < pc->block_count; ++i) {
    if (pc->blocks[i].segment == segment) return i;
  }
  return -1;
}

static uint16_t dos_free(void *context, uint16_t segment) {
  struct pc *pc = context;
  int i = find_block(pc, segment);
  if (i < 0) return 9;
  memmove(&pc->blocks[i], &pc->blocks[i + 1], (size_t)(pc->block_count - i - 1) * sizeof pc->blocks[0]);
  --pc->block_count;
  return 0;
}

static uint16_t dos_resize(void *context, uint16_t segment, uint16_t paragraphs, uint16_t *largest) {
  struct pc *pc = context;
  int i = find_block(pc, segment);
  uint16_t room;
  if (i < 0) return 9;
  room = (uint16_t)(block_end(pc, i + 1) - segment);
  if (paragraphs > room) {
    *largest = room;
    return 8;
  }
  pc->blocks[i].paragraphs = paragraphs;
  return 0;
}

static void dos_display_string(void *context, uint16_t segment, uint16_t offset) {
  struct pc *pc = context;
  size_t n = strlen(pc->printed);
  uint8_t c;
  while ((c = pc->memory[linear(segment, offset)]) != '$' && n + 1 < sizeof pc->printed) {
    pc->printed[n++] = (char)c;
    ++offset;
  }
  pc->printed[n] = '\0';
}

/* ---- Video BIOS ---- */

static const uint8_t text_sequencer[5] = {0x03, 0x00, 0x03, 0x00, 0x02};
static const uint8_t text_graphics[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
static const uint8_t planar_sequencer[5] = {0x03, 0x01, 0x0F, 0x00, 0x06};
static const uint8_t planar_graphics[9] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
/* The CRT controller as mode 5Fh leaves it: what enter_graphics reads of it is the row
 * offset (13h: 128 bytes a row) and the last line (12h with bits 1 and 6 of 07h: 767). */
static const uint8_t planar_crtc[25] = {0xA3, 0x7F, 0x80, 0x83, 0x88, 0x92, 0x24, 0xFD, 0x00, 0x60, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x03, 0x89, 0xFF, 0x40, 0x00, 0x00, 0x25, 0xE3, 0xFF};

static void bios_get_video_mode(void *context, uint8_t *mode, uint8_t *columns, uint8_t *page) {
  struct pc *pc = context;
  *mode = pc->mode;
  *columns = pc->mode == 0x5F ? 128 : 80;
  *page = 0;
}

static void bios_set_video_mode(void *context, uint8_t mode) {
  struct pc *pc = context;
  pc->mode = mode & 0x7F;
  if (pc->mode == 0x5F) {
    memcpy(pc->sequencer, planar_sequencer, sizeof pc->sequencer);
    memcpy(pc->graphics, planar_graphics, sizeof pc->graphics);
    memcpy(pc->crtc, planar_crtc, sizeof pc->crtc);
    if ((mode & 0x80) == 0) memset(pc->planes, 0, sizeof pc->planes);
  } else if (pc->mode == 2 || pc->mode == 3) {
    memcpy(pc->sequencer, text_sequencer, sizeof pc->sequencer);
    memcpy(pc->graphics, text_graphics, sizeof pc->graphics);
  }
}

static void bios_select_display_page(void *context, uint8_t page) {
  (void)context;
  (void)page;
}

static void bios_set_cursor_position(void *context, uint8_t page, uint8_t row, uint8_t column) {
  (void)context;
  (void)page;
  (void)row;
  (void)column;
}

/* ---- The adapter: write modes 0 and 1, read mode 0, the memory maps of register 6 ---- */

static void adapter_write_port(void *context, uint16_t port, uint8_t value) {
  struct pc *pc = context;
  if (port == 0x3C4) pc->sequencer_index = value;
  if (port == 0x3C5 && pc->sequencer_index < 5) pc->sequencer[pc->sequencer_index] = value;
  if (port == 0x3CE) pc->graphics_index = value;
  if (port == 0x3CF && pc->graphics_index < 9) pc->graphics[pc->graphics_index] = value;
  if (port == 0x3D4) pc->crtc_index = value;
  if (port == 0x3D5 && pc->crtc_index < 25) pc->crtc[pc->crtc_index] = value;
}

static uint8_t adapter_read_port(void *context, uint16_t port) {
  struct pc *pc = context;
  if (port == 0x3C4) return pc->sequencer_index;
  if (port == 0x3C5 && pc->sequencer_index < 5) return pc->sequencer[pc->sequencer_index];
  if (port == 0x3CE) return pc->graphics_index;
  if (port == 0x3CF && pc->graphics_index < 9) return pc->graphics[pc->graphics_index];
  if (port == 0x3D4) return pc->crtc_index;
  if (port == 0x3D5 && pc->crtc_index < 25) return pc->crtc[pc->crtc_index];
  return 0xFF;
}

/* The plane address `segment`:`offset` shows, or -1 where no window answers. */
static long plane_address(const struct pc *pc, uint16_t segment, uint16_t offset) {
  unsigned map = (pc->graphics[6] >> 2) & 3;
  if (segment == 0xA000 && map <= 1) return offset;
  if (segment == 0xB000 && map == 0) return 0x10000L + offset;
  return -1;
}

static uint8_t adapter_read_window(void *context, uint16_t segment, uint16_t offset) {
  struct pc *pc = context;
  long at = plane_address(pc, segment, offset);
  int p;
  if (at < 0) return 0xFF;
  for (p = 0; p < 4; ++p) pc->latch[p] = pc->planes[p][at];
  return pc->planes[pc->graphics[4] & 3][at];
}

static uint8_t combined(const struct pc *pc, int plane, uint8_t data) {
  const uint8_t *g = pc->graphics;
  unsigned rotate = g[3] & 7;
  uint8_t value = (uint8_t)((data >> rotate) | (data << ((8 - rotate) & 7)));
  uint8_t latch = pc->latch[plane];
  if ((g[1] >> plane) & 1) value = ((g[0] >> plane) & 1) ? 0xFF : 0x00;
  switch ((g[3] >> 3) & 3) {
    case 1: value &= latch; break;
    case 2: value |= latch; break;
    case 3: value ^= latch; break;
    default: break;
  }
  return (uint8_t)((value & g[8]) | (latch & ~g[8]));
}

static void adapter_write_window(void *context, uint16_t segment, uint16_t offset, uint8_t value) {
  struct pc *pc = context;
  long at = plane_address(pc, segment, offset);
  int p;
  if (at < 0) return;
  for (p = 0; p < 4; ++p) {
    if (((pc->sequencer[2] >> p) & 1) == 0) continue;
    pc->planes[p][at] = (pc->graphics[5] & 3) == 1 ? pc->latch[p] : combined(pc, p, value);
  }
}

static void adapter_masked_write_run(void *context, uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
  uint32_t i;
  ++((struct pc *)context)->runs[RUN_MASKED_WRITE];
  for (i = 0; i < count; ++i) {
    adapter_read_window(context, segment, (uint16_t)(offset + i));
    adapter_write_window(context, segment, (uint16_t)(offset + i), data);
  }
}

static void adapter_write_run(void *context, uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
  uint32_t i;
  ++((struct pc *)context)->runs[RUN_WRITE];
  for (i = 0; i < count; ++i) adapter_write_window(context, segment, (uint16_t)(offset + i), data);
}

static void adapter_masked_write_column(void *context, uint16_t segment, uint16_t offset, uint32_t count,
                                        uint16_t stride, uint8_t data) {
  uint32_t i;
  ++((struct pc *)context)->runs[RUN_COLUMN];
  for (i = 0; i < count; ++i) {
    adapter_read_window(context, segment, (uint16_t)(offset + i * stride));
    adapter_write_window(context, segment, (uint16_t)(offset + i * stride), data);
  }
}

static void adapter_masked_write_list(void *context, uint16_t segment, const planar16_masked_write *writes,
                                      size_t count) {
  size_t i;
  ++((struct pc *)context)->runs[RUN_LIST];
  for (i = 0; i < count; ++i) {
    adapter_read_window(context, segment, writes[i].offset);
    adapter_write_window(context, segment, writes[i].offset, writes[i].data);
  }
}

static void adapter_masked_write_bytes(void *context, uint16_t segment, uint16_t offset, const uint8_t *data,
                                       size_t count) {
  size_t i;
  ++((struct pc *)context)->runs[RUN_MASKED_BYTES];
  for (i = 0; i < count; ++i) {
    adapter_read_window(context, segment, (uint16_t)(offset + i));
    adapter_write_window(context, segment, (uint16_t)(offset + i), data[i]);
  }
}

static void adapter_move_rows(void *context, uint16_t from_segment, uint16_t from_offset, uint16_t from_stride,
                              uint16_t to_segment, uint16_t to_offset, uint16_t to_stride, uint32_t count,
                              uint32_t rows) {
  uint32_t r, i;
  ++((struct pc *)context)->runs[RUN_MOVE_ROWS];
  for (r = 0; r < rows; ++r) {
    for (i = 0; i < count; ++i) {
      uint8_t value = adapter_read_window(context, from_segment, (uint16_t)(from_offset + r * from_stride + i));
      adapter_write_window(context, to_segment, (uint16_t)(to_offset + r * to_stride + i), value);
    }
  }
}

/* All four planes at once, instead of four reads through read map select; the latches
 * and registers are left as those reads leave them. */
static void adapter_read_planes_ored(void *context, uint16_t segment, uint16_t offset, uint8_t *out, size_t count) {
  struct pc *pc = context;
  size_t i;
  int p;
  ++pc->runs[RUN_PLANES_ORED];
  for (i = 0; i < count; ++i) {
    long at = plane_address(pc, segment, (uint16_t)(offset + i));
    out[i] = at < 0 ? 0xFF : 0;
    for (p = 0; p < 4 && at >= 0; ++p) {
      pc->latch[p] = pc->planes[p][at];
      out[i] = (uint8_t)(out[i] | pc->planes[p][at]);
    }
  }
  if (count > 0) {
    pc->graphics_index = 4;
    pc->graphics[4] = 0;
  }
}

/* ---- Memory through callbacks ---- */

static uint8_t read_memory(void *context, uint32_t at) {
  return ((struct pc *)context)->memory[at];
}

static void write_memory(void *context, uint32_t at, uint8_t value) {
  ((struct pc *)context)->memory[at] = value;
}

static uint16_t peek16(const struct pc *pc, uint16_t segment, uint16_t offset) {
  return (uint16_t)(pc->memory[linear(segment, offset)] | pc->memory[linear(segment, (uint16_t)(offset + 1))] << 8);
}

static void poke16(struct pc *pc, uint16_t segment, uint16_t offset, uint16_t value) {
  pc->memory[linear(segment, offset)] = (uint8_t)value;
  pc->memory[linear(segment, (uint16_t)(offset + 1))] = (uint8_t)(value >> 8);
}

static planar16_platform platform_of(struct pc *pc, int through_callbacks, unsigned runs) {
  planar16_platform p;
  memset(&p, 0, sizeof p);
  p.context = pc;
  if (through_callbacks) {
    p.read_memory = read_memory;
    p.write_memory = write_memory;
  } else {
    p.memory = pc->memory;
  }
  p.dos_allocate = dos_allocate;
  p.dos_free = dos_free;
  p.dos_resize = dos_resize;
  p.dos_display_string = dos_display_string;
  p.bios_get_video_mode = bios_get_video_mode;
  p.bios_set_video_mode = bios_set_video_mode;
  p.bios_select_display_page = bios_select_display_page;
  p.bios_set_cursor_position = bios_set_cursor_position;
  p.adapter_write_port = adapter_write_port;
  p.adapter_read_port = adapter_read_port;
  p.adapter_read_window = adapter_read_window;
  p.adapter_write_window = adapter_write_window;
  if (runs & 1 << RUN_MASKED_WRITE) p.adapter_masked_write_run = adapter_masked_write_run;
  if (runs & 1 << RUN_WRITE) p.adapter_write_run = adapter_write_run;
  if (runs & 1 << RUN_COLUMN) p.adapter_masked_write_column = adapter_masked_write_column;
  if (runs & 1 << RUN_LIST) p.adapter_masked_write_list = adapter_masked_write_list;
  if (runs & 1 << RUN_MASKED_BYTES) p.adapter_masked_write_bytes = adapter_masked_write_bytes;
  if (runs & 1 << RUN_MOVE_ROWS) p.adapter_move_rows = adapter_move_rows;
  if (runs & 1 << RUN_PLANES_ORED) p.adapter_read_planes_ored = adapter_read_planes_ored;
  return p;
}

/* ---- The host: far calls made as a processor makes them ---- */

struct host {
  struct pc *pc;
  planar16_driver *driver;
  uint16_t segment;      /* the host's block: records from RECORDS, stack below STACK_TOP */
  uint16_t next_record;
  uint16_t table_segment, table_offset;
};

static uint16_t place(struct host *h, const void *bytes, uint16_t size) {
  uint16_t at = h->next_record;
  memcpy(&h->pc->memory[linear(h->segment, at)], bytes, size);
  h->next_record = (uint16_t)(at + ((size + 1u) & ~1u));
  return at;
}

enum { HOST_SI = 0x5151, HOST_DI = 0xD1D1 };

/* Pushes `words` in source order and far-calls segment:offset; the registers after the
 * return in `*after`. Returns the parameter bytes the call removed, or -1 if it did not
 * come back to the host. SI and DI, which the host keeps values in, come back as they
 * went in. */
static int far_call(struct host *h, uint16_t segment, uint16_t offset, const uint16_t *words, int count,
                    planar16_registers *after) {
  planar16_registers r;
  uint16_t pushed;
  int i, step;
  memset(&r, 0, sizeof r);
  r.ss = r.ds = r.es = h->segment;
  r.sp = STACK_TOP;
  r.si = HOST_SI;
  r.di = HOST_DI;
  for (i = 0; i < count; ++i) {
    r.sp = (uint16_t)(r.sp - 2);
    poke16(h->pc, r.ss, r.sp, words[i]);
  }
  pushed = r.sp;
  r.sp = (uint16_t)(r.sp - 2);
  poke16(h->pc, r.ss, r.sp, h->segment); /* return CS, then IP: host segment, offset 0 */
  r.sp = (uint16_t)(r.sp - 2);
  poke16(h->pc, r.ss, r.sp, 0);
  r.cs = segment;
  r.ip = offset;
  for (step = 0; step < 4 && !(r.cs == h->segment && r.ip == 0); ++step) {
    const uint8_t *code = &h->pc->memory[linear(r.cs, r.ip)];
    if (code[0] == 0xE9) {
      r.ip = (uint16_t)(r.ip + 3 + (code[1] | code[2] << 8));
    } else if (planar16_run_gate(h->driver, &r) != PLANAR16_OK) {
      return -1;
    }
  }
  if (!(r.cs == h->segment && r.ip == 0)) return -1;
  CHECK(r.si == HOST_SI && r.di == HOST_DI);
  *after = r;
  return r.sp - pushed;
}

/* Calls `slot` through the OperationTable and checks that it removed its bytes. */
static planar16_registers call_slot(struct host *h, int slot, const uint16_t *words, int count) {
  planar16_registers after;
  uint16_t entry = peek16(h->pc, h->table_segment, (uint16_t)(h->table_offset + 2 * slot));
  int removed = far_call(h, h->table_segment, entry, words, count, &after);
  if (removed != planar16_operation_bytes(slot)) {
    fprintf(stderr, "%s removed %d parameter bytes\n", planar16_operation_name(slot), removed);
    ++failures;
  }
  return after;
}

static uint8_t pixel(const struct pc *pc, int x, int y) {
  uint32_t at = (uint32_t)y * 128 + (uint32_t)x / 8;
  uint8_t bit = (uint8_t)(0x80 >> (x % 8));
  int p, value = 0;
  for (p = 0; p < 4; ++p) value |= (pc->planes[p][at] & bit) ? 1 << p : 0;
  return (uint8_t)value;
}

/* A bitmap of 4 rows of 2 bytes at (600, 500) in white, a region over it saved,
 * covered and restored, the arrow shown and hidden at (900, 100); the band of the bitmap's
 * rows in the ScratchBuffer at `scratch`. */
static void draw_bitmap_and_read_it_back(struct host *h, uint16_t scratch) {
  const uint8_t bits[] = {0xF0, 0x0F, 0xFF, 0x00, 0x3C, 0x3C, 0xAA, 0x55};
  uint16_t at = place(h, bits, sizeof bits);
  uint16_t band = place(h, "\xFF\xFF\xFF\xFF\xFF\xFF", 6);
  const uint16_t corner[] = {600, 500};
  const uint16_t bitmap[] = {h->segment, at, 4, 2, 0, 0, 0, 0, 0};
  const uint16_t region[] = {600, 500, 615, 503};
  const uint16_t show[] = {1, 900, 100}, hide[] = {0, 900, 100};
  const uint16_t rows[] = {500, 4, h->segment, band};
  const uint8_t *read = h->pc->memory + linear(scratch, 0);

  call_slot(h, SLOT_MOVE_TO, corner, 2);
  call_slot(h, SLOT_DRAW_BITMAP, bitmap, 9);
  CHECK(pixel(h->pc, 600, 500) == 15 && pixel(h->pc, 604, 500) == 0 && pixel(h->pc, 615, 503) == 15);
  call_slot(h, SLOT_SAVE_REGION, region, 4);
  call_slot(h, SLOT_FILL_RECT, region, 4);
  CHECK(pixel(h->pc, 604, 500) == 15);
  call_slot(h, SLOT_RESTORE_REGION, NULL, 0);
  CHECK(pixel(h->pc, 604, 500) == 0 && pixel(h->pc, 600, 500) == 15);
  call_slot(h, SLOT_PLACE_CURSOR, show, 3);
  CHECK(pixel(h->pc, 900, 100) == 15);
  call_slot(h, SLOT_PLACE_CURSOR, hide, 3);
  CHECK(pixel(h->pc, 900, 100) == 0);
  call_slot(h, SLOT_READ_BAND, rows, 4);
  CHECK(peek16(h->pc, h->segment, band) == 0 && peek16(h->pc, h->segment, (uint16_t)(band + 2)) == scratch &&
        peek16(h->pc, h->segment, (uint16_t)(band + 4)) == 128);
  CHECK(read[75] == 0xF0 && read[76] == 0x0F && read[128 + 75] == 0xFF && read[3 * 128 + 76] == 0x55);
  CHECK(read[74] == 0 && read[77] == 0);
}

/* The scene: a yellow block, a white diagonal and upright, a label, and an XOR bar across both; a
 * small bitmap, a region saved, covered and restored over it, and the band of its rows
 * read back; the arrow cursor shown and hidden again. */
static void draw_scene(struct host *h) {
  const uint8_t label[] = {6, 'C', ' ', 'h', 'o', 's', 't'};
  uint16_t scratch_out = place(h, "\xFF\xFF", 2);
  uint16_t status_out = place(h, "\xFF", 1);
  uint16_t max_x = place(h, "\xFF\xFF", 2), max_y = place(h, "\xFF\xFF", 2);
  uint16_t text = place(h, label, sizeof label);
  const uint16_t enter[] = {h->segment, scratch_out, 2, h->segment, status_out};
  const uint16_t extent[] = {h->segment, max_x, h->segment, max_y};
  const uint16_t clip[] = {0, 0, 1023, 767};
  const uint16_t yellow[] = {14}, white[] = {15};
  const uint16_t block[] = {100, 100, 400, 300};
  const uint16_t diagonal[] = {0, 0, 1023, 767};
  const uint16_t upright[] = {800, 300, 800, 700};
  const uint16_t label_at[] = {h->segment, text, 420, 380};
  const uint16_t bar[] = {50, 180, 700, 220};
  planar16_registers r;

  r = call_slot(h, SLOT_ENTER_GRAPHICS, enter, 5);
  CHECK(r.ax == 0);
  CHECK(h->pc->memory[linear(h->segment, status_out)] == 0);
  CHECK(h->pc->mode == 0x5F);
  CHECK(((h->pc->given_runs >> RUN_WRITE) & 1) == (h->pc->runs[RUN_WRITE] > 0)); /* the screen clear's runs */
  CHECK(h->pc->block_count == 4); /* host, image, ScaleTable, ScratchBuffer */
  {
    int scratch = find_block(h->pc, peek16(h->pc, h->segment, scratch_out));
    CHECK(scratch >= 0 && h->pc->blocks[scratch].paragraphs == 0x400);
  }
  call_slot(h, SLOT_GET_EXTENT, extent, 4);
  CHECK(peek16(h->pc, h->segment, max_x) == 1023 && peek16(h->pc, h->segment, max_y) == 767);
  call_slot(h, SLOT_SET_CLIP, clip, 4);
  call_slot(h, SLOT_SET_COLOUR, yellow, 1);
  call_slot(h, SLOT_FILL_RECT, block, 4);
  CHECK(pixel(h->pc, 100, 100) == 14 && pixel(h->pc, 400, 300) == 14);
  CHECK(pixel(h->pc, 99, 100) == 0 && pixel(h->pc, 401, 300) == 0);
  call_slot(h, SLOT_SET_COLOUR, white, 1);
  call_slot(h, SLOT_LINE, diagonal, 4);
  CHECK(pixel(h->pc, 0, 0) == 15 && pixel(h->pc, 1023, 767) == 15);
  call_slot(h, SLOT_LINE, upright, 4);
  CHECK(pixel(h->pc, 800, 300) == 15 && pixel(h->pc, 800, 700) == 15 && pixel(h->pc, 800, 701) == 0);
  call_slot(h, SLOT_TEXT_P, label_at, 4);
  call_slot(h, SLOT_XOR_MODE, NULL, 0);
  call_slot(h, SLOT_FILL_RECT, bar, 4);
  CHECK(pixel(h->pc, 200, 200) == (14 ^ 15) && pixel(h->pc, 50, 180) == 15);
  call_slot(h, SLOT_NORMAL_MODE, NULL, 0);
  r = call_slot(h, SLOT_GET_COLOUR, NULL, 0);
  CHECK((r.ax & 0xFF) == 15);
  draw_bitmap_and_read_it_back(h, peek16(h->pc, h->segment, scratch_out));
}

/* Loads the driver into a fresh PC, makes the handshake and draws the scene. */
static void run_host(struct pc *pc, int through_callbacks, unsigned runs, const char *capture) {
  planar16_platform platform = platform_of(pc, through_callbacks, runs);
  pc->given_runs = runs;
  struct host h;
  planar16_registers r, untouched;
  uint16_t image_segment = 0, block, unused;
  uint16_t handshake[2];
  memset(&h, 0, sizeof h);
  h.pc = pc;
  h.next_record = RECORDS;
  CHECK(dos_allocate(pc, HOST_PARAGRAPHS, &h.segment, &unused) == 0);
  CHECK(dos_allocate(pc, planar16_image_paragraphs(), &image_segment, &unused) == 0);
  CHECK(planar16_create(&platform, &h.driver) == PLANAR16_OK);
  CHECK(planar16_load_image(h.driver, image_segment) == PLANAR16_OK);
  CHECK(pc->memory[linear(image_segment, 0)] == 0xE9);
  CHECK(peek16(pc, image_segment, 5) == image_segment); /* the description pointer's segment */
  if (capture) CHECK(planar16_capture_start(h.driver, capture) == PLANAR16_OK);

  /* The image's first byte is a jump, not a gate: a processor raises its exception. */
  memset(&r, 0, sizeof r);
  r.cs = image_segment;
  r.sp = 0x1234;
  untouched = r;
  CHECK(planar16_run_gate(h.driver, &r) == PLANAR16_NOT_A_GATE);
  CHECK(memcmp(&r, &untouched, sizeof r) == 0);

  {
    const uint16_t request[5] = {0xFFFF, 0xFFFF, 0xFFFF, REQUEST_COLOUR_COUNT, 0xFFFF};
    block = place(&h, request, sizeof request);
  }
  handshake[0] = h.segment;
  handshake[1] = block;
  CHECK(far_call(&h, image_segment, 0, handshake, 2, &r) == 4);
  CHECK(r.ax == 0x4C1);
  CHECK(peek16(pc, h.segment, block) == 13 && peek16(pc, h.segment, (uint16_t)(block + 8)) == 16);
  h.table_offset = peek16(pc, h.segment, (uint16_t)(block + 2));
  h.table_segment = peek16(pc, h.segment, (uint16_t)(block + 4));
  CHECK(h.table_offset == 0x73 && h.table_segment == image_segment);

  draw_scene(&h);
  if (capture) CHECK(planar16_capture_stop(h.driver) == PLANAR16_OK);
  planar16_destroy(h.driver);
}

static void check_the_interface_refuses_what_it_cannot_use(void) {
  planar16_platform platform;
  planar16_driver *driver = NULL;
  size_t size = 0;
  memset(&platform, 0, sizeof platform);
  CHECK(planar16_create(NULL, &driver) == PLANAR16_INVALID_ARGUMENT);
  CHECK(planar16_create(&platform, &driver) == PLANAR16_INVALID_ARGUMENT && driver == NULL);
  CHECK(planar16_run_gate(NULL, NULL) == PLANAR16_INVALID_ARGUMENT);
  CHECK(planar16_load_image(NULL, 0x1000) == PLANAR16_INVALID_ARGUMENT);
  CHECK(planar16_capture_start(NULL, "x") == PLANAR16_INVALID_ARGUMENT);
  CHECK(planar16_image_bytes(&size) != NULL && size == 0x35F0);
  CHECK(planar16_image_paragraphs() == 0x4C1);
  CHECK(strcmp(planar16_operation_name(28), "line") == 0 && planar16_operation_bytes(28) == 8);
  CHECK(strcmp(planar16_operation_name(51), "read_band") == 0 && planar16_operation_bytes(32) == 18);
  CHECK(planar16_operation_name(52) == NULL && planar16_operation_bytes(-1) == -1);
  CHECK(strcmp(planar16_status_text(PLANAR16_NOT_A_GATE), "not a gate of the driver's image") == 0);
}

static struct pc *new_pc(void) {
  struct pc *pc = calloc(1, sizeof *pc);
  if (!pc || !(pc->memory = calloc(MEMORY_BYTES, 1))) {
    fprintf(stderr, "capi_test: out of memory\n");
    exit(1);
  }
  pc->mode = 3;
  memcpy(pc->sequencer, text_sequencer, sizeof pc->sequencer);
  memcpy(pc->graphics, text_graphics, sizeof pc->graphics);
  return pc;
}

static void free_pc(struct pc *pc) {
  free(pc->memory);
  free(pc);
}

int main(int argc, char **argv) {
  struct pc *by_pointer, *by_callbacks, *some_runs;
  FILE *planes;
  if (argc != 3) {
    fprintf(stderr, "usage: planar16_capi_test PLANES CAPTURE\n");
    return 2;
  }
  check_the_interface_refuses_what_it_cannot_use();
  by_pointer = new_pc();
  by_callbacks = new_pc();
  some_runs = new_pc();
  run_host(by_pointer, 0, ALL_RUNS, argv[2]);
  run_host(by_callbacks, 1, NO_RUNS, NULL);
  run_host(some_runs, 0, SOME_RUNS, NULL);
  CHECK(memcmp(by_pointer->planes, by_callbacks->planes, sizeof by_pointer->planes) == 0);
  CHECK(memcmp(by_pointer->planes, some_runs->planes, sizeof by_pointer->planes) == 0);
  {
    int kind;
    for (kind = 0; kind < RUN_KINDS; ++kind) {
      CHECK(by_pointer->runs[kind] > 0 && by_callbacks->runs[kind] == 0);
      CHECK(((SOME_RUNS >> kind) & 1) == (some_runs->runs[kind] > 0));
    }
  }
  CHECK(by_pointer->printed[0] == '\0'); /* A55Ah: no notice */

  planes = fopen(argv[1], "wb");
  CHECK(planes != NULL && fwrite(by_pointer->planes, sizeof by_pointer->planes, 1, planes) == 1);
  if (planes) CHECK(fclose(planes) == 0);
  free_pc(by_pointer);
  free_pc(by_callbacks);
  free_pc(some_runs);
  if (failures) fprintf(stderr, "capi_test: %d checks failed\n", failures);
  return failures ? 1 : 0;
}
