; A 16-bit DOS host for the driver image, as a CAD host would load and call it: it reads
; SIGMA400.DRV from disk into a DOS memory block, far-calls its load entry with a host magic
; other than 0xA55A (so the driver shrinks its block and prints its notice through DOS), and
; then far-calls a run of slots through the EntryTable it reads back, from OpenDisplay to
; CloseDisplay and ReleaseBuffers.
;
; Around every far call it checks the convention with S4RUN's own check (dos/convention.inc):
; the stack balanced after the slot's RETF n, DS, ES, SS, FS, GS, EBP, ESI, EDI and the high
; half of EBX as the host left them, and the direction flag clear. It checks the
; handshake record, the results in AL, AX and DX:AX, that the driver's block was shrunk to
; the resident size, and that afterwards the DOS memory chain is whole and the largest free
; block has its size from before OpenDisplay again.
;
; The machine running this has no SIGMA 400 card and its video BIOS knows neither mode 42h
; nor the card's query 8Fh, so the host answers int 10h the way a machine with the card
; would: 8Fh gives a fixed I/O base whose plane-select port nothing else uses, mode 42h is
; taken without effect, and 0Fh reports mode 42h until another mode is set. Everything else
; goes on to the BIOS.
;
; The results go to REPORT.TXT, one line a check ("PASS ..." or "FAIL ..."), and a last line
; "DONE" with the number of failures. The exit code is 0 when every check passed.
bits 16
cpu 386
org 100h

%include "dos_facts.inc"

HOST_MAGIC   equ 1234h      ; neither 0A55Ah nor 0A55Bh
CARD_IO_BASE equ 02A0h      ; plane-select port 02AEh: no device of the machine decodes it
FILL         equ 0EEEEh     ; what out fields hold before a call

; ---- one far call through the EntryTable, with the convention checked -------------------
; SLOT n, arg1, arg2, ...: the arguments in the host's order (first argument pushed first);
; a far pointer is written as two arguments, `cs` then the offset.
%macro SLOT 1-*
    mov ax, [entries + 2 * %1]
    mov word [call_name], %1
    mov [target], ax
    mov ax, [driver_seg]
    mov [target + 2], ax
    mov [sp_before], sp
    %rep %0 - 1
        %rotate 1
        push word %1
    %endrep
    call far_call_checked
    call convention_report
%endmacro

start:
    ; A .COM program owns all free memory: keep 64 KB, hand the rest back to DOS.
    mov ah, 4Ah
    mov bx, 1000h
    int 21h

    mov ah, 3Ch             ; create REPORT.TXT
    xor cx, cx
    mov dx, report_name
    int 21h
    jnc .report_open
    mov ax, 4C03h
    int 21h
.report_open:
    mov [report], ax

    ; int 10h as a machine with the card answers it.
    mov ax, 3510h
    int 21h
    mov [old_int10], bx
    mov [old_int10 + 2], es
    mov ax, 2510h
    mov dx, int10_card
    int 21h
    push ds
    pop es

    call load_image
    call load_entry
    call run_slots
    call check_memory_after

    mov ax, 2510h           ; the BIOS's own int 10h again
    push ds
    lds dx, [old_int10]
    int 21h
    pop ds

    mov es, [driver_seg]    ; the driver's block back to DOS
    mov ah, 49h
    int 21h

    mov si, msg_done
    call put_str
    mov ax, [failures]
    call put_hex
    call put_eol
    mov bx, [report]
    mov ah, 3Eh
    int 21h
    mov al, [failures]
    or al, al
    jz .exit
    mov al, 1
.exit:
    mov ah, 4Ch
    int 21h

; ---- loading ------------------------------------------------------------------------------
load_image:
    mov ax, 3D00h
    mov dx, drv_name
    int 21h
    jnc .opened
    mov si, msg_no_file
    jmp fatal
.opened:
    mov [file], ax
    ; As DOS gives a program all free memory, the host gives the image the largest block.
    mov ah, 48h
    mov bx, 0FFFFh
    int 21h
    mov [largest_at_load], bx
    mov ah, 48h
    int 21h
    jnc .allocated
    mov si, msg_no_block
    jmp fatal
.allocated:
    mov [driver_seg], ax
    mov bx, [file]
    call read_to_end
    jnc .got
    mov si, msg_read
    jmp fatal
.got:
    mov [read_bytes], esi
    mov bx, [file]
    mov ah, 3Eh
    int 21h

    ; The image layout record at the start of the data segment: its paragraph is the
    ; CardName pointer's segment word in the header.
    mov es, [driver_seg]
    mov ax, [es:5]
    mov [data_paragraph], ax
    add ax, [driver_seg]
    mov [data_seg], ax
    mov es, ax
    mov si, name_tag
    mov eax, [es:0]
    cmp eax, [tag_s4im]
    call check_zf
    mov ax, [es:8]
    mov [resident], ax
    mov ax, [es:10]
    mov bx, [read_bytes]
    mov si, name_file_size
    call check_eq
    push ds
    pop es
    ret

load_entry:
    mov word [hs_interface], FILL
    mov word [hs_table_off], FILL
    mov word [hs_table_seg], FILL
    mov word [hs_magic], HOST_MAGIC
    mov word [hs_colours], 7777h
    mov word [target], 0
    mov ax, [driver_seg]
    mov [target + 2], ax
    mov word [call_name], 0FFFFh
    mov [sp_before], sp
    push cs
    push word handshake
    call far_call_checked
    call convention_report

    mov ax, [ret_ax]
    mov bx, [resident]
    mov si, name_resident
    call check_eq
    mov ax, [hs_interface]
    mov bx, 13
    mov si, name_interface
    call check_eq
    mov ax, [hs_table_seg]
    mov bx, [driver_seg]
    mov si, name_table_seg
    call check_eq
    mov ax, [hs_colours]
    mov bx, 7777h
    mov si, name_colours
    call check_eq

    ; The driver shrank its own block to the resident size, through DOS.
    mov ax, [driver_seg]
    dec ax
    mov es, ax
    mov ax, [es:3]
    mov bx, [resident]
    mov si, name_shrunk
    call check_eq
    ; The header's CardName pointer now names the data segment, and the text is there.
    mov es, [driver_seg]
    mov ax, [es:5]
    mov bx, [data_seg]
    mov si, name_card_seg
    call check_eq
    les di, [es:3]
    mov si, card_name
    mov cx, card_name_len
    repe cmpsb
    mov si, name_card_name
    call check_zf

    ; The host copies the EntryTable once.
    push ds
    pop es
    push ds
    mov si, [hs_table_off]
    mov ds, [hs_table_seg]
    mov di, entries
    mov cx, 52
    rep movsw
    pop ds
    ret

; ---- the slots --------------------------------------------------------------------------
run_slots:
    mov ah, 48h             ; the largest free block before OpenDisplay
    mov bx, 0FFFFh
    int 21h
    mov [largest_before], bx

    mov word [scratch_out], FILL
    mov byte [status_out], 0EEh
    SLOT 0, cs, scratch_out, 4, cs, status_out                  ; OpenDisplay
    mov ax, [ret_ax]
    xor bx, bx
    mov si, name_open_result
    call check_eq
    movzx ax, byte [status_out]
    xor bx, bx
    mov si, name_open_status
    call check_eq
    mov ax, [mode42_calls]
    mov bx, 1
    mov si, name_mode42
    call check_eq
    mov ax, [query_calls]
    mov bx, 1
    mov si, name_query
    call check_eq
    mov ax, [scratch_out]
    cmp ax, FILL
    setne bl
    cmp ax, 0
    setne bh
    and bl, bh
    cmp bl, 1
    mov si, name_scratch_out
    call check_zf

    SLOT 11, 0, 0, 639, 399         ; SetWindow
    SLOT 12, 0, 0                   ; SetOrigin
    SLOT 8, 14                      ; SetColour
    SLOT 7                          ; GetColour: AL
    movzx ax, byte [ret_ax]
    mov bx, 14
    mov si, name_get_colour
    call check_eq
    SLOT 9                          ; GetZoom: AX
    mov ax, [ret_ax]
    mov bx, 1
    mov si, name_get_zoom
    call check_eq
    SLOT 4                          ; GetScratchBuffer: DX:AX
    mov ax, [ret_dx]
    mov bx, [scratch_out]
    mov si, name_scratch_seg
    call check_eq
    mov ax, [ret_ax]
    xor bx, bx
    mov si, name_scratch_off
    call check_eq
    mov word [max_x], FILL
    mov word [max_y], FILL
    SLOT 6, cs, max_x, cs, max_y    ; GetScreenLimits
    mov ax, [max_x]
    mov bx, 639
    mov si, name_max_x
    call check_eq
    mov ax, [max_y]
    mov bx, 399
    mov si, name_max_y
    call check_eq

    SLOT 30, 10, 10                                     ; MoveTo
    SLOT 29, 100, 50                                    ; LineRel
    SLOT 28, 0, 0, 639, 399                             ; Line
    SLOT 31, -5, 7                                      ; MoveRel
    SLOT 23, 0, 399, 639, 0                             ; PatternLine
    SLOT 24, 30, -30                                    ; PatternLineRel
    SLOT 19, 20, 380, 600, 300                          ; WideLine
    SLOT 20, -40, 20                                    ; WideLineRel
    SLOT 44, 100, 100, 200, 150                         ; FillRect
    SLOT 43, 120, 110, 180, 140                         ; ClearRect
    SLOT 21, 320, 200, 50, 50, 1                        ; DrawOval, filled
    SLOT 22, 40, 0, 30, 12, 0                           ; DrawOvalRel, outlined
    SLOT 41, 10, 300, 200, 350, 9, 1                    ; DrawTrack
    SLOT 42, 50, 20, 5, 0                               ; DrawTrackRel
    SLOT 17, 400, 100, 500, 100, 400, 0, 40, 10         ; DrawArcBand
    SLOT 25, 40                                         ; DrawGrid
    SLOT 26, 40, 3, 5                                   ; DrawGridOffset
    SLOT 27, 3, cs, points                              ; PlotPoints
    SLOT 37, cs, text, 20, 20                           ; BitmapText
    SLOT 38, cs, text, 0, 12                            ; BitmapTextRel
    SLOT 33, 10, cs, textz, 20, 40                      ; BitmapTextZ
    SLOT 34, 3, cs, textz, 0, 12                        ; BitmapTextZRel
    SLOT 39, cs, text, 20, 100, 2                       ; StrokeText
    SLOT 40, cs, text, 0, 30, 3                         ; StrokeTextRel
    SLOT 35, 10, cs, textz, 300, 60, 2                  ; StrokeTextZ
    SLOT 36, 10, cs, textz, 0, 30, 1                    ; StrokeTextZRel
    SLOT 32, cs, image_bits, 2, 1, 50, 50, 7, 1, 0            ; DrawBitmap
    SLOT 32, cs, image_bits, 2, 1, 60, 50, 7, 1, 3            ; DrawBitmap, transformed
    SLOT 5                                              ; ShowSignOn
    SLOT 48                                             ; SetXorMode
    SLOT 45, 0, 0, 63, 63                               ; InvertRect
    SLOT 46                                             ; SetHighlightMode
    SLOT 47                                             ; SetNormalMode
    SLOT 49, 0, 0, 63, 63                               ; SaveRegion
    SLOT 50                                             ; RestoreRegion
    SLOT 51, 0, 10, cs, descriptor                      ; SnapshotRows
    mov ax, [descriptor + 2]
    mov bx, [scratch_out]
    mov si, name_snapshot_seg
    call check_eq
    SLOT 15                                             ; SaveSettings
    SLOT 10, 2                                          ; SetZoom
    SLOT 9                                              ; GetZoom
    mov ax, [ret_ax]
    mov bx, 2
    mov si, name_zoom_two
    call check_eq
    SLOT 16                                             ; RestoreSettings
    SLOT 14, 0, 10                                      ; SetCursorStyle
    SLOT 13, 1, 200, 200                                ; PlaceCursor, shown
    SLOT 13, 0, 0, 0                                    ; PlaceCursor, hidden
    SLOT 18, 1, 2, 3                                    ; Reserved18

    mov word [scratch_out], FILL
    mov byte [status_out], 0EEh
    SLOT 2, cs, scratch_out, 4, cs, status_out          ; PrepareBuffers, buffers in place
    movzx ax, byte [status_out]
    xor bx, bx
    mov si, name_prepare_status
    call check_eq

    SLOT 1                                              ; CloseDisplay
    SLOT 3                                              ; ReleaseBuffers
    ret

; ---- the DOS memory chain after the run ----------------------------------------------------
check_memory_after:
    mov ah, 48h
    mov bx, 0FFFFh
    int 21h
    mov ax, bx
    mov bx, [largest_before]
    mov si, name_largest
    call check_eq

    mov ah, 52h             ; DOS's list of lists: the first MCB's segment at ES:BX-2
    int 21h
    mov ax, [es:bx - 2]
    mov cx, 1000
.walk:
    mov es, ax
    mov dl, [es:0]
    cmp dl, 'Z'
    je .end
    cmp dl, 'M'
    jne .broken
    add ax, [es:3]
    inc ax
    loop .walk
.broken:
    mov ax, 0
    mov bx, 1
    mov si, name_chain
    call check_eq
    jmp .done
.end:
    add ax, [es:3]
    inc ax
    mov [chain_end], ax
    mov si, name_chain
    xor ax, ax
    cmp ax, ax
    call check_zf
.done:
    push ds
    pop es
    ret

; ---- one far call and its convention -------------------------------------------------------
; Called right after the arguments were pushed: the near return address lies on top of them,
; so it is taken off, the far call is made, and the return address is put back.
%include "convention.inc"

; After far_call_checked: the call and whether it kept the convention (BX the mask of the
; registers that came back wrong) go into the report; the run goes on either way.
convention_report:
    push bx
    mov si, msg_call
    call put_str
    mov ax, [call_name]
    call put_hex
    pop bx
    or bx, bx
    jnz .bad
    mov si, msg_convention_ok
    call put_str
    call put_eol
    ret
.bad:
    inc word [failures]
    mov si, msg_convention_bad
    call put_str
    mov ax, bx
    call put_hex
    call put_eol
    ret

; ---- checks and the report ---------------------------------------------------------------
; check_eq: AX got, BX wanted, SI the check's name.
check_eq:
    cmp ax, bx
    je report_pass
    push bx
    push ax
    call report_fail_name
    mov si, msg_got
    call put_str
    pop ax
    call put_hex
    mov si, msg_wanted
    call put_str
    pop ax
    call put_hex
    call put_eol
    ret

; check_zf: ZF set means the check passed; SI its name.
check_zf:
    jz report_pass
    call report_fail_name
    call put_eol
    ret

; "PASS name" and its line end.
report_pass:
    push si
    mov si, msg_pass
    call put_str
    pop si
    call put_str
    call put_eol
    ret

; Counts a failure and starts its line: "FAIL name".
report_fail_name:
    inc word [failures]
    push si
    mov si, msg_fail
    call put_str
    pop si
    jmp put_str

; A zero-terminated text at DS:SI into the report.
put_str:
    push ax
    push bx
    push cx
    push dx
    mov dx, si
    xor cx, cx
.len:
    cmp byte [si], 0
    je .write
    inc si
    inc cx
    jmp .len
.write:
    mov bx, [report]
    mov ah, 40h
    int 21h
    pop dx
    pop cx
    pop bx
    pop ax
    ret

put_eol:
    mov si, eol
    jmp put_str

; AX as four hexadecimal digits.
put_hex:
    push ax
    push bx
    push cx
    mov bx, hex_text + 3
    mov cx, 4
.digit:
    push ax
    and al, 0Fh
    add al, '0'
    cmp al, '9'
    jbe .set
    add al, 'A' - '0' - 10
.set:
    mov [bx], al
    pop ax
    shr ax, 4
    dec bx
    loop .digit
    mov si, hex_text
    call put_str
    pop cx
    pop bx
    pop ax
    ret

fatal:
    push si
    mov si, msg_fatal
    call put_str
    pop si
    call put_str
    call put_eol
    mov ax, 2510h
    push ds
    lds dx, [old_int10]
    int 21h
    pop ds
    mov ax, 4C02h
    int 21h

%include "read_to_end.inc"

; ---- int 10h on a machine with the card --------------------------------------------------
int10_card:
    cmp ah, 8Fh
    jne .not_query
    inc word [cs:query_calls]
    or al, al
    mov ax, 0
    jnz .query_done
    mov ax, CARD_IO_BASE
.query_done:
    iret
.not_query:
    cmp ah, 0Fh             ; the mode as the card's BIOS reports it once 42h is set
    jne .not_get_mode
    cmp byte [cs:in_card_mode], 0
    je .bios
    mov ax, 5042h           ; 80 columns, mode 42h
    mov bh, 0
    iret
.not_get_mode:
    or ah, ah
    jnz .bios
    mov byte [cs:in_card_mode], 0
    cmp al, CARD_MODE
    jne .bios
    inc word [cs:mode42_calls]
    mov byte [cs:in_card_mode], 1
    iret
.bios:
    jmp far [cs:old_int10]

; ---- data --------------------------------------------------------------------------------
drv_name        db 'SIGMA400.DRV', 0
report_name     db 'REPORT.TXT', 0
card_name       db 'SIGMA 400 Graphics Card 640x400  16 Color', 0
card_name_len   equ $ - card_name
tag_s4im        db 'S4IM'
eol             db 13, 10, 0
hex_text        db '0000', 0
msg_pass        db 'PASS ', 0
msg_fail        db 'FAIL ', 0
msg_got         db ': got ', 0
msg_wanted      db ', wanted ', 0
msg_call        db 'CALL ', 0
msg_convention_ok  db ' convention kept', 0
msg_convention_bad db ' FAIL convention: registers wrong (1 SP, 2 DS, 4 ES, 8 SS, 10 BP, 20 SI, 40 DI): ', 0
msg_done        db 'DONE failures ', 0
msg_fatal       db 'FAIL fatal: ', 0
msg_no_file     db 'cannot open SIGMA400.DRV', 0
msg_no_block    db 'no memory block for the image', 0
msg_read        db 'cannot read SIGMA400.DRV', 0
name_tag        db 'image layout record tag', 0
name_file_size  db 'image layout record file size', 0
name_resident   db 'LoadEntry result is the resident size', 0
name_interface  db 'handshake interfaceCode', 0
name_table_seg  db 'handshake EntryTable segment', 0
name_colours    db 'handshake colourCount untouched', 0
name_shrunk     db 'driver block shrunk to the resident size', 0
name_card_seg   db 'header CardName segment', 0
name_card_name  db 'CardName text', 0
name_open_result db 'OpenDisplay result', 0
name_open_status db 'OpenDisplay status', 0
name_mode42     db 'mode 42h set once', 0
name_query      db 'card query asked once', 0
name_scratch_out db 'OpenDisplay scratch segment written', 0
name_get_colour db 'GetColour in AL', 0
name_get_zoom   db 'GetZoom in AX', 0
name_scratch_seg db 'GetScratchBuffer segment in DX', 0
name_scratch_off db 'GetScratchBuffer offset in AX', 0
name_max_x      db 'GetScreenLimits x', 0
name_max_y      db 'GetScreenLimits y', 0
name_snapshot_seg db 'SnapshotRows descriptor segment', 0
name_zoom_two   db 'GetZoom after SetZoom 2', 0
name_prepare_status db 'PrepareBuffers status', 0
name_largest    db 'largest free block as before OpenDisplay', 0
name_chain      db 'DOS memory chain whole', 0

text            db 5, 'Hello'
textz           db 'DOS host', 0
points          dw 300, 300, 5, 0, 0, 5
image_bits      db 0FFh, 81h

align 2
old_int10       dd 0
target          dd 0
report          dw 0
file            dw 0
failures        dw 0
driver_seg      dw 0
read_bytes      dd 0
data_paragraph  dw 0
data_seg        dw 0
resident        dw 0
largest_at_load dw 0
largest_before  dw 0
chain_end       dw 0
mode42_calls    dw 0
in_card_mode    db 0
query_calls     dw 0
call_name       dw 0
near_return     dw 0
sp_before       dw 0
ret_ax          dw 0
ret_dx          dw 0
got_ebp         dd 0
got_esi         dd 0
got_edi         dd 0
got_ebx         dd 0
got_fs          dw 0
got_gs          dw 0
got_flags       dw 0
in_call         db 0
got_sp          dw 0
got_ds          dw 0
got_es          dw 0
got_ss          dw 0
handshake:
hs_interface    dw 0
hs_table_off    dw 0
hs_table_seg    dw 0
hs_magic        dw 0
hs_colours      dw 0
scratch_out     dw 0
status_out      db 0, 0
max_x           dw 0
max_y           dw 0
descriptor      times 8 db 0
entries         times 52 dw 0
