; PLAY.COM: a DOS host program that loads the planar16 driver image and makes the calls
; of a call file through its OperationTable, then writes the adapter's four planes to a
; file, so that what the driver drew under a real DOS can be compared byte for byte with
; the native driver's planes.
;
;   nasm -f bin play.asm -o PLAY.COM
;   PLAY [/W]       reads PLANAR16.DRV and CALLS.BIN (made by planar16_call_file from a
;                   call script), writes PLANES.BIN (4 x 131072 bytes, plane 0 first,
;                   each as seen through A000h then B000h) and REPORT.BIN; on a
;                   failure it writes the reason to ERROR.TXT instead and ends with
;                   exit status 1. /W waits for a key before leaving graphics mode.
;   PLAY /?         prints its usage.
;
; The video BIOS must set 1024 x 768 in 16 colours as mode 5Fh (MODE5F.COM provides it
; where the BIOS has none), and the adapter must keep the windows at A000h and B000h
; apart in the 128 KB memory map: PLAY checks that before it loads the driver.
;
; Everything read is checked before it is used: the image's size against its block,
; its header and its length against what it says of itself; the call file against the
; length DOS read, every call kind, item kind and record length, and each call's
; records against the record area. So no file makes PLAY read past what DOS gave it,
; write past its own blocks or far-call anything but the image's own entries.

        bits 16
        cpu 8086
        org 100h

PROGRAM_PARAGRAPHS equ 200h     ; the program and its stack: 8 KB
STACK_TOP          equ 2000h
DRIVER_PARAGRAPHS  equ 2800h    ; 160 KB for the image and what it keeps resident
AREA_PARAGRAPHS    equ 1000h    ; 64 KB each for the call file and the record area
CALL_FILE_LIMIT    equ 0FFF0h   ; 65,520 bytes, as planar16_call_file writes at most
SLOTS              equ 52
ENTER_GRAPHICS     equ 0
LEAVE_GRAPHICS     equ 1
GET_SCRATCH_BUFFER equ 4
HANDSHAKE          equ 0FEh
END_OF_CALLS       equ 0FFh
NO_FAULT           equ 0FFFFh
NO_STATUS          equ 0FFFFh
WRONG_MODE         equ 80h      ; enter_graphics's status when mode 5Fh is another mode

; The image's header: a near jump, the description pointer, the notice line (which
; starts with the signature), the OperationTable and, for tools, the code segment's
; paragraphs and the resident size. The data segment (DS = CS + those paragraphs)
; starts with three words, the last the data bytes the file holds.
IMAGE_JUMP         equ 0E9h
SIGNATURE_OFFSET   equ 7
TABLE_OFFSET       equ 73h
FACTS_OFFSET       equ 110h
HEADER_BYTES       equ 114h
DATA_FILE_BYTES    equ 04h
DATA_HEADER_BYTES  equ 06h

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
call_end        dw 0            ; the bytes of CALLS.BIN DOS read
status_at       dw NO_STATUS    ; the call's byte output in the record area
image_size      dw 0, 0
code_bytes      dw 0, 0
call_kind       db 0
items_left      db 0
handshake_made  db 0
graphics_on     db 0            ; enter_graphics made and not left since
wait_for_key    db 0            ; /W

image_name      db 'PLANAR16.DRV', 0
calls_name      db 'CALLS.BIN', 0
planes_name     db 'PLANES.BIN', 0
report_name     db 'REPORT.BIN', 0
error_name      db 'ERROR.TXT', 0
signature       db 'planar16 '
SIGNATURE_BYTES equ $ - signature

usage           db 'PLAY [/W]: draws with the planar16 driver as a drawing program does.', 13, 10
                db 'Reads PLANAR16.DRV (the driver image) and CALLS.BIN (made by planar16_call_file', 13, 10
                db 'from a call script) from the current folder, makes every call, then writes the', 13, 10
                db "adapter's four planes to PLANES.BIN and what the calls gave back to REPORT.BIN.", 13, 10
                db 'On a failure it writes the reason to ERROR.TXT and ends with exit status 1.', 13, 10
                db 'Mode 5Fh must be 1024 x 768 in 16 colours: load MODE5F first where the BIOS', 13, 10
                db 'has none.', 13, 10
                db '  /W  waits for a key before leaving graphics mode, to look at the picture', 13, 10
                db '  /?  shows this', 13, 10, '$'
bad_option      db 'PLAY: unknown option (PLAY /? lists them)', 13, 10, '$'
no_memory       db 'PLAY: DOS has not enough memory for the driver and the calls', 13, 10, '$'
no_image        db 'PLAY: cannot read PLANAR16.DRV', 13, 10, '$'
large_image     db 'PLAY: PLANAR16.DRV is larger than the 160 KB block PLAY gives the driver', 13, 10, '$'
bad_image       db 'PLAY: PLANAR16.DRV is not a whole planar16 driver image (empty, cut short or', 13, 10
                db 'another file)', 13, 10, '$'
no_calls        db 'PLAY: cannot read CALLS.BIN', 13, 10, '$'
large_calls     db 'PLAY: CALLS.BIN is larger than 65,520 bytes', 13, 10, '$'
cut_calls       db 'PLAY: CALLS.BIN ends inside a call or without its end marker (FFh)', 13, 10, '$'
bad_kind        db 'PLAY: CALLS.BIN has a call kind above 51 that is neither the handshake (FEh)', 13, 10
                db 'nor the end (FFh)', 13, 10, '$'
early_call      db 'PLAY: CALLS.BIN has a call before its handshake record', 13, 10, '$'
bad_handshake   db "PLAY: CALLS.BIN's handshake record is not one word item", 13, 10, '$'
bad_item        db 'PLAY: CALLS.BIN holds an item this player does not know', 13, 10, '$'
long_record     db 'PLAY: CALLS.BIN has a record longer than the rest of the file', 13, 10, '$'
full_area       db "PLAY: one call's records in CALLS.BIN do not fit the 64 KB record area", 13, 10, '$'
refused         db 'PLAY: the driver refused the handshake (not enough memory for it)', 13, 10, '$'
aliased_windows db 'PLAY: this adapter shows the memory of A000h again at B000h in mode 5Fh', 13, 10, '$'
no_planes       db 'PLAY: cannot write PLANES.BIN or REPORT.BIN', 13, 10, '$'
wrong_mode      db 'PLAY: mode 5Fh is not the 1024 x 768 16-colour planar mode (enter_graphics', 13, 10
                db 'status 80h). Found: sequencer memory mode $'
wrong_graphics  db 'h, graphics mode $'
wrong_misc      db 'h,', 13, 10, 'miscellaneous $'
wrong_offset    db 'h, CRTC offset $'
wrong_end       db 'h, vertical display end $'
wrong_wanted    db 'h;', 13, 10, 'the mode has 0 in bit 3, 00h in bits 4-6, 01h in bits 0-3, 40h and 2FFh.', 13, 10, '$'

start:
        cld
        mov sp, STACK_TOP
        mov ah, 4Ah                     ; keep only the program: DOS gave it all memory
        mov bx, PROGRAM_PARAGRAPHS
        int 21h                         ; ES = PSP already
        mov dx, no_memory
        jc fail
        call read_options
        call check_windows
        call allocate_blocks
        call load_image
        call load_calls
        call play_calls
        call write_planes
        call leave_picture
        mov ax, 4C00h
        int 21h

; DX = the message ("$"-terminated): shown in text mode, written to ERROR.TXT, exit
; status 1.
fail:
        push cs
        pop ds
        push dx
        cmp byte [handshake_made], 0
        je .shown
        mov ax, 0003h                   ; the driver may have left graphics on
        int 10h
.shown:
        pop si
        mov dx, si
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

; The command line in the PSP: nothing, /W, or /? (usage, exit status 0).
read_options:
        mov si, 81h
        mov cl, [80h]
        xor ch, ch
.next:
        jcxz .done
        lodsb
        dec cx
        cmp al, ' '
        je .next
        cmp al, 9
        je .next
        cmp al, '/'
        jne .bad
        jcxz .bad
        lodsb
        dec cx
        cmp al, '?'
        je .usage
        and al, 0DFh                    ; upper case
        cmp al, 'W'
        jne .bad
        mov byte [wait_for_key], 1
        jmp .next
.done:
        ret
.usage:
        mov dx, usage
        mov ah, 09h
        int 21h
        mov ax, 4C00h
        int 21h
.bad:
        mov dx, bad_option
        jmp fail

; With /W, a key (from standard input, so that it may be redirected) while the
; picture is on.
wait_if_asked:
        cmp byte [cs:wait_for_key], 0
        je .done
        cmp byte [cs:graphics_on], 0
        je .done
        mov ah, 08h
        int 21h
.done:
        ret

; After the planes: the key /W waits for, leave_graphics, then text mode for whoever
; looks.
leave_picture:
        call wait_if_asked
        call leave_graphics
        mov ax, 0003h
        int 10h
        ret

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

; The image into the driver block, at most 32 KB a read and never more than its size,
; which must fit the block; then its header checked and its description pointer's
; segment fixed up, as a loader does.
load_image:
        mov dx, image_name
        call open_for_reading
        mov dx, no_image
        jc fail
        mov bx, ax
        mov ax, 4202h                   ; its size: DX:AX
        xor cx, cx
        xor dx, dx
        int 21h
        jc .unreadable
        cmp dx, DRIVER_PARAGRAPHS >> 12
        ja .large
        jb .fits
        cmp ax, (DRIVER_PARAGRAPHS << 4) & 0FFFFh
        ja .large
.fits:
        mov [image_size], ax
        mov [image_size + 2], dx
        mov ax, 4200h                   ; back to the start
        xor cx, cx
        xor dx, dx
        int 21h
        jc .unreadable
        mov bp, [report.driver_segment]
        mov si, [image_size]            ; DI:SI = bytes still to read
        mov di, [image_size + 2]
.chunk:
        mov cx, 8000h
        or di, di
        jnz .read
        cmp si, cx
        jae .read
        mov cx, si
        jcxz .read_all
.read:
        push ds
        mov ds, bp
        xor dx, dx
        mov ah, 3Fh
        int 21h
        pop ds
        mov dx, no_image
        jc fail
        cmp ax, cx
        jne fail                        ; the file shrank under us
        add bp, 800h
        sub si, cx
        sbb di, 0
        jmp .chunk
.read_all:
        mov ah, 3Eh
        int 21h
        call check_image
        mov es, [report.driver_segment]
        mov ax, es
        add [es:5], ax
        push cs
        pop es
        ret
.large:
        mov dx, large_image
        jmp fail
.unreadable:
        mov dx, no_image
        jmp fail

; The image in its block: its jump and signature, a code segment within 64 KB and the
; file, the file's length what its data segment says, a resident size the block holds,
; and the jump and every OperationTable entry inside the code.
check_image:
        cmp word [image_size + 2], 0
        jne .sized
        cmp word [image_size], HEADER_BYTES
        jb .bad
.sized:
        mov es, [report.driver_segment]
        cmp byte [es:0], IMAGE_JUMP
        jne .bad
        mov si, signature
        mov di, SIGNATURE_OFFSET
        mov cx, SIGNATURE_BYTES
        repe cmpsb
        jne .bad
        mov ax, [es:FACTS_OFFSET]       ; the code segment's paragraphs
        cmp ax, (HEADER_BYTES + 15) / 16
        jb .bad
        cmp ax, 1000h
        ja .bad
        mov cx, 16
        mul cx
        mov [code_bytes], ax
        mov [code_bytes + 2], dx
        add ax, DATA_HEADER_BYTES       ; the file holds the data segment's words
        adc dx, 0
        cmp dx, [image_size + 2]
        ja .bad
        jb .data_words
        cmp ax, [image_size]
        ja .bad
.data_words:
        mov ax, es
        add ax, [es:FACTS_OFFSET]
        push es
        mov es, ax
        mov ax, [es:DATA_FILE_BYTES]
        pop es
        xor dx, dx
        add ax, [code_bytes]
        adc dx, [code_bytes + 2]
        cmp ax, [image_size]
        jne .bad
        cmp dx, [image_size + 2]
        jne .bad
        mov ax, [es:FACTS_OFFSET + 2]   ; the resident size: the file and at most the block
        cmp ax, DRIVER_PARAGRAPHS
        ja .bad
        mov cx, [image_size]
        mov bx, [image_size + 2]
        add cx, 15
        adc bx, 0
        mov dl, 4
.paragraphs:
        shr bx, 1
        rcr cx, 1
        dec dl
        jnz .paragraphs
        cmp ax, cx
        jb .bad
        mov ax, [es:1]                  ; the jump's target
        add ax, 3
        call check_in_code
        mov si, TABLE_OFFSET
        mov cx, SLOTS
.table:
        mov ax, [es:si]
        call check_in_code
        add si, 2
        loop .table
        push cs
        pop es
        ret
.bad:
        mov dx, bad_image
        jmp fail

; AX: an offset that must lie inside the code segment, past the header.
check_in_code:
        mov dx, bad_image
        cmp ax, FACTS_OFFSET
        jb fail
        cmp word [code_bytes + 2], 0
        jne .inside                     ; a 64 KB code segment holds every offset
        cmp ax, [code_bytes]
        jae fail
.inside:
        ret

; The call file into its block; DOS says how much it read.
load_calls:
        mov dx, calls_name
        call open_for_reading
        mov dx, no_calls
        jc fail
        mov bx, ax
        push ds
        mov ds, [call_segment]
        xor dx, dx
        mov cx, CALL_FILE_LIMIT + 1
        mov ah, 3Fh
        int 21h
        pop ds
        mov dx, no_calls
        jc fail
        mov dx, large_calls
        cmp ax, CALL_FILE_LIMIT
        ja fail
        mov [call_end], ax
        mov ah, 3Eh
        int 21h
        ret

open_for_reading:
        mov ax, 3D00h
        int 21h
        ret

; The next byte or word of the call file at DS:SI, or a failure where the file ends.
next_byte:
        cmp si, [cs:call_end]
        jae call_file_cut
        lodsb
        ret

next_word:
        mov ax, [cs:call_end]
        sub ax, si
        cmp ax, 2
        jb call_file_cut
        lodsw
        ret

call_file_cut:
        mov dx, cut_calls
        jmp fail

; Every call of the call file, in order. SI walks the file in its segment; the
; program's own variables are reached through CS.
play_calls:
        xor si, si
.next_call:
        mov ds, [cs:call_segment]
        call next_byte
        cmp al, END_OF_CALLS
        je .done
        mov [cs:call_kind], al
        cmp al, HANDSHAKE
        je .kind_known
        mov dx, bad_kind
        cmp al, SLOTS
        jae fail
        mov dx, early_call
        cmp byte [cs:handshake_made], 0
        je fail
.kind_known:
        call next_byte
        mov [cs:items_left], al
        mov word [cs:record_next], 0
        mov word [cs:status_at], NO_STATUS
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
        cmp byte [call_kind], LEAVE_GRAPHICS
        jne .table_entry
        call wait_if_asked
        mov byte [graphics_on], 0
.table_entry:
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
        cmp byte [cs:call_kind], ENTER_GRAPHICS
        jne .next_call
        call check_mode
        jmp .next_call
.handshake:
        mov dx, bad_handshake
        cmp byte [cs:items_left], 1
        jne fail
        call next_byte
        cmp al, 0
        jne fail
        call next_word                  ; host_request
        push cs
        pop ds
        mov [interface_block + 6], ax
        push cs
        mov ax, interface_block
        push ax
        mov word [entry], 0
        mov ax, [report.driver_segment]
        mov [entry + 2], ax
        mov byte [handshake_made], 1
        call far [entry]
        mov [cs:report.resident], ax
        call check_stack
        mov dx, refused
        cmp word [cs:report.resident], 0
        je fail
        jmp .next_call
.done:
        push cs
        pop ds
        ret

; After enter_graphics: its status byte, when the call had one; a mode that is not the
; driver's ends the run with what the adapter's registers say.
check_mode:
        push cs
        pop ds
        mov bx, [status_at]
        cmp bx, NO_STATUS
        je .on
        mov es, [record_segment]
        mov al, [es:bx]
        push cs
        pop es
        cmp al, WRONG_MODE
        je report_wrong_mode
.on:
        mov byte [graphics_on], 1
        ret

; The registers that tell the mode, as the driver reads them, into the message.
report_wrong_mode:
        mov di, message
        mov si, wrong_mode
        call put_text
        mov dx, 3C4h
        mov al, 4                       ; sequencer memory mode
        call read_register
        call put_hex
        mov si, wrong_graphics
        call put_text
        mov dx, 3CEh
        mov al, 5                       ; graphics mode
        call read_register
        call put_hex
        mov si, wrong_misc
        call put_text
        mov dx, 3CEh
        mov al, 6                       ; miscellaneous
        call read_register
        call put_hex
        mov si, wrong_offset
        call put_text
        mov dx, 3D4h
        mov al, 13h                     ; offset
        call read_register
        call put_hex
        mov si, wrong_end
        call put_text
        mov dx, 3D4h
        mov al, 7                       ; overflow: bits 8 and 9 of the display end
        call read_register
        mov bl, al
        xor al, al
        test bl, 02h
        jz .bit9
        or al, 1
.bit9:
        test bl, 40h
        jz .high
        or al, 2
.high:
        call put_digit
        mov dx, 3D4h
        mov al, 12h                     ; vertical display end
        call read_register
        call put_hex
        mov si, wrong_wanted
        call put_text
        mov byte [di], '$'
        mov dx, message
        jmp fail

; AL = the register at index AL behind the index port DX (its data port follows).
read_register:
        out dx, al
        inc dx
        in al, dx
        ret

; Copies the "$"-terminated text at SI to DI, without the "$".
put_text:
        lodsb
        cmp al, '$'
        je .done
        stosb
        jmp put_text
.done:
        ret

; AL as two hexadecimal digits at DI.
put_hex:
        push ax
        mov cl, 4
        shr al, cl
        call put_digit
        pop ax
        and al, 0Fh
put_digit:
        add al, '0'
        cmp al, '9'
        jbe .store
        add al, 'A' - '9' - 1
.store:
        stosb
        ret

; One item at DS:SI, pushed as the parameter words it stands for (a far address
; segment first). Returns through a jump so the pushes stay on the stack.
push_item:
        pop word [cs:item_return]
        call next_byte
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
        mov dx, bad_item
        jmp fail
.word:
        call next_word
        push ax
        jmp [cs:item_return]
.literal:
        call next_word
        push ax
        call next_word
        push ax
        jmp [cs:item_return]
.record:                                ; kind 1, a record's bytes; kind 4, an output
.output:                                ; record, filled with FFh for the driver to write
        mov bl, al
        call next_word
        mov cx, ax
        cmp bl, 4
        je .room
        mov ax, [cs:call_end]           ; the record's bytes lie in the file
        sub ax, si
        cmp ax, cx
        mov dx, long_record
        jb fail
.room:
        mov di, [cs:record_next]        ; and in the record area
        mov ax, di
        add ax, cx
        mov dx, full_area
        jc fail
        mov es, [cs:record_segment]
        push es
        push di
        cmp bl, 4
        je .fill
        rep movsb
        jmp .placed
.fill:
        cmp cx, 1
        jne .filled
        mov [cs:status_at], di
.filled:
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
        mov dx, 3CEh
        mov ax, 0106h                   ; 128 KB at A000h, graphics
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

        section .bss
message:        resb 400        ; the wrong mode's message is put together here
