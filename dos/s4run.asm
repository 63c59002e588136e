; S4RUN.COM: a DOS host that replays a call file through the driver image, as a CAD host
; loads and calls it, and leaves what the driver gave back in files for the `sigma400`
; command to read (docs/call-file.md describes every file).
;
; It loads C:\SIGMA400.DRV the way a CAD host does: it gives the image the largest free DOS
; block, reads the file into it through DOS and far-calls the load entry with the host magic
; the call file names (any magic but 0xA55A makes the driver shrink its block and print its
; notice through DOS). It then replays CALLS.BIN from the current folder: for each call it
; clears the call data areas, places the call's data (out fields already filled with 0EEh),
; pushes the argument words and far-calls the slot through the EntryTable it copied.
;
; Around every call it checks the calling convention (convention.inc, which the test's DOS
; host shares): SP balanced after the slot's RETF n, DS, ES, SS, FS, GS, EBP, ESI, EDI and
; the high half of EBX as the host left them, the direction flag, which the host sets before
; each call, clear. A call that breaks the convention, or raises an interrupt a driver does
; not raise (a divide error, an invalid opcode, INT 3, ...), ends the run at once with exit code 1;
; END.BIN names the call and what went wrong. Each call's record in RESULTS.BIN (AX, DX, the
; out fields, and the DriverState after the call when the call file asks for it) is committed
; to disk before the next call, so that whoever ends a run that hangs can tell from their
; count which call never returned.
;
; After the last call it writes STATE.BIN (the DriverState where the image's layout record
; says), SCRATCH.BIN when the call file asks for it and a ScratchBuffer exists, PLANES.BIN
; (the four planes read through the card's window with the plane select) when the card's
; screen is shown, and END.BIN.
bits 16
cpu 386
org 100h

%include "dos_facts.inc"

DATA_BLOCK      equ 4096        ; the call data block's size (the handshake record at 0)
MAX_WORDS       equ 16
MAX_OUTS        equ 8

start:
    cld
    mov sp, stack_top
    ; A .COM program owns all free memory: keep 64 KB, hand the rest back to DOS.
    mov ah, 4Ah
    mov bx, 1000h
    int 21h

    ; Each run starts from the text mode, whatever a run before it left on the screen.
    mov ax, 0003h
    int 10h

    ; An exception or a software interrupt that the driver raises, other than DOS's and the
    ; video BIOS's services, ends the run (hook_vectors).
    call hook_vectors

    call clear_free_memory
    call open_call_file
    call alloc_call_blocks
    call create_results
    call load_image
    call load_entry
    call hold_memory
    call run_calls
    call write_state
    call write_scratch
    call write_planes
    call write_memory
    mov word [end_status], ST_DONE
    mov word [end_detail], 0
    jmp finish

; ---- the call file and the host's own blocks ---------------------------------------------
; Free memory holds what earlier programs left. The run starts from zeros, as a machine just
; switched on, so that memory the driver allocates and reads before writing it (the
; ScratchBuffer, a region never saved) reads the same on every run.
clear_free_memory:
    mov ah, 48h
    mov bx, 0FFFFh
    int 21h
    mov ah, 48h
    int 21h
    jc .done
    mov dx, ax              ; the block, BX paragraphs
    mov cx, bx
    push es
.paragraphs:
    jcxz .free
    mov es, ax
    push cx
    xor di, di
    mov cx, 8
    push ax
    xor ax, ax
    rep stosw
    pop ax
    pop cx
    inc ax
    dec cx
    jmp .paragraphs
.free:
    mov es, dx
    mov ah, 49h
    int 21h
    pop es
.done:
    ret

open_call_file:
    mov ax, 3D00h
    mov dx, calls_name
    int 21h
    mov bx, 1
    jc .bad
    mov [calls_file], ax
    mov bx, ax
    mov cx, HEADER_BYTES
    mov dx, header
    mov ah, 3Fh
    int 21h
    mov bx, 2
    jc .bad
    cmp ax, HEADER_BYTES
    jne .bad
    cmp word [header], CALL_TAG0
    jne .bad
    cmp word [header + 2], CALL_TAG1
    jne .bad
    mov bx, 3
    cmp word [header + 4], CALL_VERSION
    jne .bad
    ret
.bad:
    mov ax, ST_CALL_FILE
    jmp fail

; The call data block and the large data block come before the image, so that the image gets
; the largest block that is left, as a host that is already running gives it.
alloc_call_blocks:
    mov ah, 48h
    mov bx, DATA_BLOCK / 16
    int 21h
    jc .none
    mov [small_seg], ax
    mov ah, 48h
    mov bx, 1000h
    int 21h
    jc .none
    mov [large_seg], ax
    ; Both cleared: the out fields and data of the first call land in zeros.
    mov es, [small_seg]
    xor di, di
    xor ax, ax
    mov cx, DATA_BLOCK / 2
    rep stosw
    mov es, [large_seg]
    mov cx, 8000h
    rep stosw
    push ds
    pop es
    ret
.none:
    mov ax, ST_LOAD
    mov bx, 5
    jmp fail

create_results:
    mov dx, results_name
    call create_file
    mov [results_file], ax
    ret

; ---- loading ------------------------------------------------------------------------------
load_image:
    mov ax, 3D00h
    mov dx, drv_name
    int 21h
    mov bx, 1
    jc .bad
    mov [drv_file], ax
    ; The layout record first: the header's word at 5 is its paragraph in the file.
    mov bx, ax
    mov cx, 7
    mov dx, layout
    mov ah, 3Fh
    int 21h
    mov bx, 3
    jc .bad
    mov ax, [layout + 5]
    mov [data_paragraph], ax
    mov dx, ax
    shl dx, 4
    shr ax, 12
    mov cx, ax
    mov ax, 4200h
    mov bx, [drv_file]
    int 21h
    mov bx, 3
    jc .bad
    mov bx, [drv_file]
    mov cx, 18
    mov dx, layout
    mov ah, 3Fh
    int 21h
    mov bx, 4
    jc .bad
    cmp ax, 18
    jne .bad
    cmp dword [layout], 'S4IM'
    jne .bad
    mov ax, 4200h
    mov bx, [drv_file]
    xor cx, cx
    xor dx, dx
    int 21h
    mov bx, 3
    jc .bad
    ; A host that announces itself with 0A55Ah gives the image a block of exactly its
    ; resident size, as the driver does not shrink it; any other gives it the largest free
    ; block, as DOS gives a program all free memory, and the driver shrinks it.
    mov bx, [layout + 8]
    cmp word [header + 6], 0A55Ah
    je .allocate
    mov ah, 48h
    mov bx, 0FFFFh
    int 21h
.allocate:
    mov ah, 48h
    int 21h
    mov bx, 2
    jc .bad
    mov [driver_seg], ax
    mov bx, [drv_file]
    call read_to_end
    mov bx, 3
    jc .bad
    mov bx, [drv_file]
    mov ah, 3Eh
    int 21h

    mov ax, [data_paragraph]
    add ax, [driver_seg]
    mov [data_seg], ax
    mov ax, [layout + 14]
    mov [state_offset], ax
    mov ax, [layout + 16]
    mov [state_bytes], ax
    ret
.bad:
    mov ax, ST_LOAD
    jmp fail

load_entry:
    ; The handshake record at offset 0 of the call data block, filled as out fields are.
    mov es, [small_seg]
    xor di, di
    mov al, OUT_FILL
    mov cx, 10
    rep stosb
    mov ax, [header + 6]
    mov [es:6], ax
    push ds
    pop es

    mov dword [call_index], 0FFFFFFFFh
    mov word [target], 0
    mov ax, [driver_seg]
    mov [target + 2], ax
    mov [sp_before], sp
    push word [small_seg]
    push word 0
    call far_call_checked
    call convention_kept

    ; How far the console had got: what LoadEntry printed lies before this position.
    mov ax, 4201h
    mov bx, 1
    xor cx, cx
    xor dx, dx
    int 21h
    jnc .pos
    xor ax, ax
    xor dx, dx
.pos:
    mov [load_record + 12], ax
    mov [load_record + 14], dx

    ; LoadEntry made the header's CardName pointer absolute: its segment is the driver's
    ; data, whose layout record says where the DriverState lies. A driver loaded by another
    ; in front of it (the recorder) is found the same way.
    push es
    mov es, [driver_seg]
    mov ax, [es:5]
    mov es, ax
    cmp dword [es:0], 'S4IM'
    jne .keep
    mov [data_seg], ax
    mov ax, [es:14]
    mov [state_offset], ax
    mov ax, [es:16]
    mov [state_bytes], ax
.keep:
    pop es

    mov ax, [ret_ax]
    mov [load_record], ax
    push ds
    mov ds, [small_seg]
    xor si, si
    mov di, load_record + 2
    mov cx, 10
    rep movsb
    pop ds
    mov dx, load_record
    mov cx, 16
    call write_results
    call write_call_state
    call commit_results

    ; The host copies the EntryTable once.
    push ds
    mov es, [small_seg]
    mov si, [es:2]
    mov ax, [es:4]
    mov [table_seg], ax
    push ds
    pop es
    mov ds, ax
    mov di, entries
    mov cx, 52
    rep movsw
    pop ds
    ret

; ---- the calls ----------------------------------------------------------------------------
run_calls:
    mov dword [call_index], 0
.next:
    mov eax, [call_index]
    cmp eax, [header + 10]
    jae .done
    call read_call
    call place_call
    call make_call
    call write_call_result
    call write_call_state
    call commit_results
    inc dword [call_index]
    jmp .next
.done:
    ret

; Reads one record: the fixed part, the argument words, the out fields, the data.
read_call:
    mov dx, rec
    mov cx, 12
    call read_exact
    mov bx, 10
    cmp byte [rec_words], MAX_WORDS
    ja .bad
    cmp byte [rec_outs], MAX_OUTS
    ja .bad
    cmp byte [rec_slot], 52
    jae .bad
    cmp word [rec_small], DATA_BLOCK - DATA_START
    ja .bad
    cmp dword [rec_large], 10000h
    ja .bad
    movzx cx, byte [rec_words]
    shl cx, 1
    mov dx, words
    call read_exact
    movzx cx, byte [rec_outs]
    shl cx, 2
    mov dx, outs
    call read_exact
    ret
.bad:
    mov ax, ST_CALL_FILE
    jmp fail

; Clears what the previous call and this one use, then reads this call's data into place.
place_call:
    mov ax, [rec_small]
    add ax, DATA_START
    mov bx, ax
    cmp ax, [small_end]
    jae .small_clear
    mov ax, [small_end]
.small_clear:
    mov [small_end], bx
    mov cx, ax
    sub cx, DATA_START
    mov es, [small_seg]
    mov di, DATA_START
    xor al, al
    rep stosb

    mov eax, [rec_large]
    mov ebx, eax
    cmp eax, [large_end]
    jae .large_clear
    mov eax, [large_end]
.large_clear:
    mov [large_end], ebx
    mov es, [large_seg]
    xor di, di
    mov ecx, eax            ; at most 10000h bytes: at most 8000h words
    xor ax, ax
    shr ecx, 1
    jnc .large_even
    stosb
.large_even:
    rep stosw
    push ds
    pop es

    ; The data, straight into the blocks.
    mov cx, [rec_small]
    jcxz .small_done
    push ds
    mov ds, [small_seg]
    mov dx, DATA_START
    call read_exact_far
    pop ds
.small_done:
    mov ebx, [rec_large]
    xor dx, dx
.large_read:
    or ebx, ebx
    jz .large_done
    mov cx, 8000h
    cmp ebx, 8000h
    jae .chunk
    mov cx, bx
.chunk:
    movzx ecx, cx
    sub ebx, ecx
    push ebx
    push dx
    push ds
    mov ds, [large_seg]
    call read_exact_far
    pop ds
    pop dx
    pop ebx
    add dx, 8000h
    jmp .large_read
.large_done:
    ret

; Pushes the argument words (segment words named by the mask take the block's segment) and
; far-calls the slot.
make_call:
    movzx bx, byte [rec_slot]
    shl bx, 1
    mov ax, [entries + bx]
    mov [target], ax
    mov ax, [table_seg]
    mov [target + 2], ax
    mov [sp_before], sp
    movzx cx, byte [rec_words]
    xor si, si
    mov dx, [rec_mask]
.push:
    jcxz .call
    mov ax, [words + si]
    shr dx, 1
    jnc .plain
    mov ax, [small_seg]
    cmp word [words + si], 0
    je .plain
    mov ax, [large_seg]
.plain:
    push ax
    add si, 2
    dec cx
    jmp .push
.call:
    call far_call_checked
    jmp convention_kept

; AX, DX, then the bytes of each out field.
write_call_result:
    mov ax, [ret_ax]
    mov [result_words], ax
    mov ax, [ret_dx]
    mov [result_words + 2], ax
    mov dx, result_words
    mov cx, 4
    call write_results
    movzx cx, byte [rec_outs]
    xor si, si
.out:
    jcxz .done
    push cx
    push si
    mov dx, [outs + si]
    mov cx, [outs + si + 2]
    push ds
    mov ds, [small_seg]
    mov bx, [cs:results_file]
    mov ah, 40h
    int 21h
    pop ds
    call check_written
    pop si
    pop cx
    add si, 4
    dec cx
    jmp .out
.done:
    ret

; When the call file asks for it, the DriverState's bytes as the call left them end the
; call's record, read where the image's layout record says, as STATE.BIN is at the end.
write_call_state:
    test word [header + 8], FLAG_STATES
    jz .done
    mov dx, [state_offset]
    mov cx, [state_bytes]
    push ds
    mov ds, [data_seg]
    mov bx, [cs:results_file]
    mov ah, 40h
    int 21h
    pop ds
    call check_written
.done:
    ret

; ---- after the calls ----------------------------------------------------------------------
write_state:
    mov si, state_name
    mov ax, [data_seg]
    mov dx, [state_offset]
    mov cx, [state_bytes]
    jmp write_far_file

; The ScratchBuffer lies at the segment the call file names a place for in the DriverState.
write_scratch:
    test word [header + 8], FLAG_SCRATCH
    jz .done
    mov es, [data_seg]
    mov bx, [state_offset]
    add bx, [header + 14]
    mov ax, [es:bx]
    push ds
    pop es
    or ax, ax
    jz .done
    mov si, scratch_name
    xor dx, dx
    mov cx, 4000h
    call write_far_file
.done:
    ret

; After LoadEntry, with the header asking for it, the largest free block is cut to the
; paragraphs the header names, by a block held until the end: the driver's allocations then
; meet the free memory they meet on a machine with that much conventional memory.
hold_memory:
    mov dx, [header + 16]
    cmp dx, NO_HOLD
    je .done
    mov ah, 48h
    mov bx, 0FFFFh
    int 21h                 ; fails: BX the largest free block
    cmp bx, dx
    jb .short
    sub bx, dx
    jz .done                ; exactly that much already
    dec bx                  ; the held block's own control block
    jz .done                ; one paragraph over, which no block can take
    mov ah, 48h
    int 21h
    jc .short
.done:
    ret
.short:
    mov ax, ST_LOAD
    mov bx, 6
    jmp fail

; The four planes, read through the window as a program on a machine with the card reads
; them, when the card answers its query. Outside its mode the card's screen is shown for the
; reading by mode C2h, which does not clear it, and the mode the run ended in is set again
; after, again without clearing (bit 7).
write_planes:
    mov ah, 0Fh
    push bp
    int 10h
    pop bp
    mov [end_mode], al
    mov [end_page], bh
    mov ax, CARD_QUERY
    push bp
    int 10h
    pop bp
    cmp ax, CARD_QUERY
    je .done
    or ax, ax
    jz .done
    add ax, PLANE_SELECT
    mov [select_port], ax
    cmp byte [end_mode], CARD_MODE
    je .shown
    mov ax, CARD_MODE | 80h
    push bp
    int 10h
    pop bp
    ; The first read of each 4 KB page of the window after the mode set still reaches the
    ; VGA's text memory under DOSBox (its page translation is renewed at the first access):
    ; each page is read once before the planes are.
    push ds
    mov ax, WINDOW_SEG
    mov ds, ax
    xor si, si
    mov cx, 8
.touch:
    mov al, [si]
    add si, 1000h
    loop .touch
    pop ds
.shown:
    mov dx, planes_name
    call create_file
    mov [planes_file], ax
    mov byte [plane], 0
.plane:
    mov dx, [select_port]
    mov al, [plane]
    out dx, al
    ; Copied out of the window into the large block first, then written from there.
    push ds
    mov ax, WINDOW_SEG
    mov ds, ax
    mov es, [cs:large_seg]
    xor si, si
    xor di, di
    mov cx, PLANE_BYTES / 2
    rep movsw
    pop ds
    push ds
    pop es
    mov bx, [planes_file]
    xor dx, dx
    mov cx, PLANE_BYTES
    mov ax, [large_seg]
    call write_far
    inc byte [plane]
    cmp byte [plane], 4
    jb .plane
    mov bx, [planes_file]
    mov ah, 3Eh
    int 21h
    mov byte [end_planes], 1
    cmp byte [end_mode], CARD_MODE
    je .done
    ; The plane select as the run left it is not known to S4RUN: the driver's own state
    ; holds it, and nothing after the run reads the card.
    mov al, [end_mode]
    or al, 80h
    xor ah, ah
    push bp
    int 10h
    pop bp
    mov ah, 05h
    mov al, [end_page]
    push bp
    int 10h
    pop bp
.done:
    ret

; With the header asking for it, MEMORY.BIN: the first 1 MiB as DOS sees it at the end, in
; 32 KB writes from segment 0000h on.
write_memory:
    test word [header + 8], FLAG_MEMORY
    jz .done
    mov dx, memory_name
    call create_file
    mov [planes_file], ax
    xor ax, ax
.chunk:
    push ax
    mov bx, [planes_file]
    xor dx, dx
    mov cx, 8000h
    call write_far
    pop ax
    add ax, 800h
    jnz .chunk
    mov bx, [planes_file]
    mov ah, 3Eh
    int 21h
.done:
    ret

; ---- one far call and its convention -------------------------------------------------------
%include "convention.inc"

; After far_call_checked: a call that broke the convention ends the run, BX the detail.
convention_kept:
    or bx, bx
    jnz .broken
    ret
.broken:
    mov ax, ST_CONVENTION
    jmp fail

; ---- faults inside the driver --------------------------------------------------------------
; Every vector but the hardware interrupts', DOS's and the video BIOS's, and those that hold
; data rather than code, leads to a stub of its own here while S4RUN runs. A stub calls
; `vector_raised`, which ends the run when the driver raised the interrupt inside a call (the
; interrupted CS is the driver's; a divide error or invalid opcode wherever it happens in a
; call), and otherwise returns to the stub, which goes on to the vector's own handler with
; the flags and the stack as the interrupt left them.
STUB_BYTES      equ 8

hook_vectors:
    push ds
    push es
    xor ax, ax
    mov ds, ax
    push cs
    pop es
    xor si, si
    mov di, old_vectors
    mov cx, 512
    cli
    rep movsw               ; the table as it was, to go on to and to put back
    xor bx, bx
    mov ax, vector_stubs
.vector:
    cmp byte [cs:kept_vectors + bx], 0
    jne .next
    mov di, bx
    shl di, 2
    mov [di], ax
    mov [di + 2], cs
.next:
    add ax, STUB_BYTES
    inc bx
    cmp bx, 256
    jb .vector
    sti
    pop es
    pop ds
    mov byte [vectors_hooked], 1
    ret

; The vectors put back as they were: only those S4RUN changed, as DOS keeps its own.
unhook_vectors:
    push es
    xor ax, ax
    mov es, ax
    xor bx, bx
    cli
.vector:
    cmp byte [kept_vectors + bx], 0
    jne .next
    mov di, bx
    shl di, 2
    mov ax, [old_vectors + di]
    mov [es:di], ax
    mov ax, [old_vectors + di + 2]
    mov [es:di + 2], ax
.next:
    inc bx
    cmp bx, 256
    jb .vector
    sti
    pop es
    ret

; On the stack: the flags and BP saved here, the stub's return address, then the interrupted
; IP, CS and flags.
vector_raised:
    pushf
    push bp
    mov bp, sp
    push ax
    cmp byte [cs:in_call], 0
    je .go_on
    mov ax, [ss:bp + 4]     ; the stub's vector: (return address - stubs - 3) / STUB_BYTES
    sub ax, vector_stubs + 3
    shr ax, 3
    cmp ax, 0
    je .fault
    cmp ax, 6
    je .fault
    push ax
    mov ax, [ss:bp + 8]
    cmp ax, [cs:target + 2]
    pop ax
    je .fault
.go_on:
    pop ax
    pop bp
    popf
    ret
.fault:
    jmp fault

vector_stubs:
%assign v 0
%rep 256
    call vector_raised
    jmp far [cs:old_vectors + 4 * v]
%assign v v + 1
%endrep

fault:
    mov bx, cs
    mov ds, bx
    mov es, bx
    mov ss, bx
    mov sp, stack_top
    mov byte [in_call], 0
    sti
    cld
    mov bx, ax
    mov ax, ST_FAULT
    jmp fail

; ---- ending ---------------------------------------------------------------------------------
; AX the status, BX the detail: END.BIN is written and the run ends with exit code 1.
fail:
    mov [end_status], ax
    mov [end_detail], bx
    ; A failure before the text mode returns leaves the screen as it was; the mode and page
    ; reported are what the BIOS says now.
    mov ah, 0Fh
    int 10h
    mov [end_mode], al
    mov [end_page], bh
finish:
    mov eax, [call_index]
    mov [end_call], eax
    mov dx, end_name
    mov ah, 3Ch
    xor cx, cx
    int 21h
    jc .closed
    mov bx, ax
    mov dx, end_record
    mov cx, end_record_len
    mov ah, 40h
    int 21h
    mov ah, 3Eh
    int 21h
.closed:
    mov bx, [results_file]
    or bx, bx
    jz .restore
    mov ah, 3Eh
    int 21h
.restore:
    cmp byte [vectors_hooked], 0
    je .exit
    call unhook_vectors
.exit:
    mov es, [driver_seg]    ; the driver's block back to DOS (DOS frees it at exit anyway)
    mov ax, es
    or ax, ax
    jz .code
    mov ah, 49h
    int 21h
.code:
    mov al, 0
    cmp word [end_status], ST_DONE
    je .quit
    mov al, 1
.quit:
    mov ah, 4Ch
    int 21h

; ---- files ----------------------------------------------------------------------------------
; RESULTS.BIN's records so far handed to the operating system before the next call runs, so
; that a call that never returns leaves the records of the calls before it, and their count
; names it. DOSBox keeps a file's writes in a buffer that its commit (int 21h 68h) leaves
; alone, and writes them out on a seek: a seek to where the file stands.
commit_results:
    mov bx, [results_file]
    mov ax, 4201h
    xor cx, cx
    xor dx, dx
    int 21h
    jc .bad
    ret
.bad:
    mov ax, ST_WRITE
    mov bx, 1
    jmp fail

; DS:DX the name; AX the handle.
create_file:
    mov ah, 3Ch
    xor cx, cx
    int 21h
    jc .bad
    ret
.bad:
    mov ax, ST_WRITE
    mov bx, dx
    jmp fail

; The file named at DS:SI made of the CX bytes at AX:DX: created, written whole and closed.
write_far_file:
    push cx
    push dx
    push ax
    mov dx, si
    call create_file
    mov bx, ax
    pop ax
    pop dx
    pop cx
    call write_far
    mov ah, 3Eh
    int 21h
    ret

; The CX bytes at AX:DX to the open file BX, all of them, or the run ends.
write_far:
    push ds
    mov ds, ax
    mov ah, 40h
    int 21h
    pop ds
    jmp check_written

; DX the bytes, CX their count, into RESULTS.BIN.
write_results:
    mov bx, [results_file]
    mov ah, 40h
    int 21h
    ; falls through

; After int 21h 40h with CX asked: all of it written, or the run ends.
check_written:
    jc .bad
    cmp ax, cx
    jne .bad
    ret
.bad:
    mov ax, ST_WRITE
    mov bx, 0
    push cs
    pop ds
    jmp fail

; CX bytes from the call file to DS:DX (DS the host's own).
read_exact:
read_exact_far:
    mov bx, [cs:calls_file]
    mov ah, 3Fh
    int 21h
    jc .bad
    cmp ax, cx
    jne .bad
    ret
.bad:
    push cs
    pop ds
    mov ax, ST_CALL_FILE
    mov bx, 11
    jmp fail

%include "read_to_end.inc"

; ---- data ---------------------------------------------------------------------------------
drv_name        db 'C:\SIGMA400.DRV', 0
calls_name      db 'CALLS.BIN', 0
results_name    db 'RESULTS.BIN', 0
state_name      db 'STATE.BIN', 0
scratch_name    db 'SCRATCH.BIN', 0
planes_name     db 'PLANES.BIN', 0
end_name        db 'END.BIN', 0
memory_name     db 'MEMORY.BIN', 0

align 4
; The call file's header: tag, version, host magic, flags, call count, scratch field offset,
; the paragraphs to leave free after LoadEntry, 0.
header          times HEADER_BYTES db 0
; One call record's fixed part.
rec:
rec_slot        db 0
rec_words       db 0
rec_mask        dw 0
rec_outs        db 0
rec_reserved    db 0
rec_small       dw 0
rec_large       dd 0
words           times MAX_WORDS dw 0
outs            times MAX_OUTS * 2 dw 0

load_record     times 16 db 0
layout          times 18 db 0
result_words    dw 0, 0

; END.BIN
end_record:
end_status      dw 0FFFFh
end_detail      dw 0
end_call        dd 0
end_mode        db 0
end_page        db 0
end_planes      db 0
end_reserved    db 0
end_record_len  equ $ - end_record

align 4
call_index      dd 0
large_end       dd 0
got_ebp         dd 0
got_esi         dd 0
got_edi         dd 0
got_ebx         dd 0
target          dd 0
small_end       dw DATA_START
calls_file      dw 0
results_file    dw 0
planes_file     dw 0
drv_file        dw 0
small_seg       dw 0
large_seg       dw 0
driver_seg      dw 0
data_seg        dw 0
data_paragraph  dw 0
table_seg       dw 0
state_offset    dw 0
state_bytes     dw 0
select_port     dw 0
near_return     dw 0
sp_before       dw 0
ret_ax          dw 0
ret_dx          dw 0
got_sp          dw 0
got_ds          dw 0
got_es          dw 0
got_ss          dw 0
got_fs          dw 0
got_gs          dw 0
got_flags       dw 0
plane           db 0
vectors_hooked  db 0
in_call         db 0            ; a far call to the driver is under way
entries         times 52 dw 0
old_vectors     times 256 dd 0
; 1 for each vector left alone: the NMI, the hardware interrupts, the video BIOS (10h), DOS
; (21h) and DOS's own 22h-24h, and the vectors that point at tables (1Dh-1Fh, 41h, 43h, 46h).
kept_vectors:
%assign v 0
%rep 256
%if v == 2 || (v >= 8 && v <= 10h) || (v >= 1Dh && v <= 1Fh) || (v >= 21h && v <= 24h) || v == 41h || v == 43h || v == 46h || (v >= 70h && v <= 77h)
    db 1
%else
    db 0
%endif
%assign v v + 1
%endrep

align 2
stack           times 1024 db 0
stack_top:
