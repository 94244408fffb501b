; The image's first bytes and its ways in: the header (generated from the native
; image: jump, description pointer, notice line, return stubs, OperationTable,
; description), driver_entry, one entry per slot, and the entry they share. The
; shared entry keeps every register of the host, switches to the driver's own data
; segment and stack (DS = ES = SS, all 32 bits of ESP loaded), runs the operation in
; C++ and goes back to the slot's entry, whose far return removes its parameters.
;
; Memory: the code segment starts the block the host loaded the image into; the data
; segment follows the code (DS = CS + __code_paragraphs) and holds the initialised
; data (loaded with the file), then .bss and the stack, which the file does
; not hold. Before anything is written past the file, driver_entry makes sure the
; block holds all of it (__resident_paragraphs).

        bits 16
        cpu 386

        extern __code_paragraphs, __resident_paragraphs
        extern __bss_start, __bss_size, __stack_bottom, __stack_size, __stack_top
        extern rm_dispatch
        global rm_host, rm_image_facts, driver_entry_stub

STACK_PAINT equ 0A5h    ; what the stack holds until the driver first reaches it
DOS         equ 21h
DOS_DISPLAY equ 09h
DOS_RESIZE  equ 4Ah

        section .header progbits alloc exec nowrite align=1
%include "layout.inc"

; driver_entry (far, 4 parameter bytes): first makes sure that the block holds the
; resident size, growing it when it is smaller (DOS 4Ah), and fails the handshake when
; DOS refuses: AX = 0, the InterfaceBlock untouched, and unless the host asked for
; quiet (A55Ah) a line saying why. On the first handshake it clears .bss and paints the
; stack, then runs driver_entry itself as gate ENTRY_GATE.
driver_entry_stub:
        pushf
        push ds
        push es
        push ax
        push bx
        push cx
        push dx
        push di
        push bp
        mov bp, sp              ; [bp + 18] return IP, [bp + 22] block offset, [bp + 24] its segment
        cld
        mov bx, __resident_paragraphs
        mov ax, cs
        dec ax
        mov es, ax              ; the block's arena header, if the host gave a DOS block
        mov al, [es:0]
        cmp al, 'M'
        je .arena
        cmp al, 'Z'
        jne .grow
.arena: cmp [es:3], bx
        jae .fits
.grow:  push cs
        pop es
        mov ah, DOS_RESIZE
        int DOS
        jnc .fits
        lds bx, [bp + 22]
        cmp word [bx + INTERFACE_HOST_REQUEST], REQUEST_COLOUR_COUNT
        je .refused
        push cs
        pop ds
        mov dx, refused_notice
        mov ah, DOS_DISPLAY
        int DOS
.refused:
        pop bp
        pop di
        pop dx
        pop cx
        pop bx
        pop ax
        xor ax, ax
        pop es
        pop ds
        popf
        retf 4
.fits:  mov ax, cs
        add ax, __code_paragraphs
        mov es, ax
        cmp byte [es:rm_loaded], 0
        jne .run
        xor al, al
        mov di, __bss_start
        mov cx, __bss_size
        rep stosb
        mov al, STACK_PAINT
        mov di, __stack_bottom
        mov cx, __stack_size
        rep stosb
        mov byte [es:rm_loaded], 1
.run:   pop bp
        pop di
        pop dx
        pop cx
        pop bx
        pop ax
        pop es
        pop ds
        popf
        push word ENTRY_GATE
        call common_entry
        retf 4

refused_notice:
        db "planar16: not enough memory for the driver", 13, 10, "$"

; The host's stack: [SP] the slot entry's return, [SP + 2] the gate, then the host's
; far return address and the parameters.
common_entry:
        pushfd
        push ds
        push eax
        mov ax, cs
        add ax, __code_paragraphs
        mov ds, ax
        pop dword [rm_host + H_EAX]
        pop word [rm_host + H_DS]
        pop dword [rm_host + H_EFLAGS]
        mov [rm_host + H_EBX], ebx
        mov [rm_host + H_ECX], ecx
        mov [rm_host + H_EDX], edx
        mov [rm_host + H_ESI], esi
        mov [rm_host + H_EDI], edi
        mov [rm_host + H_EBP], ebp
        mov [rm_host + H_ESP], esp
        mov [rm_host + H_ES], es
        mov [rm_host + H_FS], fs
        mov [rm_host + H_GS], gs
        mov [rm_host + H_SS], ss
        mov [rm_host + H_CS], cs
        mov bx, sp
        mov bx, [ss:bx + 2]
        mov [rm_host + H_GATE], bx
        cmp byte [rm_loaded], 0
        je .back                ; nothing runs before the first handshake
        mov ss, ax
        mov esp, __stack_top
        mov es, ax
        cld
        call dword rm_dispatch
.back:  mov ss, [rm_host + H_SS]
        mov esp, [rm_host + H_ESP]
        push dword [rm_host + H_EFLAGS]
        push word [rm_host + H_DS]
        mov eax, [rm_host + H_EAX]
        mov ebx, [rm_host + H_EBX]
        mov ecx, [rm_host + H_ECX]
        mov edx, [rm_host + H_EDX]
        mov esi, [rm_host + H_ESI]
        mov edi, [rm_host + H_EDI]
        mov ebp, [rm_host + H_EBP]
        mov es, [rm_host + H_ES]
        mov fs, [rm_host + H_FS]
        mov gs, [rm_host + H_GS]
        pop ds
        popfd
        ret 2

; The data segment's first bytes: where the stack lies, for tools that check it (the
; static data ends at its bottom); then the bytes of the data segment the file holds,
; so that a loader can tell a whole file from a cut one (its length is the code
; segment's bytes plus these).
        section .stats progbits alloc write noexec align=2
        dw __stack_bottom, __stack_top, __bss_start

; The host's registers while an operation runs, at the H_ offsets that layout.inc
; writes from the C++ HostRegisters.
        section .data progbits alloc write noexec align=4
rm_host:
        times H_BYTES db 0
rm_loaded:
        db 0
