; A DOS program that draws through the driver image on a machine with the SIGMA 400 card, as
; a CAD host does: it reads SIGMA400.DRV into the largest free block, far-calls its load
; entry, copies the EntryTable and far-calls the slots that draw.scr's script draws with.
; First it shows a line of text in DOSBox's text mode (mode 3, no cursor); after a key it
; loads the image and draws; after a second key it closes the display and shows the same line
; the same way again; after a third it exits. READY.TXT, DRAWN.TXT and CLOSED.TXT on the
; current drive say when each of the three screens is complete.
bits 16
cpu 386
org 100h

HOST_MAGIC equ 1234h        ; neither 0A55Ah nor 0A55Bh: the driver shrinks its block

; SLOT n, arg1, arg2, ...: a far call through the EntryTable, the arguments in the slot's
; order (the first pushed first); a far pointer is written as `cs, label`.
%macro SLOT 1-*
    mov ax, [entries + 2 * %1]
    mov [target], ax
    %rep %0 - 1
        %rotate 1
        push word %1
    %endrep
    call far [target]
%endmacro

start:
    mov ah, 4Ah             ; keep 64 KB, hand the rest back to DOS
    mov bx, 1000h
    int 21h

    mov ax, 0003h           ; the text screen as it is before the driver
    int 10h
    call text_line
    mov dx, ready_name
    call mark
    xor ah, ah
    int 16h

    mov ax, 3D00h           ; the image, into the largest free block
    mov dx, drv_name
    int 21h
    jc fail
    mov [file], ax
    mov ah, 48h
    mov bx, 0FFFFh
    int 21h
    mov ah, 48h
    int 21h
    jc fail
    mov [target + 2], ax
    mov [read_seg], ax
.read:
    mov bx, [file]
    mov cx, 8000h
    xor dx, dx
    push ds
    mov ds, [read_seg]
    mov ah, 3Fh
    int 21h
    pop ds
    jc fail
    add word [read_seg], 800h
    cmp ax, 8000h
    je .read
    mov bx, [file]
    mov ah, 3Eh
    int 21h

    mov word [hs_magic], HOST_MAGIC ; LoadEntry, at the image's offset 0
    mov word [target], 0
    push cs
    push word handshake
    call far [target]
    push ds
    mov si, [hs_table_off]
    mov ds, [hs_table_seg]
    mov di, entries
    mov cx, 52
    rep movsw
    pop ds

    SLOT 0, cs, scratch_out, 4, cs, status_out          ; OpenDisplay 4
    cmp byte [status_out], 0
    jne fail
    SLOT 11, 0, 0, 639, 399                             ; SetWindow
    SLOT 12, 0, 0                                       ; SetOrigin
    SLOT 8, 1                                           ; SetColour
    SLOT 44, 0, 0, 639, 31                              ; FillRect
    SLOT 8, 15
    SLOT 37, cs, title, 12, 20                          ; BitmapText
    SLOT 8, 4
    SLOT 44, 0, 32, 159, 399
    SLOT 8, 14
    SLOT 21, 80, 120, 60, 60, 1                         ; DrawOval, filled
    SLOT 8, 2
    SLOT 41, 200, 80, 600, 80, 17, 1                    ; DrawTrack, filled
    SLOT 41, 200, 140, 560, 300, 9, 0                   ; DrawTrack, outlined
    SLOT 8, 11
    SLOT 17, 400, 260, 480, 260, 320, 260, 80, 12       ; DrawArcBand
    SLOT 8, 13
    SLOT 28, 0, 399, 639, 32                            ; Line
    SLOT 29, -100, 100                                  ; LineRel
    SLOT 8, 10
    SLOT 23, 170, 380, 630, 380                         ; PatternLine
    SLOT 19, 170, 350, 300, 390                         ; WideLine
    SLOT 8, 12
    SLOT 39, cs, stroke, 180, 230, 3                    ; StrokeText
    SLOT 8, 9
    SLOT 25, 20                                         ; DrawGrid
    SLOT 8, 15
    SLOT 27, 4, cs, points                              ; PlotPoints
    SLOT 32, cs, image_bits, 8, 1, 20, 250, 7, 7, 0     ; DrawBitmap
    SLOT 32, cs, image_bits, 8, 1, 40, 250, 7, 7, 5     ; DrawBitmap, transformed
    SLOT 48                                             ; SetXorMode
    SLOT 45, 100, 200, 219, 259                         ; InvertRect
    SLOT 47                                             ; SetNormalMode

    mov dx, drawn_name
    call mark
    xor ah, ah              ; a key: the drawing has been looked at
    int 16h

    SLOT 1                                              ; CloseDisplay
    SLOT 3                                              ; ReleaseBuffers
    call text_line
    mov dx, closed_name
    call mark
    xor ah, ah
    int 16h
    mov ax, 4C00h
    int 21h

fail:
    mov ax, 4C01h
    int 21h

; The text line at the top left, with the cursor hidden.
text_line:
    mov ah, 01h
    mov cx, 2000h
    int 10h
    mov ah, 09h
    mov dx, line_text
    int 21h
    ret

; An empty file named at DS:DX.
mark:
    mov ah, 3Ch
    xor cx, cx
    int 21h
    jc fail
    mov bx, ax
    mov ah, 3Eh
    int 21h
    ret

drv_name        db 'SIGMA400.DRV', 0
ready_name      db 'READY.TXT', 0
drawn_name      db 'DRAWN.TXT', 0
closed_name     db 'CLOSED.TXT', 0
line_text       db 'DOSBox text mode, before and after the SIGMA 400 screen$'
title           db 29, 'SIGMA 400 in a DOSBox window'
stroke          db 6, 'DOSBox'
points          dw 10, 40, 12, 0, 0, 12, -12, 0
image_bits      db 18h, 3Ch, 7Eh, 0FFh, 0FFh, 7Eh, 3Ch, 18h

align 2
target          dd 0
file            dw 0
read_seg        dw 0
handshake:
hs_interface    dw 0
hs_table_off    dw 0
hs_table_seg    dw 0
hs_magic        dw 0
hs_colours      dw 0
scratch_out     dw 0
status_out      db 0, 0
entries         times 52 dw 0
