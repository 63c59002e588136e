; What the card's screen holds while a program prints text and sets modes, written to
; HOLDS.BIN as six words:
;   0-3  for each plane, the bytes that differ from the pattern written before the text:
;        30 lines through DOS (int 21h AH = 09h and 02h) and the BIOS's own text calls
;        (int 10h AH = 0Eh teletype, 09h character, 06h scroll, 13h string), all while mode
;        42h is shown;
;   4    AL of int 10h AH = 0Fh after a mode set the emulator refuses (mode 7Fh), and then
;        in AH the bytes of plane 0's first 256 that differ from the pattern: the window
;        must still be the card's;
;   5    AX of the VESA mode set (AX = 4F02h, mode 101h) made with the card's screen shown
;        again (mode C2h), and in the next word the bytes of
;        plane 0's first 256 that differ from the pattern after zeros written to B800h in
;        that mode and mode C2h (the card's, planes kept) set again: the screen and the
;        window must have been given back, the planes kept.
bits 16
cpu 386
org 100h

start:
    mov ax, 8F00h           ; the card's I/O base; its plane-select port is base + 0Eh
    int 10h
    add ax, 0Eh
    mov [port], ax
    mov ax, 0042h
    int 10h

    xor bl, bl              ; each plane filled with its pattern
.fill:
    call select
    push 0B800h
    pop es
    xor di, di
.fill_byte:
    call pattern
    stosb
    cmp di, 8000h
    jb .fill_byte
    inc bl
    cmp bl, 4
    jb .fill

    mov cx, 30              ; 30 lines through DOS
.lines:
    mov ah, 09h
    mov dx, line
    int 21h
    mov ah, 02h
    mov dl, '!'
    int 21h
    loop .lines
    mov ax, 0E41h           ; the BIOS's own text calls
    xor bx, bx
    int 10h
    mov ax, 0942h
    mov bx, 001Fh
    mov cx, 80
    int 10h
    mov ax, 0605h
    mov bh, 1Fh
    xor cx, cx
    mov dx, 184Fh
    int 10h
    push ds
    pop es
    mov ax, 1301h
    mov bx, 001Fh
    mov cx, line_end - line - 1
    xor dx, dx
    mov bp, line
    int 10h

    xor bl, bl              ; each plane compared with its pattern
    mov si, report
.check:
    call select
    mov cx, 8000h
    call differing
    mov [si], dx
    add si, 2
    inc bl
    cmp bl, 4
    jb .check

    mov ax, 007Fh           ; a mode the emulator does not have
    int 10h
    mov ah, 0Fh
    int 10h
    mov [report + 8], al
    xor bl, bl
    call select
    mov cx, 256
    call differing
    mov [report + 9], dl

    mov ax, 00C2h           ; the card's screen shown again, planes kept
    int 10h
    mov ax, 4F02h           ; a VESA mode
    mov bx, 0101h
    int 10h
    mov [report + 10], ax
    push 0B800h
    pop es
    xor di, di
    xor ax, ax
    mov cx, 128
    rep stosw
    mov ax, 00C2h           ; the card's mode, planes kept
    int 10h
    xor bl, bl
    call select
    mov cx, 256
    call differing
    mov [report + 12], dx

    mov ax, 0003h
    int 10h
    mov ah, 3Ch             ; HOLDS.BIN
    xor cx, cx
    mov dx, report_name
    int 21h
    jc .fail
    mov bx, ax
    mov ah, 40h
    mov cx, 14
    mov dx, report
    int 21h
    jc .fail
    mov ah, 3Eh
    int 21h
    mov ax, 4C00h
    int 21h
.fail:
    mov ax, 4C01h
    int 21h

; Selects plane BL.
select:
    mov dx, [port]
    mov al, bl
    out dx, al
    ret

; AL: the pattern's byte at offset DI of plane BL.
pattern:
    mov ax, di
    imul ax, ax, 7
    add al, bl
    add al, bl
    add al, bl
    xor al, 5Ah
    ret

; DX: the bytes of the first CX of plane BL (selected) that differ from its pattern.
differing:
    push 0B800h
    pop es
    xor di, di
    xor dx, dx
.next:
    call pattern
    cmp al, [es:di]
    je .same
    inc dx
.same:
    inc di
    loop .next
    ret

report_name db 'HOLDS.BIN', 0
line        db 'A line of text that must not reach the planes', 13, 10, '$'
line_end:
align 2
port        dw 0
report      times 7 dw 0FFFFh
