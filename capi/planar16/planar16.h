/*
 * planar16.h: the C interface of the planar16 display driver, for emulators in C.
 *
 * The emulator gives the driver its platform as callbacks: the guest's 1 MB of
 * real-mode memory, the DOS memory and console services, the video BIOS calls and the
 * planar adapter's ports and memory windows. The image goes into a DOS block (code
 * segment = the block's first paragraph): planar16_load_image puts it there, or the
 * guest loads the bytes of planar16_image_bytes itself and adds the segment to the word
 * at offset 5. When the emulator's processor meets an invalid opcode it hands the
 * registers to planar16_run_gate: if CS:IP is one of the image's gates (0F FF and a
 * gate number), the driver takes its parameters from SS:SP, performs the operation,
 * sets AX (and DX for a far result) and makes the far return (CS, IP and SP set); the
 * processor carries on from the new CS:IP.
 *
 * Every function reports failure by its return code; none lets an exception out. A
 * driver is used from one thread at a time, and the driver never calls back into the
 * emulator's processor.
 */
#ifndef PLANAR16_H
#define PLANAR16_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define PLANAR16_API __attribute__((visibility("default")))
#else
#define PLANAR16_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum planar16_status {
  PLANAR16_OK = 0,
  PLANAR16_INVALID_ARGUMENT = 1, /* a null pointer, or a callback the driver needs is missing */
  PLANAR16_NOT_A_GATE = 2,       /* CS:IP holds no gate of the image: a real invalid opcode */
  PLANAR16_OUT_OF_MEMORY = 3,
  PLANAR16_FILE_ERROR = 4, /* the capture file could not be opened or written */
  PLANAR16_INTERNAL_ERROR = 5
} planar16_status;

/* The registers a far call into the driver sees and leaves. */
typedef struct planar16_registers {
  uint16_t ax, bx, cx, dx;
  uint16_t si, di, bp, sp;
  uint16_t cs, ip, ds, es, ss;
} planar16_registers;

/* One latch-loading read followed by a write of `data`, at `offset` of a window. */
typedef struct planar16_masked_write {
  uint16_t offset;
  uint8_t data;
} planar16_masked_write;

/*
 * Everything the driver reaches outside itself. `context` is passed to every callback.
 * DOS results are DOS's: 0, or the error code (7 arena damaged, 8 not enough memory,
 * 9 bad block), with the largest block in `*largest` when the answer is 8.
 */
typedef struct planar16_platform {
  void *context;

  /* Real-mode memory: `memory` (1 MB, byte segment * 16 + offset, wrapping at 1 MB) or,
   * when it is NULL, both callbacks, given that linear address. */
  uint8_t *memory;
  uint8_t (*read_memory)(void *context, uint32_t linear);
  void (*write_memory)(void *context, uint32_t linear, uint8_t value);

  /* DOS, interrupt 21h. */
  uint16_t (*dos_allocate)(void *context, uint16_t paragraphs, uint16_t *segment, uint16_t *largest); /* 48h */
  uint16_t (*dos_free)(void *context, uint16_t segment);                                            /* 49h */
  uint16_t (*dos_resize)(void *context, uint16_t segment, uint16_t paragraphs, uint16_t *largest);  /* 4Ah */
  void (*dos_display_string)(void *context, uint16_t segment, uint16_t offset); /* 09h: up to "$" */

  /* Video BIOS, interrupt 10h. */
  void (*bios_get_video_mode)(void *context, uint8_t *mode, uint8_t *columns, uint8_t *page); /* 0Fh */
  void (*bios_set_video_mode)(void *context, uint8_t mode);                                   /* 00h */
  void (*bios_select_display_page)(void *context, uint8_t page);                              /* 05h */
  void (*bios_set_cursor_position)(void *context, uint8_t page, uint8_t row, uint8_t column); /* 02h */

  /* The adapter: the sequencer (3C4h/3C5h) and graphics controller (3CEh/3CFh) ports,
   * the CRT controller's (3D4h/3D5h, only read, to check the mode), and bytes of the
   * 64 KB windows at segments A000h and B000h, with VGA latches. */
  void (*adapter_write_port)(void *context, uint16_t port, uint8_t value);
  uint8_t (*adapter_read_port)(void *context, uint16_t port);
  uint8_t (*adapter_read_window)(void *context, uint16_t segment, uint16_t offset);
  void (*adapter_write_window)(void *context, uint16_t segment, uint16_t offset, uint8_t value);

  /* Optional, each may be NULL: whole runs of the byte accesses above in one call, so
   * an adapter can do them in a tight loop. Offsets wrap at 64 KB. A run must do
   * exactly what its byte loop does:
   *   masked_write_run     for i < count: read, then write data, at offset + i
   *   write_run            for i < count: write data at offset + i (no reads)
   *   masked_write_column  for i < count: read, then write data, at offset + i * stride
   *   masked_write_list    each entry in order: read, then write its data at its offset */
  void (*adapter_masked_write_run)(void *context, uint16_t segment, uint16_t offset, uint32_t count, uint8_t data);
  void (*adapter_write_run)(void *context, uint16_t segment, uint16_t offset, uint32_t count, uint8_t data);
  void (*adapter_masked_write_column)(void *context, uint16_t segment, uint16_t offset, uint32_t count,
                                      uint16_t stride, uint8_t data);
  void (*adapter_masked_write_list)(void *context, uint16_t segment, const planar16_masked_write *writes,
                                    size_t count);

  /* Optional as well, with the same rule (offsets wrap at 64 KB):
   *   masked_write_bytes  for i < count: read, then write data[i], at offset + i
   *   move_rows           for r < rows, i < count: read at from_offset + r * from_stride + i
   *                       of from_segment, and write what was read at
   *                       to_offset + r * to_stride + i of to_segment
   *   read_planes_ored    for i < count: with read map select (graphics register 4, through
   *                       ports 3CEh/3CFh) set to 3, 2, 1 and 0 in turn, read at offset + i
   *                       each time; out[i] is the OR of the four reads; read map select
   *                       is left at 0 */
  void (*adapter_masked_write_bytes)(void *context, uint16_t segment, uint16_t offset, const uint8_t *data,
                                     size_t count);
  void (*adapter_move_rows)(void *context, uint16_t from_segment, uint16_t from_offset, uint16_t from_stride,
                            uint16_t to_segment, uint16_t to_offset, uint16_t to_stride, uint32_t count, uint32_t rows);
  void (*adapter_read_planes_ored)(void *context, uint16_t segment, uint16_t offset, uint8_t *out, size_t count);
} planar16_platform;

typedef struct planar16_driver planar16_driver;

/* A driver over `platform` (copied; `context` must outlive the driver), in `*driver`. */
PLANAR16_API planar16_status planar16_create(const planar16_platform *platform, planar16_driver **driver);
/* Ends a capture in progress; NULL is ignored. */
PLANAR16_API void planar16_destroy(planar16_driver *driver);

/* The image as on disk (the code segment, header first); NULL if it cannot be built. */
PLANAR16_API const uint8_t *planar16_image_bytes(size_t *size);
/* Paragraphs of the DOS block the image needs: code, data and spare. */
PLANAR16_API uint16_t planar16_image_paragraphs(void);
/* Writes the image to segment:0 through the memory, zeroes the rest of its
 * planar16_image_paragraphs() and fixes up its segment word. The host far-calls
 * segment:0 for the handshake. */
PLANAR16_API planar16_status planar16_load_image(planar16_driver *driver, uint16_t segment);

/* Runs the gate at registers->cs:ip with those registers, which it leaves as the far
 * return leaves them. PLANAR16_NOT_A_GATE leaves them untouched. */
PLANAR16_API planar16_status planar16_run_gate(planar16_driver *driver, planar16_registers *registers);

/* The OperationTable: slot 0 to 51's name ("line"), and the parameter bytes it removes;
 * NULL and -1 for any other slot. */
PLANAR16_API const char *planar16_operation_name(int slot);
PLANAR16_API int planar16_operation_bytes(int slot);

/* Host-call capture: from now on every gate run is also written to the file at `path`
 * as a call script line, which `planar16 run` replays (see docs/embedding.md). A
 * capture in progress is ended first. */
PLANAR16_API planar16_status planar16_capture_start(planar16_driver *driver, const char *path);
/* Ends the capture; PLANAR16_FILE_ERROR if any of it could not be written. */
PLANAR16_API planar16_status planar16_capture_stop(planar16_driver *driver);

/* "invalid argument", ...: what a status means. */
PLANAR16_API const char *planar16_status_text(planar16_status status);

#ifdef __cplusplus
}
#endif

#endif
