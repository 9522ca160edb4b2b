// Start-up of KORVANEK.EXE. DOS enters at PSP:0100 with CS = DS = ES = SS
// = PSP (see korvanek.ld) and SP at the top of the 16 KB stack.
//
// The compiled program is 80386 code, so the first stage uses only 8086
// instructions: it tells an 8086/8088 or 80286 by the FLAGS register and
// ends there with a message and exit code 3. On an 80386 or later it
// prepares the C++ environment and calls main().

#undef i386                     // the preprocessor defines it as 1

        .equ kOldCpuExitCode, 3
        .equ kBreakExitCode, 0xFF
        .equ kCriticalErrorFail, 3  // INT 24h answer: fail the call
        .equ kHighFlagBits, 0xF000

        .section .startup, "ax"
        .code16
        .arch i8086
        .globl _start
_start:
        // FLAGS bits 12-15: always set on an 8086/8088, never settable in
        // real mode on an 80286, settable on an 80386.
        pushf
        popw    %bx                     // BX: FLAGS as DOS left them
        movw    %bx, %ax
        andw    $~kHighFlagBits, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $kHighFlagBits, %ax
        cmpw    $kHighFlagBits, %ax
        je      OldProcessor            // 8086 or 8088
        movw    %bx, %ax
        orw     $kHighFlagBits, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        pushw   %bx
        popf                            // FLAGS back as they were
        testw   $kHighFlagBits, %ax
        jz      OldProcessor            // 80286
        jmp     Start386

OldProcessor:
        movw    $oldProcessorMessage, %dx
        movb    $0x09, %ah              // INT 21h AH=09h: write "$"-terminated text
        int     $0x21
        movw    $(0x4C00 + kOldCpuExitCode), %ax  // INT 21h AH=4Ch: exit
        int     $0x21

oldProcessorMessage:
        .ascii  "KORVANEK vyzaduje procesor 80386 nebo vyssi.\r\n$"

// ---- 80386 or later ---------------------------------------------------------

        .arch i386
Start386:
        movzwl  %sp, %esp               // compiled code addresses the stack by ESP
        cld

        // BSS is not in the file and DOS does not clear it.
        movw    $bssStart, %di
        movw    $bssEnd, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        // Static constructors.
        movw    $initArrayStart, %si
1:      cmpw    $initArrayEnd, %si
        jae     2f
        pushw   %si
        calll   *(%si)
        popw    %si
        addw    $4, %si
        jmp     1b
2:
        // Ctrl-C / Ctrl-Break and critical errors, program-wide. DOS puts
        // the old vectors back from the PSP when the program ends.
        movw    $BreakHandler, %dx
        movw    $0x2523, %ax            // INT 21h AH=25h: set vector 23h, DS:DX
        int     $0x21
        movw    $CriticalErrorHandler, %dx
        movw    $0x2524, %ax            // INT 21h AH=25h: set vector 24h, DS:DX
        int     $0x21

        calll   main
        movb    $0x4C, %ah              // INT 21h AH=4Ch: exit with main's AL
        int     $0x21

// INT 23h: Ctrl-C or Ctrl-Break seen by DOS during a request.
BreakHandler:
        movw    $(0x4C00 + kBreakExitCode), %ax  // INT 21h AH=4Ch: exit 255
        int     $0x21

// INT 24h: a device error (write protection, drive not ready). No prompt:
// the request fails with an error code like any other.
CriticalErrorHandler:
        movb    $kCriticalErrorFail, %al
        iretw
        .section .note.GNU-stack, "", @progbits
