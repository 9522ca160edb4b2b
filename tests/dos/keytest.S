// KEYTEST.COM: a small program that waits for keys the three ways a DOS
// program does, for testing the DOSBox harness on its own:
//   1. prints "A?" and reads a key (INT 16h AH=00h), shows it;
//   2. polls INT 16h AH=01h until a key waits, with a dot for every check
//      that found none, reads the key, shows it;
//   3. reads a line through DOS (INT 21h AH=0Ah), shows it in brackets,
//      then the time of day (INT 21h AH=2Ch) as hh:mm:ss.cc.
// Exit code: the character code of the first key.
        .code16
        .arch   i8086
        .text
        .globl _start
_start:
        movw    $0x0003, %ax            // INT 10h AX=0003h: text mode 3
        int     $0x10
        movw    $prompt, %dx
        movb    $0x09, %ah              // INT 21h AH=09h: print
        int     $0x21
        movb    $0x00, %ah              // INT 16h AH=00h: read a key
        int     $0x16
        movb    %al, firstKey
        call    ShowKey
1:      movb    $0x01, %ah              // INT 16h AH=01h: key waiting?
        int     $0x16
        jnz     4f
        movb    $'.', %al               // one dot for every check without a key
        call    ShowKey
        jmp     1b
4:
        movb    $0x00, %ah
        int     $0x16
        call    ShowKey
        movw    $line, %dx
        movb    $0x0A, %ah              // INT 21h AH=0Ah: buffered line input
        int     $0x21
        movb    $'[', %al
        call    ShowKey
        movw    $line + 2, %si
        movb    line + 1, %cl
        xorb    %ch, %ch
        jcxz    3f
2:      lodsb
        call    ShowKey
        loop    2b
3:      movb    $']', %al
        call    ShowKey
        movb    $0x2C, %ah              // INT 21h AH=2Ch: time of day
        int     $0x21
        movb    %ch, %al
        call    ShowNumber
        movb    $':', %al
        call    ShowKey
        movb    %cl, %al
        call    ShowNumber
        movb    $':', %al
        call    ShowKey
        movb    %dh, %al
        call    ShowNumber
        movb    $'.', %al
        call    ShowKey
        movb    %dl, %al
        call    ShowNumber
        movb    firstKey, %al
        movb    $0x4C, %ah              // INT 21h AH=4Ch
        int     $0x21

// Shows AL (0 to 99) as two decimal digits.
ShowNumber:
        pushw   %ax
        aam                             // AH = tens, AL = units
        pushw   %ax
        movb    %ah, %al
        addb    $'0', %al
        call    ShowKey
        popw    %ax
        addb    $'0', %al
        call    ShowKey
        popw    %ax
        ret

// Shows AL through INT 21h AH=02h.
ShowKey:
        pushw   %ax
        pushw   %dx
        movb    %al, %dl
        movb    $0x02, %ah              // INT 21h AH=02h: output a character
        int     $0x21
        popw    %dx
        popw    %ax
        ret

prompt:         .ascii "A?$"
firstKey:       .byte 0
line:           .byte 20, 0
                .space 21
