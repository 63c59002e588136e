; A small hand-made driver image for the x86 engine's tests. It keeps the image's contract
; (the header, the EntryTable, the layout record at the start of a paragraph-aligned data
; segment, RETF n with the slot's own byte count) but each slot does only what a test needs:
; a few touch the DriverState, the video BIOS, DOS or the card, and a few misbehave on
; purpose, so that the engine's fault checks can be seen to work.
;
;   0 OpenDisplay   sets mode 42h, asks the card's I/O base, stores the plane-select port
;   4 GetScratchBuffer  returns 1234h:5678h
;   7 GetColour     returns the colour in AL with a stray AH
;   8 SetColour     stores the colour
;  10 SetZoom       IN from a port          11 SetWindow    divides by zero
;  12 SetOrigin     returns with SI changed 15 SaveSettings HLT inside the image
;   1 CloseDisplay  accesses that end exactly at a segment's last byte (no fault)
;   2 PrepareBuffers  pushes 512 bytes on the driver's own stack, more than it has
;   3 ReleaseBuffers  a 32-bit REP STOSW that runs past offset FFFFh
;   5 ShowSignOn    pushes 12 bytes on the driver's own stack at the top of its data
;   9 GetZoom       reads a byte at a 32-bit offset of 10000h
;  14 SetCursorStyle  returns with the register its style names changed (see slot_14)
;  16 RestoreSettings  reads a word at offset FFFFh
;  18 Reserved18    reads a word at DS:b through a 16-bit address and a doubleword at DS:2c
;                   through a 32-bit one, so that one call can pass the end after others did not
;  28 Line          RETF 0 (leaves its 8 bytes on the stack)
;  29 LineRel       loops for ever          30 MoveTo       OUT to port 80h
;  31 MoveRel       int 33h          25 DrawGrid     INT 3 (the one-byte breakpoint)
;  13 PlaceCursor   returns without the CLD that every other slot begins with (the host
;                  calls with the direction flag set, as S4RUN does)
;  44 FillRect      writes 10h + p to byte 0 of each plane p
;  every other slot returns at once.
bits 16
cpu 386
org 0

%include "fixture_defs.inc"

DATA_PARA equ (data_start - header) / 16

header:
    jmp near load_entry
    dw card_name - data_start, DATA_PARA   ; the loader adds its segment
notice:
    db "fixture driver for the engine tests", 13, 10, "$"

entry_table:
%assign n 0
%rep 52
    dw slot_ %+ n
%assign n n + 1
%endrep

load_entry:
    push bp
    mov bp, sp
    push ds
    push es
    push di
    mov ax, cs                            ; the state is uninitialised: clear it
    add ax, DATA_PARA
    mov es, ax
    mov di, state
    mov cx, STATE_BYTES
    xor al, al
    cld
    rep stosb
    les di, [bp + 6]
    mov ax, [es:di + 6]
    cmp ax, 0A55Ah
    je .colours
    cmp ax, 0A55Bh
    jne .noColours
.colours:
    mov word [es:di + 8], 16
.noColours:
    mov word [es:di], 13
    mov word [es:di + 2], entry_table
    mov [es:di + 4], cs
    cmp ax, 0A55Ah
    je .done
    push cs
    pop es
    mov bx, RESIDENT
    mov ah, 4Ah
    int 21h
    push cs
    pop ds
    mov dx, notice
    mov ah, 09h
    int 21h
.done:
    mov ax, RESIDENT
    pop di
    pop es
    pop ds
    pop bp
    retf 4

%macro driver_data 0
    mov ax, cs
    add ax, DATA_PARA
    mov ds, ax
%endmacro

slot_0:
    cld                                   ; the host calls with DF set
    push bp
    mov bp, sp
    push ds
    push es
    mov ax, 0042h
    int 10h
    mov ax, 8F00h
    int 10h
    add ax, 0Eh
    mov bx, ax
    driver_data
    mov [state + STATE_PORT], bx
    mov byte [state + STATE_GRAPHICS], 0FFh
    les bx, [bp + 6]                      ; statusOut, pushed last
    mov byte [es:bx], 0
    xor ax, ax
    pop es
    pop ds
    pop bp
    retf SLOT_BYTES_0

slot_4:
    cld
    mov dx, 1234h
    mov ax, 5678h
    retf SLOT_BYTES_4

slot_7:
    cld
    push ds
    driver_data
    mov al, [state + STATE_COLOUR]
    mov ah, 0ABh
    pop ds
    retf SLOT_BYTES_7

slot_8:
    cld
    push bp
    mov bp, sp
    push ds
    driver_data
    mov al, [bp + 6]
    mov [state + STATE_COLOUR], al
    pop ds
    pop bp
    retf SLOT_BYTES_8

slot_10:
    cld
    mov dx, 3DAh
    in al, dx
    retf SLOT_BYTES_10

slot_11:
    cld
    xor ax, ax
    xor dx, dx
    xor cx, cx
    div cx
    retf SLOT_BYTES_11

slot_12:
    cld
    mov si, 1
    retf SLOT_BYTES_12

slot_15:
    cld
    hlt
    retf SLOT_BYTES_15

slot_28:
    cld
    retf

slot_29:
    cld
    jmp slot_29

slot_30:
    cld
    out 80h, al
    retf SLOT_BYTES_30

slot_31:
    cld
    int 33h
    retf SLOT_BYTES_31

slot_25:
    cld
    int3
    retf SLOT_BYTES_25

slot_1:
    cld
    push es
    push ebx
    push edi
    mov ax, 7000h
    mov es, ax
    mov ebx, 0FFFFh
    mov al, [es:ebx]                      ; the last byte through a 32-bit offset
    mov bx, 0FFFEh
    mov ax, [es:bx]                       ; the last word
    mov edi, 0FFF0h
    mov ecx, 8
    cld
    a32 rep stosw                         ; the last 16 bytes
    pop edi
    pop ebx
    pop es
    retf SLOT_BYTES_1

; The driver's own stack: SS:SP at the top of the data segment, as the real image's entry
; does, then `n` words pushed and popped again.
%macro own_stack 1
    mov ax, cs
    add ax, DATA_PARA
    mov dx, ss
    mov bx, sp
    cli
    mov ss, ax
    mov sp, STACK_TOP
    sti
    mov cx, %1
%%push:
    push cx
    loop %%push
    mov sp, STACK_TOP
    cli
    mov ss, dx
    mov sp, bx
    sti
%endmacro

slot_2:
    cld
    own_stack 256
    retf SLOT_BYTES_2

slot_5:
    cld
    own_stack 6
    retf SLOT_BYTES_5

slot_3:
    cld
    push es
    push di
    mov ax, 7000h
    mov es, ax
    mov edi, 0FFF0h
    mov ecx, 9                            ; one word more than the segment holds
    cld
    a32 rep stosw
    pop di
    pop es
    retf SLOT_BYTES_3

slot_9:
    cld
    push ds
    push ebx
    driver_data
    mov ebx, 10000h
    mov al, [ebx]
    pop ebx
    pop ds
    retf SLOT_BYTES_9

; Reserved18(a, b, c): the same two instructions at every call, their offsets taken from
; the arguments, so that the check meets them again after they have run within the segment.
slot_18:
    cld
    push bp
    mov bp, sp
    push ds
    push ebx
    driver_data
    mov bx, [bp + 8]                      ; b
    mov ax, [bx]
    movzx ebx, word [bp + 6]              ; c
    mov eax, [ebx * 2]
    pop ebx
    pop ds
    pop bp
    retf SLOT_BYTES_18

slot_16:
    cld
    push ds
    driver_data
    mov bx, 0FFFFh
    mov ax, [bx]
    pop ds
    retf SLOT_BYTES_16

; Changes the register that the style argument names and returns: 0 ES, 1 FS, 2 GS, 3-6 the
; high half of EBX, ESI, EDI, EBP, 7 DF, 8 DI, 9 BP, 10 DS.
slot_14:
    cld
    push bp
    mov bp, sp
    mov bx, [bp + 8]                      ; style, pushed first
    pop bp
    mov ax, 1234h
    cmp bx, 0
    jne .fs
    mov es, ax
    retf SLOT_BYTES_14
.fs:
    cmp bx, 1
    jne .gs
    mov fs, ax
    retf SLOT_BYTES_14
.gs:
    cmp bx, 2
    jne .ebx
    mov gs, ax
    retf SLOT_BYTES_14
.ebx:
    cmp bx, 3
    jne .esi
    add ebx, 10000h
    retf SLOT_BYTES_14
.esi:
    cmp bx, 4
    jne .edi
    add esi, 10000h
    retf SLOT_BYTES_14
.edi:
    cmp bx, 5
    jne .ebp
    add edi, 10000h
    retf SLOT_BYTES_14
.ebp:
    cmp bx, 6
    jne .df
    add ebp, 10000h
    retf SLOT_BYTES_14
.df:
    cmp bx, 7
    jne .di
    std
    retf SLOT_BYTES_14
.di:
    cmp bx, 8
    jne .bp
    inc di
    retf SLOT_BYTES_14
.bp:
    cmp bx, 9
    jne .ds
    inc bp
    retf SLOT_BYTES_14
.ds:
    mov ds, ax
    retf SLOT_BYTES_14

; Forgets the CLD every other slot begins with: the host's direction flag comes back set.
slot_13:
    retf SLOT_BYTES_13

slot_44:
    cld
    push ds
    push es
    driver_data
    mov dx, [state + STATE_PORT]
    mov ax, 0B800h
    mov es, ax
    xor cx, cx
.plane:
    mov al, cl
    out dx, al
    add al, 10h
    mov [es:0], al
    inc cx
    cmp cx, 4
    jne .plane
    pop es
    pop ds
    retf SLOT_BYTES_44

; The slots without a part in the tests.
%assign n 0
%rep 52
%if n != 0 && n != 1 && n != 2 && n != 13 && n != 3 && n != 4 && n != 5 && n != 7 && n != 8 && n != 9 && n != 10 && n != 11 && n != 12 && n != 14 && n != 15 && n != 16 && n != 18 && n != 25 && n != 28 && n != 29 && n != 30 && n != 31 && n != 44
slot_ %+ n:
    cld
    retf SLOT_BYTES_ %+ n
%endif
%assign n n + 1
%endrep

    align 16, db 0
data_start:
layout:
    db "S4IM"
    dw 2                                  ; version
    dw DATA_PARA
    dw RESIDENT
    dw file_end - header, 0                        ; the file's size
    dw state
    dw STATE_BYTES
    dw 0                                  ; no stack of its own
card_name:
    db "SIGMA 400 Graphics Card 640x400  16 Color", 0
    align 2, db 0
file_end:
state equ file_end - data_start          ; uninitialised: the load entry clears it
; Room for 256 bytes of the driver's own stack above the state, at the top of the block.
RESIDENT equ (file_end - header + STATE_BYTES + 15) / 16 + 1 + 16
STACK_TOP equ RESIDENT * 16 - DATA_PARA * 16
