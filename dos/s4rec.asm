; S4REC.DRV: a recording driver. A host loads it as it loads the display driver, under the
; name it expects; it loads the real driver through DOS and passes every call on to it,
; keeping a record of each call in a file (docs/recording.md describes the file).
;
; At LoadEntry it reads S4REC_DRIVER (the real driver, default S4REAL.DRV), S4REC_FILE (the
; recording, default S4CALLS.REC) and S4REC_SYNC from the host's environment, loads the real
; driver into a DOS block of its own, calls the real LoadEntry with the host's own
; HandshakeRecord and then puts its own EntryTable into the record in place of the real one.
; The real driver's notice and result reach the host unchanged.
;
; Each slot's thunk near-calls rec_entry, which moves to the recorder's own stack, records the
; slot, its argument words and a copy of the data the slot reads, far-calls the real slot with
; the same words, records its AX, DX, flags and out fields, and returns to the host with the
; real slot's AX, BX, CX, DX and flags and the host's own other registers. The host's stack
; loses four bytes below its return address (the thunk's near return and the flags).
;
; Records are gathered in a buffer of BUF_BYTES and written when it fills, after CloseDisplay
; and ReleaseBuffers, and, with S4REC_SYNC=1, before and after every call. A failed write
; stops the recording: the file is cut back to its last whole record and its header marked
; cut. Nothing that goes wrong with the recording changes what the host gets back.
bits 16
cpu 386
org 0

%include "s4rec_slots.inc"  ; the slot table's facts and slot_info (dos/s4rec_gen.cpp)

BUF_BYTES       equ 512         ; the record buffer: one disk sector
STACK_BYTES     equ 512         ; the recorder's stack, on which the real driver runs too
NAME_BYTES      equ 80          ; a file name from the environment, its zero included
QUIET_MAGIC     equ 0A55Ah
LOUD_MAGIC      equ 0A55Bh
COLOURS         equ 16

; The recording's header (docs/recording.md).
REC_VERSION     equ 1
REC_HEADER      equ 16
RH_FLAGS        equ 10
RH_RECORDS      equ 12
RF_CUT          equ 1           ; the recorder could not write: the calls after the last
                                ; record are not in the file
; A record's parts.
MARK_CALL       equ 'R'
MARK_RESULT     equ 'A'
CF_CUT          equ 1           ; a data copy holds less than the slot reads

; slot_info's columns.
SI_KIND         equ 0
SI_DATA         equ 1
SI_AUX          equ 2           ; five words' indices
SI_OUTS         equ 7           ; then, for each out field, its word and its bytes
; data kinds
DK_COUNTED      equ 1
DK_ZERO         equ 2
DK_POINTS       equ 3
DK_BITS         equ 4

; the recorder's modes
MODE_NONE       equ 0           ; before LoadEntry
MODE_PASS       equ 1           ; the real driver is loaded
MODE_DEAD       equ 2           ; no real driver: every slot returns 0 and draws nothing

; ---- the head: same layout as the driver's -------------------------------------------------
head:
    jmp near load_thunk
    dw card_name - layout, (layout - head) >> 4
    times 7 - ($ - $$) db 0
    db 'S4REC recording driver', 13, 10, '$'
%include "s4rec_head.inc"       ; the EntryTable at 0080h and the slots' thunks

load_thunk:
    call rec_load_entry
    retf 4

; ---- entering and leaving ------------------------------------------------------------------
; On entry [sp] is the thunk's near return (its RETF n), [sp+2] and [sp+4] the host's return
; address, [sp+6] on the argument words, the last one pushed lowest.
; The caller's SS:SP kept in %1 and %2, the recorder's own stack taken, the caller's 32-bit
; registers and DS, ES pushed on it, DS = ES = CS.
%macro OWN_STACK 2
    mov [cs:%1], sp
    mov [cs:%2], ss
    mov [cs:scratch_ax], ax
    mov ax, cs
    mov ss, ax              ; the next instruction runs before any interrupt
    mov sp, stack_top
    mov ax, [cs:scratch_ax]
    pushad
    push ds
    push es
    mov ax, cs
    mov ds, ax
    mov es, ax
    cld
%endmacro

%macro ENTER_RECORDER 0
    OWN_STACK host_sp, host_ss
    push fs
    push gs
    mov [cs:frame], sp
%endmacro

; The host's registers as it made the call (the frame ENTER_RECORDER pushed), for the real
; slot, which then sees what it would see without the recorder.
%macro HOST_REGISTERS 0
    mov si, [cs:frame]      ; SS is CS: the frame is addressed through SS
    mov gs, [ss:si]
    mov fs, [ss:si + 2]
    mov es, [ss:si + 4]
    mov ds, [ss:si + 6]
    mov edi, [ss:si + 8]
    mov ebp, [ss:si + 16]
    mov ebx, [ss:si + 24]
    mov edx, [ss:si + 28]
    mov ecx, [ss:si + 32]
    mov eax, [ss:si + 36]
    mov esi, [ss:si + 12]
%endmacro

; Back to the host with the real slot's AX, BX, CX, DX and flags (r_eax ... r_flags).
%macro LEAVE_RECORDER 0
    pop gs
    pop fs
    pop es
    pop ds
    popad
    mov eax, [cs:r_eax]
    mov bx, [cs:r_ebx]      ; the high half stays the host's, as the convention keeps it
    mov ecx, [cs:r_ecx]
    mov edx, [cs:r_edx]
    mov ss, [cs:host_ss]    ; the next instruction runs before any interrupt
    mov sp, [cs:host_sp]
    push word [cs:r_flags]
    popf
    ret
%endmacro

; ---- a slot call ---------------------------------------------------------------------------
rec_entry:
    ENTER_RECORDER
    les bx, [host_sp]
    mov bx, [es:bx]         ; the thunk's RETF n
    push ds
    pop es
    movzx cx, byte [bx + 1]
    shr cx, 1
    mov [word_count], cx
    mov ax, bx
    sub ax, FIRST_THUNK + 3
    xor dx, dx
    mov si, THUNK_BYTES
    div si
    mov [slot], al
    ; The argument words in push order: the first pushed lies highest.
    push ds
    lds si, [host_sp]
    add si, 6
    add si, cx
    add si, cx
    mov di, words
    jcxz .copied
.copy:
    sub si, 2
    mov ax, [si]
    stosw
    loop .copy
.copied:
    pop ds

    cmp byte [mode], MODE_PASS
    je .pass
    ; No real driver: nothing is drawn, nothing recorded, 0 comes back.
    xor eax, eax
    mov [r_eax], eax
    mov [r_ebx], eax
    mov [r_ecx], eax
    mov [r_edx], eax
    pushf
    pop word [r_flags]
    LEAVE_RECORDER

.pass:
    cmp byte [recording], 0
    je .call
    call record_call
.call:
    ; The real slot, with the same words on the recorder's stack.
    mov cx, [word_count]
    mov si, words
    jcxz .pushed
.push:
    push word [si]
    add si, 2
    loop .push
.pushed:
    movzx bx, byte [slot]
    add bx, bx
    mov ax, [real_entries + bx]
    mov [target], ax
    HOST_REGISTERS
    call far [cs:target]
    mov [cs:r_eax], eax
    mov [cs:r_ebx], ebx
    mov [cs:r_ecx], ecx
    mov [cs:r_edx], edx
    pushf
    pop word [cs:r_flags]
    mov ax, cs
    mov ds, ax
    mov es, ax
    cld
    cmp byte [recording], 0
    je .done
    call record_result
.done:
    LEAVE_RECORDER

; ---- LoadEntry -----------------------------------------------------------------------------
rec_load_entry:
    ENTER_RECORDER
    les bx, [host_sp]
    les bx, [es:bx + 6]     ; the host's HandshakeRecord
    mov [hs_ptr], bx
    mov [hs_ptr + 2], es
    mov ax, [es:bx + 6]
    mov [host_magic], ax
    push ds
    pop es
    cmp byte [mode], MODE_NONE
    jne .again
    call read_environment
    ; A host other than the quiet one gave this driver more than it keeps: back to DOS with
    ; the rest first, so that the real driver finds room.
    cmp word [host_magic], QUIET_MAGIC
    je .load
    mov ah, 4Ah
    mov bx, RESIDENT_PARAGRAPHS
    int 21h
    push ds
    pop es
.load:
    call load_real
    jc .dead
    mov byte [mode], MODE_PASS
.again:
    cmp byte [mode], MODE_PASS
    jne .dead_again
    call call_real_load
    cmp byte [recording], 0
    jne .done
    cmp byte [tried_file], 0
    jne .done
    mov byte [tried_file], 1
    call open_recording
.done:
    LEAVE_RECORDER
.dead:
    mov byte [mode], MODE_DEAD
    mov dx, msg_no_driver
    call print
    mov si, driver_name
    call print_name
    mov dx, msg_nothing
    call print
.dead_again:
    ; A handshake as the driver's own, with this table, and the recorder's resident size.
    les bx, [hs_ptr]
    mov word [es:bx], INTERFACE_CODE
    mov word [es:bx + 2], ENTRY_TABLE
    mov [es:bx + 4], cs
    mov ax, [host_magic]
    cmp ax, QUIET_MAGIC
    je .colours
    cmp ax, LOUD_MAGIC
    jne .no_colours
.colours:
    mov word [es:bx + 8], COLOURS
.no_colours:
    push ds
    pop es
    xor eax, eax
    mov [r_ebx], eax
    mov [r_ecx], eax
    mov [r_edx], eax
    mov ax, RESIDENT_PARAGRAPHS
    mov [r_eax], eax
    pushf
    pop word [r_flags]
    LEAVE_RECORDER

; The real driver's LoadEntry with the host's record; then this EntryTable in place of its.
call_real_load:
    push word [hs_ptr + 2]
    push word [hs_ptr]
    mov word [target], 0
    call far [target]
    mov [cs:r_eax], eax
    mov [cs:r_ebx], ebx
    mov [cs:r_ecx], ecx
    mov [cs:r_edx], edx
    pushf
    pop word [cs:r_flags]
    mov ax, cs
    mov ds, ax
    mov es, ax
    cld
    ; The real EntryTable, copied; then this one in the record.
    push ds
    les bx, [hs_ptr]
    lds si, [es:bx + 2]
    mov ax, ds
    mov [cs:target + 2], ax
    mov di, real_entries
    push cs
    pop es
    mov cx, SLOT_COUNT
    rep movsw
    pop ds
    les bx, [hs_ptr]
    mov word [es:bx + 2], ENTRY_TABLE
    mov [es:bx + 4], cs
    ; The CardName pointer of the real driver, which its LoadEntry made absolute: a host
    ; that reads this header after the load finds the real driver's data through it.
    push ds
    mov ds, [real_seg]
    mov eax, [3]
    pop ds
    mov [3], eax
    push ds
    pop es
    ret

; ---- the recording file --------------------------------------------------------------------
open_recording:
    mov dx, file_name
    xor cx, cx
    mov ah, 3Ch
    int 21h
    jc .cannot
    mov [rec_handle], ax
    mov byte [recording], 1
    call hook_exit
    mov word [buf_used], 0
    xor eax, eax
    mov [file_pos], eax
    mov [records], eax
    mov [kept_records], eax
    mov dword [kept_end], REC_HEADER
    mov [whole_records], eax
    mov dword [whole_end], REC_HEADER
    ; The header.
    mov di, buffer
    mov eax, 'S4RC'
    stosd
    mov ax, REC_VERSION
    stosw
    mov ax, REC_HEADER
    stosw
    mov ax, [host_magic]
    stosw
    xor ax, ax
    stosw                   ; flags
    xor eax, eax
    stosd                   ; records
    mov word [buf_used], REC_HEADER
    call flush
    ret
.cannot:
    mov dx, msg_no_file
    call print
    mov si, file_name
    call print_name
    mov dx, msg_no_record
    call print
    ret

; The program's end through DOS (int 21h 00h, 31h, 4Ch) writes what the buffer holds first.
hook_exit:
    mov ax, 3521h
    int 21h
    mov [old_int21], bx
    mov [old_int21 + 2], es
    push ds
    pop es
    mov ax, 2521h
    mov dx, int21_hook
    int 21h
    mov byte [hooked], 1
    ret

int21_hook:
    cmp ah, 4Ch
    je .ending
    cmp ah, 31h
    je .ending
    test ah, ah
    jz .ending
    jmp far [cs:old_int21]
.ending:
    OWN_STACK exit_sp, exit_ss
    call finish_recording
    pop es
    pop ds
    popad
    mov ss, [cs:exit_ss]    ; the next instruction runs before any interrupt
    mov sp, [cs:exit_sp]
    jmp far [cs:old_int21]

; The program ends: the rest of the records to the file, the file closed, and int 21h given
; back where it is still this recorder's (the recorder's memory goes with the program).
finish_recording:
    cmp byte [recording], 0
    je .unhook
    call write_all
    cmp byte [recording], 0
    je .unhook
    mov byte [recording], 0
    mov bx, [rec_handle]
    mov ah, 3Eh
    int 21h
.unhook:
    cmp byte [hooked], 0
    je .done
    mov ax, 3521h
    int 21h
    cmp bx, int21_hook
    jne .done
    mov ax, es
    mov dx, cs
    cmp ax, dx
    jne .done
    push ds
    lds dx, [old_int21]
    mov ax, 2521h
    int 21h
    pop ds
    mov byte [hooked], 0
.done:
    push ds
    pop es
    ret

; Makes room for CX more bytes in the buffer (writing it out first when they do not fit).
reserve:
    mov ax, [buf_used]
    add ax, cx
    cmp ax, BUF_BYTES
    jbe .room
    call flush
.room:
    ret

; AL into the buffer, whose room was reserved.
put_byte:
    mov di, [buf_used]
    mov [buffer + di], al
    inc word [buf_used]
    ret

put_word:
    mov di, [buf_used]
    mov [buffer + di], ax
    add word [buf_used], 2
    ret

; The buffer to the file. A failure stops the recording.
flush:
    mov cx, [buf_used]
    jcxz .done
    mov dx, buffer
    call write_out
    mov word [buf_used], 0
.done:
    ret

; CX bytes from DS:DX (DS may be the host's) to the file; on a failure the recording stops.
write_out:
    cmp byte [cs:recording], 0
    je .done
    mov bx, [cs:rec_handle]
    mov ah, 40h
    int 21h
    jc .failed
    movzx eax, ax
    add [cs:file_pos], eax
    cmp ax, cx
    jne .failed
    ; The records whole before this position are now in the file.
    mov eax, [cs:whole_end]
    cmp eax, [cs:file_pos]
    ja .done
    mov [cs:kept_end], eax
    mov eax, [cs:whole_records]
    mov [cs:kept_records], eax
.done:
    ret
.failed:
    push ds
    push cs
    pop ds
    call stop_recording
    pop ds
    ret

; The recording cannot go on: the file cut back to its last whole record, its header marked
; cut, and closed. It is opened anew for that: a file system that has just failed a write may
; not write the handle's next bytes (DOSBox's FAT images drop them).
stop_recording:
    mov byte [recording], 0
    mov word [buf_used], 0
    mov bx, [rec_handle]
    mov ah, 3Eh
    int 21h
    mov ax, 3D01h
    mov dx, file_name
    int 21h
    jc .gone
    mov [rec_handle], ax
    mov bx, ax
    mov dx, [kept_end]
    mov cx, [kept_end + 2]
    mov ax, 4200h
    int 21h
    jc .header
    xor cx, cx
    mov ah, 40h             ; writing nothing ends the file here
    int 21h
.header:
    mov word [io_bytes], RF_CUT
    mov eax, [kept_records]
    mov [io_bytes + 2], eax
    mov bx, [rec_handle]
    xor cx, cx
    mov dx, RH_FLAGS
    mov ax, 4200h
    int 21h
    jc .close
    mov cx, 6
    mov dx, io_bytes
    mov ah, 40h
    int 21h
.close:
    mov bx, [rec_handle]
    mov ah, 3Eh
    int 21h
.gone:
    ret

; After a whole record: write the buffer only when the slot or S4REC_SYNC asks for it.
record_done:
    inc dword [records]
    mov eax, [records]
    mov [whole_records], eax
    movzx eax, word [buf_used]
    add eax, [file_pos]
    mov [whole_end], eax
    mov al, [slot]
    cmp al, FLUSH_SLOT_A
    je write_all
    cmp al, FLUSH_SLOT_B
    je write_all
    cmp byte [sync], 0
    jne write_all
    ret

; The buffer to the file, and the header's count of whole records, so that a reader can tell
; a cut file from a whole one; with S4REC_SYNC=1 committed to the disk.
write_all:
    call flush
    cmp byte [recording], 0
    je .done
    mov bx, [rec_handle]
    xor cx, cx
    mov dx, RH_RECORDS
    mov ax, 4200h
    int 21h
    jc .stop
    mov cx, 4
    mov dx, records
    mov ah, 40h
    int 21h
    jc .stop
    cmp ax, 4
    jne .stop
    mov dx, [file_pos]
    mov cx, [file_pos + 2]
    mov ax, 4200h
    int 21h
    jc .stop
    cmp byte [sync], 0
    je .done
    mov ah, 68h             ; commit the file to the disk (DOS 3.3 on; others ignore it)
    int 21h
.done:
    ret
.stop:
    call stop_recording
    ret

; ---- the record of a call ------------------------------------------------------------------
; The slot, its words and a copy of its data, before the call.
record_call:
    mov cx, [word_count]
    add cx, cx
    add cx, 4 + 8
    call reserve
    mov al, MARK_CALL
    call put_byte
    mov al, [slot]
    call put_byte
    mov al, [word_count]
    call put_byte
    movzx bx, byte [slot]
    imul bx, bx, SLOT_ROW_BYTES
    add bx, slot_info
    mov [row], bx
    xor al, al
    cmp byte [bx + SI_KIND], 0
    je .count
    inc al
.count:
    call put_byte
    mov cx, [word_count]
    mov si, words
    jcxz .words_done
.word:
    lodsw
    push cx
    push si
    call put_word
    pop si
    pop cx
    loop .word
.words_done:
    mov bx, [row]
    cmp byte [bx + SI_KIND], 0
    je .copied
    call record_data
.copied:
    cmp byte [sync], 0
    je .done
    call flush
.done:
    ret

; AL the index of an argument word: AX its value.
word_at:
    movzx si, al
    add si, si
    mov ax, [words + si]
    ret

; The data argument of the slot in [row]: its size as the slot reads it, then a copy of as
; much of it as its segment holds from the pointer on.
record_data:
    mov bx, [row]
    mov al, [bx + SI_DATA]
    call word_at
    mov [data_seg], ax
    mov al, [bx + SI_DATA]
    inc al
    call word_at
    mov [data_off], ax
    xor ecx, ecx            ; ECX: the bytes the slot reads
    mov fs, [data_seg]
    mov si, [data_off]
    mov al, [bx + SI_KIND]
    cmp al, DK_COUNTED
    je .counted
    cmp al, DK_ZERO
    je .zero
    cmp al, DK_POINTS
    je .points
    ; A bitmap: rows x bytesPerRow, or with a transform of 1 to 7 its source,
    ; (lastRow + 1) x (lastColumn div 8 + 1); above 7 nothing is drawn.
    mov al, [bx + SI_AUX + 4]
    call word_at
    test al, al
    jz .plain
    cmp al, 7
    ja .sized
    mov al, [bx + SI_AUX + 3]
    call word_at
    movzx ecx, ax
    inc ecx
    mov al, [bx + SI_AUX + 2]
    call word_at
    shr ax, 3
    movzx eax, ax
    inc eax
    imul ecx, eax
    jmp .sized
.plain:
    mov al, [bx + SI_AUX]
    call word_at
    movzx ecx, ax
    mov al, [bx + SI_AUX + 1]
    call word_at
    movzx eax, ax
    imul ecx, eax
    jmp .sized
.counted:
    ; The length byte and that many characters; with a length of 0 the byte after it too,
    ; which StrokeText reads for its marker (0, FFh).
    movzx ecx, byte [fs:si]
    inc ecx
    cmp ecx, 1
    jne .sized
    inc ecx
    jmp .sized
.zero:
    ; At most maxIndex + 1 characters, within 0 to 255, up to a zero byte, which is read.
    mov al, [bx + SI_AUX]
    call word_at
    movsx edx, ax
    inc edx
    jns .not_negative
    xor edx, edx
.not_negative:
    cmp edx, 255
    jbe .scan
    mov edx, 255
.scan:
    mov si, [data_off]
.scan_byte:
    cmp ecx, edx
    je .sized
    inc ecx
    cmp byte [fs:si], 0
    je .sized
    inc si
    jmp .scan_byte
.points:
    ; count pairs of words (one when count is 0 or below, 16,384 at most, as one segment
    ; holds), ended early by a pair (0, 0) after the first, which is read.
    mov al, [bx + SI_AUX]
    call word_at
    movsx edx, ax
    cmp edx, 1
    jge .some
    mov edx, 1
.some:
    cmp edx, 4000h
    jbe .pairs
    mov edx, 4000h
.pairs:
    mov ecx, 1
    mov si, [data_off]
.pair:
    cmp ecx, edx
    je .pairs_done
    add si, 4
    inc ecx
    mov al, [fs:si]
    or al, [fs:si + 1]
    or al, [fs:si + 2]
    or al, [fs:si + 3]
    jnz .pair
.pairs_done:
    shl ecx, 2
.sized:
    ; ECX wanted; what fits before the segment ends, and never more than 65,535.
    mov [wanted], ecx
    mov byte [copy_flags], 0
    movzx eax, word [data_off]
    neg eax
    add eax, 10000h
    cmp eax, 0FFFFh
    jbe .limit
    mov eax, 0FFFFh
.limit:
    cmp ecx, eax
    jbe .fits
    mov ecx, eax
    mov byte [copy_flags], CF_CUT
.fits:
    mov [copy_bytes], cx
    ; The copy's head, then its bytes.
    mov cx, 8
    call reserve
    mov bx, [row]
    mov al, [bx + SI_DATA]
    call put_byte
    mov al, [copy_flags]
    call put_byte
    mov ax, [copy_bytes]
    call put_word
    mov ax, [wanted]
    call put_word
    mov ax, [wanted + 2]
    call put_word
    mov cx, [copy_bytes]
    jcxz .done
    mov ax, [buf_used]
    add ax, cx
    jc .direct
    cmp ax, BUF_BYTES
    ja .direct
    mov di, buffer
    add di, [buf_used]
    add [buf_used], cx
    push ds
    mov si, [data_off]
    mov ds, [data_seg]
    rep movsb
    pop ds
.done:
    ret
.direct:
    ; Too large for the buffer: the buffer first, then the bytes straight from the host.
    call flush
    mov cx, [copy_bytes]
    mov dx, [data_off]
    push ds
    mov ds, [data_seg]
    call write_out
    pop ds
    ret

; The real slot's AX, DX, flags and out fields, after the call; then the record is whole.
record_result:
    mov cx, 8 + 2 * 8
    call reserve
    mov al, MARK_RESULT
    call put_byte
    mov ax, [r_eax]
    call put_word
    mov ax, [r_edx]
    call put_word
    mov ax, [r_flags]
    call put_word
    movzx bx, byte [slot]
    imul bx, bx, SLOT_ROW_BYTES
    add bx, slot_info
    mov [row], bx
    mov al, [bx + SI_OUTS]
    call put_byte
    movzx cx, byte [bx + SI_OUTS]
    lea bp, [bx + SI_OUTS + 1]
    jcxz .outs_done
.out:
    push cx
    mov al, [bp]
    call put_byte
    mov al, [bp + 1]
    call put_byte
    mov al, [bp]
    call word_at
    mov fs, ax
    mov al, [bp]
    inc al
    call word_at
    mov si, ax
    movzx cx, byte [bp + 1]
.out_byte:
    mov al, [fs:si]
    push cx
    call put_byte
    pop cx
    inc si
    loop .out_byte
    add bp, 2
    pop cx
    loop .out
.outs_done:
    call record_done
    ret


file_name       db 'S4CALLS.REC', 0
                times NAME_BYTES - ($ - file_name) db 0

; ---- the recorder's state (in the file, so that it starts known) ---------------------------
mode            db MODE_NONE
recording       db 0
tried_file      db 0
hooked          db 0
sync            db 0
slot            db 0
copy_flags      db 0
align 2
word_count      dw 0
row             dw 0
host_magic      dw 0
scratch_ax      dw 0
host_sp         dw 0
host_ss         dw 0
frame           dw 0            ; the host's registers on the recorder's stack
exit_sp         dw 0
exit_ss         dw 0
old_int21       dd 0
hs_ptr          dd 0
target          dd 0            ; the real slot: offset, segment
real_seg        dw 0
file_handle     dw 0
rec_handle      dw 0
buf_used        dw 0
data_seg        dw 0
data_off        dw 0
copy_bytes      dw 0
r_flags         dw 0
align 4
r_eax           dd 0
r_ebx           dd 0
r_ecx           dd 0
r_edx           dd 0
wanted          dd 0
file_pos        dd 0            ; bytes written to the file
records         dd 0            ; records begun and ended
kept_records    dd 0            ; whole records in the file
kept_end        dd 0            ; where the last of them ends
whole_records   dd 0            ; records whole in the file and the buffer
whole_end       dd 0            ; where the last of them ends
io_bytes        times 20 db 0
words           times MAX_WORDS dw 0
real_entries    times SLOT_COUNT dw 0
slot_info:
    SLOT_INFO

; ---- what only the first LoadEntry uses: the record buffer takes its place afterwards ----
; (the layout record and the driver's name at the end included: a host reads them from the
; file before the load, and after it follows the real driver's pointer in the header)
load_only:
; Loads the real driver's file into a block of its own: CF set when it cannot.
load_real:
    mov ax, 3D00h
    mov dx, driver_name
    int 21h
    jc .fail
    mov [file_handle], ax
    ; The layout record: the header's word at 5 is its paragraph in the file.
    mov bx, ax
    mov cx, 7
    mov dx, io_bytes
    mov ah, 3Fh
    int 21h
    jc .close
    cmp ax, 7
    jne .close
    mov dx, [io_bytes + 5]
    mov cx, dx
    shl dx, 4
    shr cx, 12
    mov ax, 4200h
    int 21h
    jc .close
    mov cx, 20
    mov dx, io_bytes
    mov ah, 3Fh
    int 21h
    jc .close
    cmp ax, 20
    jne .close
    cmp dword [io_bytes], 'S4IM'
    jne .close
    ; A block of the resident size, or of the file's if that is larger.
    mov eax, [io_bytes + 10]
    add eax, 15
    shr eax, 4
    cmp eax, 0FFFFh
    ja .close
    cmp ax, [io_bytes + 8]
    jae .size
    mov ax, [io_bytes + 8]
.size:
    push ax
    mov ax, 4200h
    xor cx, cx
    xor dx, dx
    int 21h
    pop cx
    jc .close
    mov bx, cx
    mov ah, 48h
    int 21h
    jc .close
    mov [real_seg], ax
    mov [target + 2], ax
    mov bx, [file_handle]
    call read_to_end
    jc .free
    mov bx, [file_handle]
    mov ah, 3Eh
    int 21h
    clc
    ret
.free:
    mov es, [real_seg]
    mov ah, 49h
    int 21h
    push ds
    pop es
.close:
    mov bx, [file_handle]
    mov ah, 3Eh
    int 21h
.fail:
    stc
    ret

; ---- the environment -----------------------------------------------------------------------
read_environment:
    mov si, env_driver
    mov di, driver_name
    call env_value
    mov si, env_file
    mov di, file_name
    call env_value
    mov si, env_sync
    mov di, io_bytes
    mov byte [io_bytes], 0
    call env_value
    cmp word [io_bytes], '1'    ; "1" and its zero
    jne .done
    mov byte [sync], 1
.done:
    ret

; The value of the variable whose "NAME=" is at DS:SI, to DS:DI (NAME_BYTES at most, zero
; ended); DS:DI is left as it was when the variable is not set or empty.
env_value:
    push ds
    mov ah, 62h
    int 21h                 ; BX the host's PSP
    mov es, bx
    mov es, [es:2Ch]        ; its environment
    xor bx, bx
    mov ax, es
    test ax, ax
    jz .none
.variable:
    cmp byte [es:bx], 0
    je .none
    push si
    push bx
.compare:
    lodsb
    cmp al, '='
    je .maybe
    cmp al, [es:bx]
    jne .next
    inc bx
    jmp .compare
.maybe:
    cmp byte [es:bx], '='
    jne .next
    inc bx
    cmp byte [es:bx], 0
    je .next
    add sp, 4
    ; Copy the value.
    mov cx, NAME_BYTES - 1
.value:
    mov al, [es:bx]
    mov [di], al
    inc bx
    inc di
    test al, al
    jz .found
    loop .value
    mov byte [di], 0
.found:
    pop ds
    push ds
    pop es
    ret
.next:
    pop bx
    pop si
.skip:
    inc bx
    cmp byte [es:bx - 1], 0
    jne .skip
    jmp .variable
.none:
    pop ds
    push ds
    pop es
    ret

; ---- messages ------------------------------------------------------------------------------
print:
    mov ah, 09h
    int 21h
    ret

; The zero-ended name at DS:SI, through DOS.
print_name:
    mov dx, si
    xor cx, cx
.length:
    lodsb
    test al, al
    jz .write
    inc cx
    jmp .length
.write:
    mov bx, 1
    mov ah, 40h
    int 21h
    ret

%include "read_to_end.inc"

; ---- text and names ------------------------------------------------------------------------
msg_no_driver   db 'S4REC: cannot load the display driver $'
msg_nothing     db '; the recorder draws nothing and records nothing', 13, 10, '$'
msg_no_file     db 'S4REC: cannot create the recording $'
msg_no_record   db '; the calls go on to the driver unrecorded', 13, 10, '$'
env_driver      db 'S4REC_DRIVER='
env_file        db 'S4REC_FILE='
env_sync        db 'S4REC_SYNC='
driver_name     db 'S4REAL.DRV', 0
                times NAME_BYTES - ($ - driver_name) db 0
; ---- the layout record: the driver's, for a host that reads it from the file ---------------
align 16
layout:
    db 'S4IM'
    dw 2
    dw (layout - head) >> 4
    dw RESIDENT_PARAGRAPHS
    dd file_end
    dw 0, 0                     ; no DriverState of its own
    dw STACK_BYTES
card_name       db 'S4REC recording driver', 0
file_end:

; ---- in memory only ------------------------------------------------------------------------
absolute file_end - head
; The buffer from load_only on: as far beyond the file's end as it reaches.
buffer          equ load_only
BUFFER_END      equ load_only - head + BUF_BYTES
                resb BUFFER_END > file_end - head ? BUFFER_END - (file_end - head) : 0
alignb 2
stack           resb STACK_BYTES
stack_top:
rec_end:

RESIDENT_PARAGRAPHS equ (rec_end + 15) >> 4
