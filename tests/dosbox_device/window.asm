; The steps around S4RUN in the real-window test, by the letter on the command line:
;   WINDOW R   sets text mode 3, shows the line below without a cursor, writes READY.TXT
;              and waits for a key: DOSBox's text screen before the driver;
;   WINDOW P   stays resident over int 10h: the first mode set that would leave mode 42h
;              (the driver's CloseDisplay) first writes DRAWN.TXT and waits for a key, so
;              that the drawing can be looked at before the screen is given back;
;   WINDOW C   writes LEFT.TXT if the text page still holds a character (the mode set of
;              CloseDisplay clears it), then shows the same line the same way, in whatever
;              mode the screen is in, writes CLOSED.TXT and waits for a key: the text screen
;              after CloseDisplay.
bits 16
cpu 386
org 100h

start:
    mov al, [82h]           ; the letter after the program's name
    and al, 0DFh
    cmp al, 'R'
    je ready
    cmp al, 'P'
    je pause
    cmp al, 'C'
    je closed
    mov ax, 4C02h
    int 21h

ready:
    mov ax, 0003h
    int 10h
    mov dx, ready_name
    jmp line_mark_key

closed:
    ; The mode set of CloseDisplay has cleared the text page: LEFT.TXT when a character of
    ; the line shown before (or any other) is still there.
    push es
    push 0B800h
    pop es
    xor si, si
    mov cx, 80 * 25
.cell:
    mov al, [es:si]
    cmp al, ' '
    je .blank
    test al, al
    jnz .left
.blank:
    add si, 2
    loop .cell
    jmp .cleared
.left:
    mov dx, left_name
    call mark
.cleared:
    pop es
    mov dx, closed_name

; The line at the cursor with the cursor hidden, the file named at DS:DX, a key, exit.
line_mark_key:
    push dx
    mov ah, 01h
    mov cx, 2000h
    int 10h
    mov ah, 09h
    mov dx, line_text
    int 21h
    pop dx
    call mark
    xor ah, ah
    int 16h
    mov ax, 4C00h
    int 21h

pause:
    mov ax, 3510h
    int 21h
    mov [old_int10], bx
    mov [old_int10 + 2], es
    mov ax, 2510h
    mov dx, int10
    int 21h
    mov dx, (resident_end - start + 100h + 15) / 16
    mov ax, 3100h
    int 21h

; An empty file named at DS:DX.
mark:
    mov ah, 3Ch
    xor cx, cx
    int 21h
    jc .done
    mov bx, ax
    mov ah, 3Eh
    int 21h
.done:
    ret

int10:
    cmp ah, 00h
    jne .chain
    cmp byte [cs:paused], 0
    jne .chain
    push ds
    push 40h
    pop ds
    cmp byte [49h], 42h     ; the BIOS's current mode
    pop ds
    jne .chain
    mov byte [cs:paused], 1
    pushad
    push ds
    push es
    push cs
    pop ds
    mov dx, drawn_name
    call mark
    sti                     ; the key arrives through the keyboard's interrupt
    xor ah, ah
    int 16h
    pop es
    pop ds
    popad
.chain:
    jmp far [cs:old_int10]

ready_name      db 'READY.TXT', 0
drawn_name      db 'DRAWN.TXT', 0
closed_name     db 'CLOSED.TXT', 0
left_name       db 'LEFT.TXT', 0
line_text       db 'DOSBox text mode, before and after the SIGMA 400 screen$'
paused          db 0
align 2
old_int10       dd 0
resident_end:
