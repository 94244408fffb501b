; MODE5F.COM: video BIOS mode 5Fh (1024 x 768, 16 colours, planar, 128 bytes a row)
; for adapters whose BIOS has none, such as DOSBox's. It stays resident and hooks
; int 10h: function 00h with mode 5Fh sets the standard VGA 16-colour mode, then
; programs the CRT controller for 1024 x 768 and opens the 128 KB memory map at A000h;
; with the mode number's top bit clear (5Fh, not DFh) it clears all 128 KB of each
; plane, as a BIOS clears the whole video memory. Every other call goes to the BIOS.
;
;   nasm -f bin mode5f.asm -o MODE5F.COM
;
; Meant for emulators: the timings (168 x 806 characters and lines at the standard
; 25 MHz clock) make a picture DOSBox shows, not one a monitor locks to. The adapter
; needs 512 KB of video memory, 128 KB a plane.

        bits 16
        cpu 8086
        org 100h

        jmp install

old_int10       dw 0, 0

; int 10h: function 00h for mode 5Fh (or DFh, the same without clearing) here, every
; other call to the BIOS.
int10_handler:
        cmp ah, 00h
        jne .bios
        push ax
        and al, 7Fh
        cmp al, 5Fh
        pop ax
        je set_mode_5f
.bios:
        jmp far [cs:old_int10]

set_mode_5f:
        push ax
        push bx
        push cx
        push dx
        push si
        push di
        push es
        push ax
        and al, 80h                     ; the standard 16-colour mode, cleared or not
        or al, 12h
        pushf
        call far [cs:old_int10]
        call program_crtc
        pop ax
        test al, 80h
        jnz .cleared
        call clear_planes
.cleared:
        mov ax, 0040h                   ; the BIOS's current mode, for function 0Fh
        mov es, ax
        mov byte [es:0049h], 5Fh
        pop es
        pop di
        pop si
        pop dx
        pop cx
        pop bx
        pop ax
        iret

; 1024 x 768 on the standard CRT controller registers: 128 characters a row of 168,
; 768 rows of 806, 128 bytes a row.
program_crtc:
        mov dx, 3D4h
        mov ax, 0011h                   ; unprotect registers 0 to 7
        out dx, ax
        mov si, crtc_values
        xor bl, bl
.register:
        mov al, bl
        mov ah, [cs:si]
        out dx, ax
        inc si
        inc bl
        cmp bl, CRTC_COUNT
        jb .register
        ret

crtc_values:
        db 0A3h, 7Fh, 80h, 83h, 88h, 92h   ; 00-05: horizontal total, display end, blanking, retrace
        db 24h, 0FDh, 00h, 60h, 00h, 00h   ; 06-0B: vertical total, overflow, preset, max scan line, cursor
        db 00h, 00h, 00h, 00h              ; 0C-0F: start address, cursor location
        db 03h, 89h, 0FFh, 40h, 00h        ; 10-14: retrace start and end (protected again), display end, offset, underline
        db 00h, 25h, 0E3h                  ; 15-17: vertical blanking, mode control
CRTC_COUNT equ $ - crtc_values

; Zeroes all four planes through both windows: write mode 0, all planes, no set/reset.
clear_planes:
        mov dx, 3C4h
        mov ax, 0F02h
        out dx, ax
        mov dx, 3CEh
        mov ax, 0001h                   ; set/reset disabled
        out dx, ax
        mov ax, 0003h                   ; replace, no rotation
        out dx, ax
        mov ax, 0005h                   ; write mode 0
        out dx, ax
        mov ax, 0106h                   ; 128 KB at A000h
        out dx, ax
        mov ax, 0FF08h                  ; bit mask
        out dx, ax
        mov ax, 0A000h
        call clear_window
        mov ax, 0B000h
        call clear_window
        ret

clear_window:
        mov es, ax
        xor di, di
        mov cx, 8000h
        xor ax, ax
        rep stosw
        ret

resident_end:

installed db 'MODE5F: video mode 5Fh (1024 x 768, 16 colours) provided through the standard VGA registers', 13, 10, '$'

; Not kept: the installation.
install:
        mov ax, 3510h
        int 21h
        mov [old_int10], bx
        mov [old_int10 + 2], es
        mov ax, 2510h
        mov dx, int10_handler
        int 21h
        mov dx, installed
        mov ah, 09h
        int 21h
        mov es, [2Ch]                   ; the environment is not needed resident
        mov ah, 49h
        int 21h
        mov dx, (resident_end - $$ + 100h + 15) / 16
        mov ax, 3100h                   ; stay resident, exit status 0
        int 21h
