; What a machine's video BIOS and text screen do for a program that knows nothing of the
; SIGMA 400, written to ALONE.BIN: the registers int 10h leaves, and the text at B800h read
; back after each step. Run on two DOSBox builds, the files are equal when the two behave
; alike. The steps: get the mode; write a text line to the screen; the card's query
; (AX = 8F00h) and its mode 42h; a byte to the card's plane-select port (024Eh, the port of a
; card at the default I/O base); more text at the window's far end; mode 3 again.
bits 16
cpu 386
org 100h

start:
    mov di, report
    mov ah, 0Fh             ; the mode and the page
    int 10h
    call save_regs

    push 0B800h             ; a line of text with its colours
    pop es
    xor di, di
    mov cx, 80
    mov ax, 1F41h
.text:
    stosw
    inc al
    cmp al, 'Z' + 1
    jb .next
    mov al, 'A'
.next:
    loop .text
    push ds
    pop es
    mov di, [next]
    call save_screen

    mov ax, 8F00h           ; the card's query, other registers marked
    mov bx, 1111h
    mov cx, 2222h
    mov dx, 3333h
    int 10h
    call save_regs
    mov ax, 8F01h           ; a subfunction the card does not answer
    mov bx, 1111h
    mov cx, 2222h
    mov dx, 3333h
    int 10h
    call save_regs

    mov ax, 0042h           ; the card's mode
    call set_mode

    mov dx, 024Eh           ; the plane-select port of a card at 0240h
    mov al, 1
    out dx, al
    call save_screen

    push 0B800h             ; the window's far end
    pop es
    mov di, 7F00h
    mov cx, 128
    mov ax, 4E30h
    rep stosw
    push ds
    pop es
    push ds
    push 0B800h
    pop ds
    mov si, 7F00h
    mov di, [cs:next]
    mov cx, 128
    rep movsw
    pop ds
    mov [next], di

    mov ax, 0003h           ; the text mode again
    call set_mode

    mov ah, 3Ch             ; ALONE.BIN
    xor cx, cx
    mov dx, report_name
    int 21h
    jc .fail
    mov bx, ax
    mov ah, 40h
    mov cx, [next]
    sub cx, report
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

; The mode AX set, then the mode asked for: the registers after each and the screen after
; both into the report.
set_mode:
    int 10h
    call save_regs
    mov ah, 0Fh
    int 10h
    call save_regs
    jmp save_screen

; AX, BX, CX, DX as int 10h left them, into the report.
save_regs:
    push di
    push ds
    pop es
    mov di, [next]
    stosw
    mov ax, bx
    stosw
    mov ax, cx
    stosw
    mov ax, dx
    stosw
    mov [next], di
    pop di
    ret

; The first 160 bytes of B800h, the top line of a text screen, into the report.
save_screen:
    push ds
    mov di, [next]
    push 0B800h
    pop ds
    xor si, si
    mov cx, 80
    rep movsw
    pop ds
    mov [next], di
    ret

report_name db 'ALONE.BIN', 0
align 2
next        dw report
report:
