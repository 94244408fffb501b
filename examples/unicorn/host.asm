; A DOS host program in 8086 machine code that loads the planar16 driver and draws the
; screen of examples/host_program.calls through it, call for call.
;
;   nasm -f bin host.asm -o HOST.COM
;
; It runs as a .COM program (CS = DS = ES = SS = its PSP, code from 100h) and asks DOS
; for everything: a memory block for the driver, the image from the file PLANAR16.DRV,
; the exit. It far-calls the image's first byte for the handshake, then each operation
; at the offset the OperationTable word of its slot holds, parameters pushed in source
; order (a far address segment first). After every call it checks that the callee
; removed exactly the parameters it pushed: SP must be back where it was. What the
; calls gave back, and that check, it leaves in the report at 104h for the embedding.

        bits 16
        cpu 8086
        org 100h

DRIVER_BLOCK_PARAGRAPHS equ 800h   ; more than the driver keeps: the handshake shrinks it
REQUEST_WITH_NOTICE     equ 0A55Bh ; colour count, block shrunk, notice printed
HANDSHAKE               equ 52     ; the slot the report names for the handshake
NO_FAULT                equ 0FFFFh

; OperationTable slots.
ENTER_GRAPHICS     equ 0
GET_SCRATCH_BUFFER equ 4
GET_EXTENT         equ 6
GET_COLOUR         equ 7
SET_COLOUR         equ 8
GET_SCALE          equ 9
SET_SCALE          equ 10
SET_CLIP           equ 11
SET_ORIGIN         equ 12
FILL_SECTOR        equ 17
RESERVED_OP        equ 18
WIDE_LINE          equ 19
CIRCLE             equ 21
DASHED_LINE        equ 23
POINT_LIST         equ 27
LINE               equ 28
LINE_REL           equ 29
MOVE_TO            equ 30
DRAW_BITMAP        equ 32
TEXT               equ 33
SCALED_TEXT        equ 35
TEXT_P             equ 37
THICK_LINE         equ 41
CLEAR_RECT         equ 43
FILL_RECT          equ 44
NORMAL_MODE        equ 47
XOR_MODE           equ 48
READ_BAND          equ 51

; A call: BEGIN notes SP, W pushes a word, F the far address of a variable of ours,
; CALL_SLOT far-calls the slot's table entry and checks SP.
%macro BEGIN 0
        mov [sp_before], sp
%endmacro

%macro W 1
        mov ax, %1
        push ax
%endmacro

%macro F 1
        push ds
        mov ax, %1
        push ax
%endmacro

%macro CALL_SLOT 1
        les bx, [interface_block + 2]   ; ES:BX = the OperationTable
        mov ax, [es:bx + 2 * %1]
        mov [entry], ax
        mov [entry + 2], es
        call far [entry]
        CHECK_STACK %1
%endmacro

%macro CHECK_STACK 1
        inc word [report.calls_checked]
        cmp sp, [sp_before]
        je %%removed_its_bytes
        inc word [report.stack_faults]
        cmp word [report.first_fault_slot], NO_FAULT
        jne %%restore
        mov word [report.first_fault_slot], %1
%%restore:
        mov sp, [sp_before]
%%removed_its_bytes:
%endmacro

; OP slot, word, ...: a call whose parameters are all words.
%macro OP 1-*
        BEGIN
%rep %0 - 1
%rotate 1
        W %1
%endrep
%rotate 1
        CALL_SLOT %1
%endmacro

        jmp start

; The report, at 104h; the embedding reads it after the program has exited.
        align 4
report:
.signature          db 'P16HOST', 0
.calls_checked      dw 0                ; calls made, the handshake included
.stack_faults       dw 0                ; calls after which SP was not back
.first_fault_slot   dw NO_FAULT
.driver_segment     dw 0
.resident           dw 0                ; the handshake's result
.colour_count       dw 0                ; InterfaceBlock word 4 after the handshake
.enter_result       dw 0
.scratch_segment    dw 0FFFFh           ; enter_graphics' output variables
.enter_status       db 0FFh, 0
.max_x              dw 0FFFFh           ; get_extent's
.max_y              dw 0FFFFh
.scale              dw 0                ; get_scale's result
.colour             dw 0                ; get_colour's, in the low byte
.scratch_address    dw 0, 0             ; get_scratch_buffer's, offset then segment
.band               dw 0FFFFh, 0FFFFh, 0FFFFh  ; read_band's BandDescriptor

interface_block     dw 0FFFFh, 0FFFFh, 0FFFFh, REQUEST_WITH_NOTICE, 0FFFFh
entry               dw 0, 0
sp_before           dw 0
image_name          db 'PLANAR16.DRV', 0
done_message        db 'host: every call made', 13, 10, '$'
fail_message        db 'host: DOS refused to load the driver', 13, 10, '$'

title_text          db 'planar16 on a real x86 processor', 0
banner_text         db '16-bit host', 0
subtitle_text       db subtitle_end - subtitle_text - 1, 'every call far-called through the OperationTable'
subtitle_end:
dots                dw 100, 620, 100, 0, 200, 0, 300, 0  ; a base point, then offsets from it
checker             db 0AAh, 55h, 0AAh, 55h, 0AAh, 55h, 0AAh, 55h

start:
        cld
        call load_driver
        jc failed
        call handshake
        call draw
        mov dx, done_message
        mov ah, 09h
        int 21h
        mov ax, 4C00h
        int 21h
failed:
        mov dx, fail_message
        mov ah, 09h
        int 21h
        mov ax, 4C01h
        int 21h

; A DOS block for the driver, zeroed, with the image read into its start and the
; description pointer's segment fixed up. Carry set if DOS refused.
load_driver:
        mov ah, 48h
        mov bx, DRIVER_BLOCK_PARAGRAPHS
        int 21h
        jc .done
        mov [report.driver_segment], ax
        mov es, ax
        xor di, di
        mov cx, DRIVER_BLOCK_PARAGRAPHS * 8    ; words
        xor ax, ax
        rep stosw
        mov ax, 3D00h                          ; open for reading
        mov dx, image_name
        int 21h
        jc .done
        mov bx, ax
        mov cx, DRIVER_BLOCK_PARAGRAPHS * 16 - 1
        push ds
        mov ds, [report.driver_segment]
        xor dx, dx
        mov ah, 3Fh                            ; read, AX = bytes read
        int 21h
        pop ds
        jc .done
        mov ah, 3Eh                            ; close
        int 21h
        jc .done
        mov es, [report.driver_segment]
        mov ax, es
        add [es:5], ax                         ; the segment word of the far pointer at 3
        clc
.done:
        ret

; driver_entry: the far address of the InterfaceBlock, to the image's first byte.
handshake:
        BEGIN
        F interface_block
        mov word [entry], 0
        mov ax, [report.driver_segment]
        mov [entry + 2], ax
        call far [entry]
        CHECK_STACK HANDSHAKE
        mov [report.resident], ax
        mov ax, [interface_block + 8]
        mov [report.colour_count], ax
        ret

; The calls of examples/host_program.calls, in its order.
draw:
        BEGIN
        F report.scratch_segment
        W 2
        F report.enter_status
        CALL_SLOT ENTER_GRAPHICS
        mov [report.enter_result], ax
        BEGIN
        F report.max_x
        F report.max_y
        CALL_SLOT GET_EXTENT
        OP SET_CLIP, 0, 0, 1023, 767

        OP SET_COLOUR, 15
        OP MOVE_TO, 16, 16
        OP LINE_REL, 991, 0
        OP LINE_REL, 0, 735
        OP LINE_REL, -991, 0
        OP LINE_REL, 0, -735

        OP SET_COLOUR, 14
        BEGIN
        W 80
        F banner_text
        W 40
        W 100
        W 4
        CALL_SLOT SCALED_TEXT
        OP SET_COLOUR, 15
        BEGIN
        W 80
        F title_text
        W 40
        W 130
        CALL_SLOT TEXT
        BEGIN
        F subtitle_text
        W 40
        W 146
        CALL_SLOT TEXT_P
        OP SET_COLOUR, 10
        OP DASHED_LINE, 40, 170, 984, 170
        OP WIDE_LINE, 40, 180, 984, 180

        OP SET_COLOUR, 12
        OP FILL_RECT, 60, 240, 300, 440
        OP CLEAR_RECT, 120, 300, 240, 380
        OP XOR_MODE
        OP SET_COLOUR, 15
        OP FILL_RECT, 40, 330, 340, 350
        OP NORMAL_MODE

        OP SET_SCALE, 2
        OP GET_SCALE
        mov [report.scale], ax
        OP SET_CLIP, 0, 0, 1000, 400
        OP SET_ORIGIN, 400, 240
        OP SET_COLOUR, 13
        OP LINE, 0, 0, 1000, 0
        OP LINE, 1000, 0, 1000, 400
        OP LINE, 1000, 400, 0, 400
        OP LINE, 0, 400, 0, 0
        OP LINE, 0, 0, 1000, 400
        OP LINE, 0, 400, 1000, 0
        OP SET_SCALE, 1
        OP SET_ORIGIN, 0, 0
        OP SET_CLIP, 0, 0, 1023, 767

        OP SET_COLOUR, 10
        OP CIRCLE, 760, 600, 100, 60, 1
        OP SET_COLOUR, 14
        OP FILL_SECTOR, 760, 600, 900, 600, 760, 460, 120, 20
        OP SET_COLOUR, 15
        OP THICK_LINE, 100, 560, 500, 560, 9, 0
        BEGIN
        W 4
        F dots
        CALL_SLOT POINT_LIST
        OP MOVE_TO, 500, 640
        BEGIN
        F checker
        W 8
        W 1
        W 0
        W 0
        W 0
        W 0
        W 0
        CALL_SLOT DRAW_BITMAP

        OP RESERVED_OP, 1, 2, 3
        OP GET_COLOUR
        mov [report.colour], al
        OP GET_SCRATCH_BUFFER
        mov [report.scratch_address], ax
        mov [report.scratch_address + 2], dx
        BEGIN
        W 0
        W 8
        F report.band
        CALL_SLOT READ_BAND
        ret
