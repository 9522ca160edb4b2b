// MEMDUMP.COM, for tools/dos_size.sh: measures in DOSBox the conventional
// memory that a program holds while it waits for a key.
//
// It puts two keystrokes into the BIOS keyboard buffer (INT 16h AH=05h), so
// that a usage run of KORVANEK.EXE drops the first and reads the second,
// hooks INT 16h and stays resident. At the first INT 16h AH=00h (the usage
// run's key wait) it writes C:\MEMDUMP.BIN: the PSP of the running program
// (INT 21h AH=62h), then one record per memory control block: segment word,
// type byte ('M' or 'Z'), owner word, size word in paragraphs.
        .code16
        .text
        .globl _start
_start:
        jmp     Install

oldInt16:       .long 0
dumped:         .byte 0
dumpName:       .asciz "C:\\MEMDUMP.BIN"
        .equ kMaxRecords, 64
        .equ kRecordBytes, 7
record:         .space 2 + kMaxRecords * kRecordBytes

KeyboardHook:
        cmpb    $0x00, %ah
        jne     Chain
        cmpb    $0, %cs:dumped
        jne     Chain
        movb    $1, %cs:dumped
        pusha
        pushw   %ds
        pushw   %es
        pushw   %cs
        popw    %ds
        movb    $0x62, %ah              // INT 21h AH=62h: PSP of the running program
        int     $0x21
        movw    %bx, record
        movb    $0x52, %ah              // INT 21h AH=52h: list of lists in ES:BX
        int     $0x21
        movw    %es:-2(%bx), %ax        // first memory control block
        movw    $record + 2, %di
        movw    $kMaxRecords, %cx
1:      movw    %ax, %es
        movw    %ax, (%di)
        movb    %es:0, %dl
        movb    %dl, 2(%di)             // 'M', or 'Z' for the last block
        movw    %es:1, %dx
        movw    %dx, 3(%di)             // owner PSP, 0 when free
        movw    %es:3, %dx
        movw    %dx, 5(%di)             // size in paragraphs
        addw    $kRecordBytes, %di
        cmpb    $'Z', %es:0
        je      2f
        addw    %es:3, %ax
        incw    %ax
        loop    1b
2:      movb    $0x3C, %ah              // INT 21h AH=3Ch: create
        xorw    %cx, %cx
        movw    $dumpName, %dx
        int     $0x21
        jc      3f
        movw    %ax, %bx
        movw    %di, %cx
        subw    $record, %cx
        movw    $record, %dx
        movb    $0x40, %ah              // INT 21h AH=40h: write
        int     $0x21
        movb    $0x3E, %ah              // INT 21h AH=3Eh: close
        int     $0x21
3:      popw    %es
        popw    %ds
        popa
Chain:
        ljmp    *%cs:oldInt16

Install:
        movw    $0x0500, %ax            // INT 16h AH=05h: store keystroke CX
        movw    $0x3920, %cx            // space, twice
        int     $0x16
        movw    $0x0500, %ax
        movw    $0x3920, %cx
        int     $0x16
        movw    $0x3516, %ax            // INT 21h AH=35h: get vector 16h
        int     $0x21
        movw    %bx, oldInt16
        movw    %es, oldInt16 + 2
        movw    $KeyboardHook, %dx
        movw    $0x2516, %ax            // INT 21h AH=25h: set vector 16h
        int     $0x21
        movw    $Install + 15, %dx      // keep everything before Install
        movb    $4, %cl
        shrw    %cl, %dx
        movw    $0x3100, %ax            // INT 21h AH=31h: stay resident
        int     $0x21
