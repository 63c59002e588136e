; The common entry of every far call into the image. Each thunk of the generated head
; near-calls image_common_entry and then removes the host's arguments with its RETF n; this
; code reads n from that RETF, keeps the host's registers, copies the argument words into the
; driver's data, moves to the driver's data and stack, and calls ImageCall (compiled C++)
; with the RETF's offset, which names the thunk and so the slot. The compiled code needs
; SS = DS = ES, DF = 0 and the high half of ESP at 0. The result comes back in AL, AX or DX:AX,
; and the host gets DS, SS, SP, BP, SI, DI, ES, FS and GS as they were; the thunk's RETF n
; then removes the host's arguments.
;
; 32-bit calls in 16-bit code are written `call dword label`: nasm assembles `o32 call label`
; in 16-bit code wrongly.
bits 16
cpu 386

extern ImageCall, image_data_paragraph, image_stack_top
global image_common_entry

%include "image_entry.inc"  ; MAX_WORDS, from the slot table

; In the initialised data: the first call clears the uninitialised storage while these are
; already in use.
section .data progbits alloc write noexec align=4
host_sp:    dw 0
host_ss:    dw 0
call_words: times MAX_WORDS dw 0

section .text progbits alloc exec nowrite align=1
; On entry:  [sp] near return into the thunk (its RETF n), [sp+2] the host's return IP,
;            [sp+4] its CS, [sp+6] the last argument word the host pushed.
image_common_entry:
    push bp
    mov bp, sp              ; the offsets above, each plus 2
    push ds
    push es
    push si
    push di
    push fs
    push gs

    mov ax, cs
    add ax, image_data_paragraph
    mov ds, ax
    mov es, ax
    mov ax, WINDOW_SEGMENT  ; the card's window, FS for the whole call (platform/card.h)
    mov fs, ax

    ; The host pushed the first argument first, so it lies highest: copy from the top down.
    mov bx, [bp+2]
    mov cx, [cs:bx+1]       ; n of the RETF n: at most MAX_WORDS * 2
    shr cx, 1
    lea si, [bp+8]
    add si, cx
    add si, cx
    mov di, call_words
    jcxz .copied
.copy:
    sub si, 2
    mov ax, [ss:si]
    mov [di], ax
    add di, 2
    loop .copy
.copied:
    mov ax, bx

    mov [host_ss], ss
    mov [host_sp], sp
    mov bx, ds
    mov ss, bx              ; the next instruction runs before any interrupt
    mov esp, image_stack_top
    cld

    movzx eax, ax
    push dword call_words   ; words
    push eax                ; the thunk's RETF
    call dword ImageCall
    mov edx, eax
    shr edx, 16

    mov ss, [host_ss]       ; the next instruction runs before any interrupt
    mov sp, [host_sp]
    pop gs
    pop fs
    pop di
    pop si
    pop es
    pop ds
    pop bp
    ret
