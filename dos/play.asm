; PLAY.COM: a DOS host program that loads the planar16 driver image and makes the calls
; of a call file through its OperationTable, then writes the adapter's four planes to a
; file, so that what the driver drew under a real DOS can be compared byte for byte with
; the native driver's planes.
;
;   nasm -f bin play.asm -o PLAY.COM
;   PLAY            reads PLANAR16.DRV and CALLS.BIN (made by planar16_call_file from a
;                   call script), writes PLANES.BIN (4 x 131072 bytes, plane 0 first,
;                   each as seen through A000h then B000h) and REPORT.BIN; on a
;                   failure it writes the reason to ERROR.TXT instead.
;
; The video BIOS must set 1024 x 768 in 16 colours as mode 5Fh (MODE5F.COM provides it
; where the BIOS has none), and the adapter must keep the windows at A000h and B000h
; apart in the 128 KB memory map: PLAY checks that before it loads the driver.

        bits 16
        cpu 8086
        org 100h

PROGRAM_PARAGRAPHS equ 200h     ; the program and its stack: 8 KB
STACK_TOP          equ 2000h
DRIVER_PARAGRAPHS  equ 2800h    ; 160 KB for the image and what it keeps resident
AREA_PARAGRAPHS    equ 1000h    ; 64 KB each for the call file and the record area
CALL_FILE_LIMIT    equ 0FFF0h
GET_SCRATCH_BUFFER equ 4
LEAVE_GRAPHICS     equ 1
HANDSHAKE          equ 0FEh
END_OF_CALLS       equ 0FFh
NO_FAULT           equ 0FFFFh

        jmp start

; REPORT.BIN: what the calls gave back, for the test that compares the planes.
report:
.signature      db 'P16PLAY', 0
.calls          dw 0            ; calls made, the handshake included
.stack_faults   dw 0            ; calls after which SP was not back where it was
.first_fault    dw NO_FAULT     ; the slot of the first (FEh: the handshake)
.resident       dw 0            ; the handshake's result
.driver_segment dw 0
report_end:

interface_block dw 0FFFFh, 0FFFFh, 0FFFFh, 0, 0FFFFh
entry           dw 0, 0
sp_before       dw 0
call_segment    dw 0
record_segment  dw 0
record_next     dw 0

image_name      db 'PLANAR16.DRV', 0
calls_name      db 'CALLS.BIN', 0
planes_name     db 'PLANES.BIN', 0
report_name     db 'REPORT.BIN', 0
error_name      db 'ERROR.TXT', 0
no_memory       db 'PLAY: DOS has not enough memory for the driver and the calls', 13, 10, '$'
no_image        db 'PLAY: cannot read PLANAR16.DRV', 13, 10, '$'
no_calls        db 'PLAY: cannot read CALLS.BIN (at most 65,520 bytes)', 13, 10, '$'
bad_calls       db 'PLAY: CALLS.BIN holds an item this player does not know', 13, 10, '$'
aliased_windows db 'PLAY: this adapter shows the memory of A000h again at B000h in mode 5Fh', 13, 10, '$'
no_planes       db 'PLAY: cannot write PLANES.BIN or REPORT.BIN', 13, 10, '$'

start:
        cld
        mov sp, STACK_TOP
        mov ah, 4Ah                     ; keep only the program: DOS gave it all memory
        mov bx, PROGRAM_PARAGRAPHS
        int 21h                         ; ES = PSP already
        mov dx, no_memory
        jc fail
        call check_windows
        call allocate_blocks
        call load_image
        call load_calls
        call play_calls
        call write_planes
        call leave_graphics
        mov ax, 0003h                   ; back to text for whoever looks
        int 10h
        mov ax, 4C00h
        int 21h

; DX = the message ("$"-terminated): shown, written to ERROR.TXT, exit status 1.
fail:
        push cs
        pop ds
        mov si, dx
        mov ah, 09h
        int 21h
        mov di, si                      ; its length, up to the "$"
.length:
        cmp byte [di], '$'
        je .write
        inc di
        jmp .length
.write:
        mov ah, 3Ch
        xor cx, cx
        mov dx, error_name
        int 21h
        jc .exit
        mov bx, ax
        mov cx, di
        sub cx, si
        mov dx, si
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
.exit:
        mov ax, 4C01h
        int 21h

allocate_blocks:
        mov bx, DRIVER_PARAGRAPHS
        call allocate
        mov [report.driver_segment], ax
        mov bx, AREA_PARAGRAPHS
        call allocate
        mov [call_segment], ax
        mov bx, AREA_PARAGRAPHS
        call allocate
        mov [record_segment], ax
        ret

; BX paragraphs from DOS, zeroed: AX = the segment.
allocate:
        mov ah, 48h
        int 21h
        mov dx, no_memory
        jc fail
        push ax
        mov dx, ax
.zero:
        mov es, dx
        xor di, di
        mov cx, 8                       ; one paragraph
        push ax
        xor ax, ax
        rep stosw
        pop ax
        inc dx
        dec bx
        jnz .zero
        pop ax
        push cs
        pop es
        ret

; The image into the driver block, 32 KB at a time, and its description pointer's
; segment fixed up, as a loader does.
load_image:
        mov dx, image_name
        call open_for_reading
        mov dx, no_image
        jc fail
        mov bx, ax
        mov bp, [report.driver_segment]
.chunk:
        push ds
        mov ds, bp
        xor dx, dx
        mov cx, 8000h
        mov ah, 3Fh
        int 21h
        pop ds
        mov dx, no_image
        jc fail
        add bp, 800h
        cmp ax, 8000h
        je .chunk
        mov ah, 3Eh
        int 21h
        mov es, [report.driver_segment]
        mov ax, es
        add [es:5], ax
        push cs
        pop es
        ret

load_calls:
        mov dx, calls_name
        call open_for_reading
        mov dx, no_calls
        jc fail
        mov bx, ax
        push ds
        mov ds, [call_segment]
        xor dx, dx
        mov cx, CALL_FILE_LIMIT
        mov ah, 3Fh
        int 21h
        pop ds
        mov dx, no_calls
        jc fail
        cmp ax, CALL_FILE_LIMIT
        je fail
        mov ah, 3Eh
        int 21h
        ret

open_for_reading:
        mov ax, 3D00h
        int 21h
        ret

; Every call of the call file, in order. SI walks the file in its segment; the
; program's own variables are reached through CS.
play_calls:
        xor si, si
.next_call:
        mov ds, [cs:call_segment]
        lodsb
        cmp al, END_OF_CALLS
        je .done
        mov [cs:call_kind], al
        lodsb
        mov [cs:items_left], al
        mov word [cs:record_next], 0
        mov [cs:sp_before], sp
        cmp byte [cs:call_kind], HANDSHAKE
        je .handshake
.next_item:
        cmp byte [cs:items_left], 0
        je .make_call
        dec byte [cs:items_left]
        call push_item
        jmp .next_item
.make_call:
        push cs
        pop ds
        les bx, [interface_block + 2]   ; ES:BX = the OperationTable
        mov bl, [call_kind]
        xor bh, bh
        shl bx, 1
        add bx, [interface_block + 2]
        mov ax, [es:bx]
        mov [entry], ax
        mov [entry + 2], es
        push cs
        pop es
        call far [entry]
        call check_stack
        jmp .next_call
.handshake:
        lodsb                           ; the one item: a word, host_request
        lodsw
        push cs
        pop ds
        mov [interface_block + 6], ax
        push cs
        mov ax, interface_block
        push ax
        mov word [entry], 0
        mov ax, [report.driver_segment]
        mov [entry + 2], ax
        call far [entry]
        mov [cs:report.resident], ax
        call check_stack
        jmp .next_call
.done:
        push cs
        pop ds
        ret

call_kind  db 0
items_left db 0

; One item at DS:SI, pushed as the parameter words it stands for (a far address
; segment first). Returns through a jump so the pushes stay on the stack.
push_item:
        pop word [cs:item_return]
        lodsb
        cmp al, 0
        je .word
        cmp al, 1
        je .record
        cmp al, 2
        je .literal
        cmp al, 3
        je .scratch
        cmp al, 4
        je .output
        mov dx, bad_calls
        jmp fail
.word:
        lodsw
        push ax
        jmp [cs:item_return]
.literal:
        lodsw
        push ax
        lodsw
        push ax
        jmp [cs:item_return]
.record:                                ; kind 1, a record's bytes; kind 4, an output
.output:                                ; record, filled with FFh for the driver to write
        mov bl, al
        lodsw
        mov cx, ax
        mov es, [cs:record_segment]
        mov di, [cs:record_next]
        push es
        push di
        cmp bl, 4
        je .fill
        rep movsb
        jmp .placed
.fill:
        mov al, 0FFh
        rep stosb
.placed:
        mov [cs:record_next], di
        push cs
        pop es
        jmp [cs:item_return]
.scratch:
        ; get_scratch_buffer between the pushes: it takes no parameters.
        push ds
        push si
        push cs
        pop ds
        mov bx, 2 * GET_SCRATCH_BUFFER
        call call_slot
        pop si
        pop ds
        push dx
        push ax
        jmp [cs:item_return]

item_return dw 0

; After a call: SP back where it was before its parameters, or a fault noted.
check_stack:
        pop word [cs:check_return]
        inc word [cs:report.calls]
        cmp sp, [cs:sp_before]
        je .fine
        inc word [cs:report.stack_faults]
        cmp word [cs:report.first_fault], NO_FAULT
        jne .restore
        mov al, [cs:call_kind]
        xor ah, ah
        mov [cs:report.first_fault], ax
.restore:
        mov sp, [cs:sp_before]
.fine:
        jmp [cs:check_return]

check_return dw 0

; leave_graphics once the planes are written, as a host ends its drawing (a capturing
; image then writes out what it holds); not after a handshake that failed.
leave_graphics:
        cmp word [interface_block], 13
        jne .done
        mov bx, 2 * LEAVE_GRAPHICS
        call call_slot
.done:
        ret

; The operation of a slot that takes no parameters, BX = the slot's offset in the
; OperationTable; DS = CS. Returns what it returns in DX:AX.
call_slot:
        les si, [interface_block + 2]
        mov ax, [es:si + bx]
        mov [entry], ax
        mov [entry + 2], es
        push cs
        pop es
        call far [entry]
        ret

; PLANES.BIN: each plane through read map select, 64 KB from A000h then from B000h,
; 32 KB per DOS write; then REPORT.BIN.
write_planes:
        push cs
        pop ds
        mov ah, 3Ch
        xor cx, cx
        mov dx, planes_name
        int 21h
        mov dx, no_planes
        jc fail
        mov bx, ax
        mov dx, 3CEh
        mov ax, 0005h                   ; read mode 0
        out dx, ax
        mov ax, 0106h                   ; 128 KB at A000h, graphics
        out dx, ax
        xor cl, cl                      ; plane
.plane:
        mov dx, 3CEh
        mov al, 4                       ; read map select
        mov ah, cl
        out dx, ax
        push cx
        mov bp, 0A000h
        call write_window
        mov bp, 0B000h
        call write_window
        pop cx
        inc cl
        cmp cl, 4
        jb .plane
        mov ah, 3Eh
        int 21h
        mov ah, 3Ch
        xor cx, cx
        mov dx, report_name
        int 21h
        mov dx, no_planes
        jc fail
        mov bx, ax
        mov ah, 40h
        mov cx, report_end - report
        mov dx, report
        int 21h
        mov ah, 3Eh
        int 21h
        ret

; The 64 KB window at segment BP to file BX.
write_window:
        xor dx, dx
.half:
        push ds
        mov ds, bp
        mov cx, 8000h
        mov ah, 40h
        int 21h
        pop ds
        jc .failed
        cmp ax, 8000h
        jne .failed
        add dx, 8000h
        jnz .half
        ret
.failed:
        mov dx, no_planes
        jmp fail

; Mode 5Fh once, to see that B000h is not A000h again (on some adapters the 128 KB map
; folds onto 64 KB): plane 0's first byte through each window.
check_windows:
        mov ax, 005Fh
        int 10h
        mov dx, 3C4h
        mov ax, 0102h                   ; plane 0
        out dx, ax
        mov ax, 0A000h
        mov es, ax
        mov byte [es:0], 11h
        mov ax, 0B000h
        mov es, ax
        mov byte [es:0], 22h
        mov ax, 0A000h
        mov es, ax
        mov al, [es:0]
        push cs
        pop es
        push ax
        mov ax, 0003h
        int 10h
        pop ax
        cmp al, 11h
        mov dx, aliased_windows
        jne fail
        ret
