; The common entry of every far call into the image. Each thunk of the generated head puts its
; number in AL, near-calls image_common_entry and then removes the host's arguments with its
; RETF n. This code keeps the host's DS on the host's stack and its SS:SP in the data, moves
; to the driver's data and stack, keeps ES, FS and GS there, puts the host's SS in GS, where
; the compiled code reads the argument words in place (platform/host_memory.h, CallWords), and
; calls entry AL of image_slot_entries (compiled C++) with the host's SP. The compiled code
; needs SS = DS = ES, DF = 0 and the high half of ESP at 0; it keeps EBX, ESI, EDI and EBP
; itself, and this code touches none of them. The result comes back in AL, AX or DX:AX, and
; the host gets DS, SS, SP, BP, SI, DI, ES, FS and GS as they were; the thunk's RETF n then
; removes the host's arguments. Of the host's stack the call takes 4 bytes below the far
; return address: the thunk's near return and the host's DS.
bits 16
cpu 386

extern image_slot_entries, image_storage_cleared, ImageFirstCall
extern image_data_paragraph, image_stack_top
global image_common_entry

%include "image_entry.inc"  ; WINDOW_SEGMENT, from the card

; In the initialised data: the first call clears the uninitialised storage while these are
; already in use.
section .data progbits alloc write noexec align=4
host_sp:    dw 0
host_ss:    dw 0

section .text progbits alloc exec nowrite align=1
; On entry:  AL the thunk's number, [sp] the near return into the thunk (its RETF n),
;            [sp+2] the host's return IP, [sp+4] its CS, [sp+6] the last argument word the
;            host pushed.
image_common_entry:
    push ds
    mov cx, cs
    add cx, image_data_paragraph
    mov ds, cx
    mov [host_ss], ss
    mov [host_sp], sp
    mov dx, ss
    mov ss, cx              ; the next instruction runs before any interrupt
    mov esp, image_stack_top
    push es
    push fs
    push gs
    mov es, cx
    mov gs, dx              ; the host's stack, where the arguments lie
    mov cx, WINDOW_SEGMENT  ; the card's window, FS for the whole call (platform/card.h)
    mov fs, cx
    cld
    cmp byte [image_storage_cleared], 0
    je .first
.cleared:
    movzx ecx, al
    movzx eax, word [host_sp]
    call dword [ecx * 4 + image_slot_entries]  ; near, with a 32-bit return address
    mov edx, eax
    shr edx, 16

    pop gs
    pop fs
    pop es
    mov ss, [host_ss]       ; the next instruction runs before any interrupt
    mov sp, [host_sp]
    pop ds
    ret

.first:                     ; the first call clears the storage (keeping AL, the thunk's number)
    push ax
    call dword ImageFirstCall
    pop ax
    jmp .cleared
