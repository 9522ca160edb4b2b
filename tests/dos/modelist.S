// MODELIST.COM: lists the VESA modes 100h to 1FFh that the video BIOS
// reports as supported, for checking the program's mode flags against the
// BIOS itself. For each mode it clears the whole 256-byte buffer, asks for
// the mode information (INT 10h AX=4F01h) and takes bit 0 of the mode
// attributes, so that a call that fails without writing the buffer reads as
// unsupported. It writes MODES.BIN in the current directory: 256 bytes,
// byte i is 1 when mode 100h + i is supported, otherwise 0.
// Exit code: 0, or 1 when the file could not be written.
        .code16
        .arch   i8086
        .text
        .globl _start
_start:
        cld
        xorw    %bx, %bx                // BX: mode index 0 to 255
1:      movw    $buffer, %di            // a COM program: ES = DS
        movw    $128, %cx
        xorw    %ax, %ax
        rep stosw
        pushw   %bx
        movw    %bx, %cx
        addw    $0x100, %cx
        movw    $buffer, %di
        movw    $0x4F01, %ax            // INT 10h AX=4F01h: mode information, CX, ES:DI
        int     $0x10
        popw    %bx
        movb    buffer, %al
        andb    $1, %al
        movb    %al, flags(%bx)
        incw    %bx
        cmpw    $256, %bx
        jb      1b

        movw    $name, %dx
        xorw    %cx, %cx
        movb    $0x3C, %ah              // INT 21h AH=3Ch: create the file
        int     $0x21
        jc      9f
        movw    %ax, %bx
        movw    $flags, %dx
        movw    $256, %cx
        movb    $0x40, %ah              // INT 21h AH=40h: write
        int     $0x21
        jc      9f
        cmpw    $256, %ax
        jne     9f
        movb    $0x3E, %ah              // INT 21h AH=3Eh: close
        int     $0x21
        jc      9f
        movw    $0x4C00, %ax            // INT 21h AH=4Ch: exit code 0
        int     $0x21
9:      movw    $0x4C01, %ax            // exit code 1
        int     $0x21

name:           .asciz "MODES.BIN"
flags:          .space 256
buffer:         .space 256
