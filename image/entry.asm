; The common entry of every far call into the image. Each thunk of the generated head
; pushes its argument bytes and its own code offset and near-calls image_common_entry; this
; code keeps the host's registers, copies the argument words into the driver's data, moves
; to the driver's data and stack, and calls ImageCall (compiled C++). The compiled code needs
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
; On entry:  [sp] near return into the thunk, [sp+2] the entry's code offset,
;            [sp+4] its argument bytes, [sp+6] the host's return IP, [sp+8] its CS,
;            [sp+10] the last argument word the host pushed.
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

    ; The host pushed the first argument first, so it lies highest: copy from the top down.
    mov cx, [bp+6]          ; at most MAX_WORDS * 2: every thunk pushes its slot's bytes
    shr cx, 1
    mov dx, cx
    lea si, [bp+12]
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
    mov ax, [bp+4]

    mov [host_ss], ss
    mov [host_sp], sp
    mov bx, ds
    mov ss, bx              ; the next instruction runs before any interrupt
    mov esp, image_stack_top
    cld

    movzx edx, dx
    movzx eax, ax
    push edx                ; count
    push dword call_words   ; words
    push eax                ; target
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
    ret 4
