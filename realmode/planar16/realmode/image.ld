/* The real-mode image: one code segment of at most 64 KB that starts with the header,
   and a data segment right after it in memory (DS = CS + __code_paragraphs) with the
   initialised data first, then .bss and the stack above it. The file holds the code
   and the initialised data; the rest is the resident block's, which driver_entry makes
   sure of before writing there. There is no heap. Both segments and the resident size
   are checked here. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(driver_entry_stub)

STACK_BYTES = 0x4F00;
MOST_RESIDENT_PARAGRAPHS = 0x1400;

SECTIONS
{
  .text 0 : {
    KEEP(*(.header))
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_end = .;
  __code_paragraphs = __code_end / 16;

  .data 0 : AT(__code_end) {
    KEEP(*(.stats))
    *(.rodata .rodata.*)
    *(.data.rel.ro .data.rel.ro.*)
    *(.data .data.*)
    __init_array_start = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.*))
    __init_array_end = .;
    . = ALIGN(16);
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __bss_size = __bss_end - __bss_start;
  __stack_bottom = __bss_end;
  __stack_top = __stack_bottom + STACK_BYTES;
  __stack_size = STACK_BYTES;
  /* The capturing image's link gives its buffer's paragraphs: the buffer lies above
     the stack, in the resident block. */
  __resident_paragraphs = __code_paragraphs + __stack_top / 16 +
                          (DEFINED(__capture_paragraphs) ? __capture_paragraphs : 0);

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors .dtors.*) }
}

ASSERT(__code_end <= 0x10000, "the code does not fit in its 64 KB segment")
ASSERT(__stack_top <= 0xFFF0, "data and stack do not fit in the 64 KB data segment")
/* The limit is planar16.drv's; the capturing image keeps its buffer and recorder too. */
ASSERT(DEFINED(__capture_paragraphs) || __resident_paragraphs <= MOST_RESIDENT_PARAGRAPHS, "the image keeps more than 1400h paragraphs resident")
ASSERT(__init_array_start == __init_array_end, "nothing runs static constructors: the image must have none")
