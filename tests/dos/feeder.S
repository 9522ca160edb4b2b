// FEEDER.COM: a resident key feeder for running a program under DOSBox
// with scripted keys, and the recorder of the screen at every key wait.
//
//   FEEDER KEYS.BIN SNAP.BIN [/T] [/Ehhxxxx]
//                               load the key script, hook INT 16h and
//                               INT 21h, stay resident; /T: record the INT
//                               21h requests; /E: answer every request of
//                               function AH=hh itself, with CF set and
//                               AX=xxxx (hexadecimal), as a DOS that lacks
//                               it or refuses it
//   FEEDER /D SNAP.BIN          append the screen now (after the program
//                               has ended) and exit
//   FEEDER /T TRACE.BIN         write the requests recorded so far and exit
//
// Key script (KEYS.BIN), 16-bit little-endian words: the number of keys
// typed ahead, those keys, then for every key wait the number of keys of
// its burst and those keys. Each key is the AX that INT 16h AH=00h returns,
// except three marker words, acted on when they come to the head of the
// queue at a read or a check, and never handed out:
//   0000h  Break: the feeder executes INT 23h, as DOS does for Ctrl-Break
//          (DOSBox never does). A handler that returns goes on with the
//          next key. Only for the program's own INT 16h calls: ending the
//          program inside DOSBox's console input wrecks the machine.
//   FFFFh  critical error: the feeder executes INT 24h as DOS does for a
//          write-protected disk (AH=3Fh: disk, write, data area, fail,
//          retry and ignore allowed; AL=02h: drive C:; DI=0000h) and
//          records the screen after it in a 'C' record with the AL that
//          the handler answered.
//   FFFEh  fill the drive: the feeder writes C:\FILLER.BIN until the disk
//          takes less than asked, so that the program meets a full disk
//          from then on (on a drive that DOS keeps, not a host folder).
//
// Snapshot file (SNAP.BIN), records of 4004 bytes: 'S', kind ('W' at a key
// wait, 'F' for the final screen, 'C' after an INT 24h), cursor column and
// row of page 0 (BIOS data 0040:0050; in a 'C' record the handler's AL and
// 0), then the 4000 bytes of B800:0000.
//
// Key-wait rule, the same as the simulated PC's: the program waits for a
// key when it reads one (AH=00h/10h) with the queue empty, or after 8
// checks (AH=01h/11h) that found the queue empty, counted since the last
// read or the last delivery. At a wait the screen is recorded and the
// next burst goes into the queue; with no burst left the program is ended
// with exit code 254. DOSBox's own console input (INT 21h AH=0Ah, reads of
// CON) calls INT 16h from its service code at F000h, where ending the
// program would leave DOSBox's nested service call behind and wreck the
// machine: there the feeder hands out Enter to finish that input and ends
// the program at its next INT 16h or INT 21h call from its own code. The
// screen recorded at the wait is then the last one of the run.
//
// INT 21h AH=2Ch answers 12:34:56.78 (or the time the runner puts at
// timeMarker), so that a name built from the time of day repeats from run
// to run.
//
// Request trace (/T): the last 128 INT 21h requests of the programs that
// run, the feeder's own and those that do not return (AH=00h, 31h, 4Bh,
// 4Ch) left out, each recorded as it comes and completed with DOS's
// answer. TRACE.BIN: the number of requests recorded (stops at FFFFh), the
// offset in the ring of the next record, then the ring of 128 records of
// 32 bytes: AH, AL, BX, CX, DX, AX and FLAGS after the request, 1 when the
// feeder answered it (/E) else 0, a 0 byte, DS, and 16 bytes from DS:DX
// (the name, for a request that takes one).

        .code16
        .arch   i8086                   // runs on an 8086 too (DOSBox-X's cputype=8086)

// PUSHA/POPA came with the 80186: the registers one by one.
        .macro  PushAll
        pushw   %ax
        pushw   %cx
        pushw   %dx
        pushw   %bx
        pushw   %bp
        pushw   %si
        pushw   %di
        .endm
        .macro  PopAll
        popw    %di
        popw    %si
        popw    %bp
        popw    %bx
        popw    %dx
        popw    %cx
        popw    %ax
        .endm

        .text
        .globl _start
_start:
        jmp     Install

// ---- resident data --------------------------------------------------------

oldInt16:       .long 0
oldInt21:       .long 0
feederPsp:      .word 0
callerPsp:      .word 0
queueHead:      .word 0         // next key to hand out
queueTail:      .word 0         // end of the keys handed over so far
nextBurst:      .word 0         // count word of the next burst
scriptEnd:      .word 0
emptyChecks:    .word 0
callerCs:       .word 0         // CS of the latest INT 16h caller
endPending:     .byte 0         // end the program at the next chance
enterKey:       .word 0x1C0D
savedSp:        .word 0         // SP around a handler that may not return with IRET
recordHeader:   .byte 'S', 'W', 0, 0
snapshotPath:   .space 80
fillerPath:     .asciz "C:\\FILLER.BIN"
// The device header INT 24h points BP:SI at: the end of the chain, a block
// device, no routines.
deviceHeader:   .word 0xFFFF, 0xFFFF, 0x0000, 0, 0
                .byte 1
                .space 7
tracing:        .byte 0         // /T given
inOwnRequests:  .byte 1         // the feeder's own requests are not recorded
failFunction:   .byte 0         // /E: the function answered with failCode (0: none)
failCode:       .word 0
traceCount:     .word 0         // requests recorded (stops at FFFFh); traceNext follows
traceNext:      .word 0         // offset in traceRing of the next record
lastRecord:     .word 0         // the record StartRecord made

        .equ kWaitChecks, 8
        .equ kWaitingExitCode, 254
        .equ kZeroFlag, 0x40
        .equ kScriptMaxBytes, 8192
        .equ kServiceSegment, 0xF000    // DOSBox's BIOS and service code
        .equ kBreakWord, 0x0000
        .equ kCriticalErrorWord, 0xFFFF
        .equ kFillDriveWord, 0xFFFE
        .equ kCriticalErrorAx, 0x3F02   // disk write in the data area, fail/retry/ignore allowed; drive C:
        .equ kWriteProtected, 0x0000    // INT 24h error code in DI
        .equ kTraceRecordBytes, 32
        .equ kTraceBytes, 128 * kTraceRecordBytes
        .equ kCarryFlag, 0x0001

// ---- INT 16h --------------------------------------------------------------

KeyboardHook:
        pushw   %bp
        movw    %sp, %bp
        pushw   %ax
        movw    4(%bp), %ax             // the caller's CS on the stack
        movw    %ax, %cs:callerCs
        popw    %ax
        popw    %bp
        cmpb    $0, %cs:endPending
        je      0f
        cmpw    $kServiceSegment, %cs:callerCs
        jb      EndProgram
0:      cmpb    $0x00, %ah
        je      ReadKeyHook
        cmpb    $0x10, %ah
        je      ReadKeyHook
        cmpb    $0x01, %ah
        je      CheckKeyHook
        cmpb    $0x11, %ah
        je      CheckKeyHook
        ljmp    *%cs:oldInt16

// AH=00h/10h: wait for a key and remove it.
ReadKeyHook:
        pushw   %bx
1:      call    TakeMarkers
        movw    %cs:queueHead, %bx
        cmpw    %cs:queueTail, %bx
        jne     2f
        call    KeyWait
        jmp     1b
2:      movw    $0, %cs:emptyChecks
        movw    %cs:(%bx), %ax
        addw    $2, %bx
        movw    %bx, %cs:queueHead
        popw    %bx
        iret

// AH=01h/11h: ZF clear and AX = the key when one is waiting, ZF set when not.
CheckKeyHook:
        pushw   %bx
        call    TakeMarkers
        movw    %cs:queueHead, %bx
        cmpw    %cs:queueTail, %bx
        jne     3f
        // DOSBox-X's DOS looks at the keyboard (for Ctrl-C, Ctrl-S) while it
        // writes to the console: those checks are no wait of the program.
        cmpw    $kServiceSegment, %cs:callerCs
        jae     4f
        incw    %cs:emptyChecks
        cmpw    $kWaitChecks, %cs:emptyChecks
        jb      4f
        call    KeyWait
        movw    %cs:queueHead, %bx
        cmpw    %cs:queueTail, %bx
        jne     3f
4:      popw    %bx
        pushw   %bp
        movw    %sp, %bp
        orw     $kZeroFlag, 6(%bp)      // the caller's FLAGS on the stack
        popw    %bp
        iret
3:      movw    %cs:(%bx), %ax
        popw    %bx
        pushw   %bp
        movw    %sp, %bp
        andw    $~kZeroFlag, 6(%bp)
        popw    %bp
        iret

// Acts on the marker words at the head of the queue, one after another.
// Keeps every register.
TakeMarkers:
        pushw   %ax
        pushw   %bx
14:     movw    %cs:queueHead, %bx
        cmpw    %cs:queueTail, %bx
        je      16f
        movw    %cs:(%bx), %ax
        cmpw    $kBreakWord, %ax
        je      15f
        cmpw    $kFillDriveWord, %ax
        je      21f
        cmpw    $kCriticalErrorWord, %ax
        jne     16f
        addw    $2, %cs:queueHead
        call    RaiseCriticalError
        jmp     14b
21:     addw    $2, %cs:queueHead
        call    FillDrive
        jmp     14b
15:     addw    $2, %cs:queueHead
        PushAll
        pushw   %ds
        pushw   %es
        movw    %sp, %cs:savedSp
        int     $0x23                   // the program's Ctrl-C handler
        movw    %cs:savedSp, %sp        // it returned (IRET, or RETF with the flags left)
        popw    %es
        popw    %ds
        PopAll
        jmp     14b
16:     popw    %bx
        popw    %ax
        ret

// INT 24h as DOS makes it for a write to a write-protected disk, then a
// 'C' record with the answer. Keeps every register.
RaiseCriticalError:
        PushAll
        pushw   %ds
        pushw   %es
        movw    %sp, %cs:savedSp
        movw    $kCriticalErrorAx, %ax
        movw    $kWriteProtected, %di
        movw    %cs, %bp
        movw    $deviceHeader, %si
        int     $0x24                   // the program's critical error handler: AL = its answer
        movw    %cs:savedSp, %sp
        movb    %al, %ah
        movb    $'C', %al
        call    WriteSnapshot
        popw    %es
        popw    %ds
        PopAll
        ret

// The feeder's file requests run as its own process, so that the program's
// file handles are neither used nor counted. DS = CS; AX and BX are lost.
EnterFeederPsp:
        movb    $1, inOwnRequests
        movb    $0x51, %ah              // INT 21h AH=51h: get current PSP
        int     $0x21
        movw    %bx, callerPsp
        movb    $0x50, %ah              // INT 21h AH=50h: set current PSP
        movw    feederPsp, %bx
        int     $0x21
        ret

LeaveFeederPsp:
        movb    $0x50, %ah              // INT 21h AH=50h: back to the caller's PSP
        movw    callerPsp, %bx
        int     $0x21
        movb    $0, inOwnRequests
        ret

// Fills drive C: with copies of the screen's 4000 bytes as C:\FILLER.BIN,
// as the feeder's own process, until a write takes less. Keeps every
// register.
FillDrive:
        PushAll
        pushw   %ds
        pushw   %cs
        popw    %ds
        call    EnterFeederPsp
        movb    $0x3C, %ah              // INT 21h AH=3Ch: create
        xorw    %cx, %cx
        movw    $fillerPath, %dx
        int     $0x21
        jc      19f
        movw    %ax, %bx
        pushw   %ds
        movw    $0xB800, %dx
        movw    %dx, %ds
        xorw    %dx, %dx
18:     movw    $4000, %cx
        movb    $0x40, %ah              // INT 21h AH=40h: write
        int     $0x21
        jc      20f
        cmpw    %cx, %ax
        je      18b                     // until the disk takes less than asked
20:     popw    %ds
        movb    $0x3E, %ah              // INT 21h AH=3Eh: close
        int     $0x21
19:     call    LeaveFeederPsp
        popw    %ds
        PopAll
        ret

// The program waits for a key: record the screen, then hand over the next
// burst, or end the program when the script has none left.
KeyWait:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        movw    $0, %cs:emptyChecks
        movb    $'W', %al
        call    WriteSnapshot
        movw    %cs:nextBurst, %bx
        cmpw    %cs:scriptEnd, %bx
        jae     5f
        movw    %cs:(%bx), %cx
        addw    $2, %bx
        movw    %bx, %cs:queueHead
        shlw    $1, %cx
        addw    %cx, %bx
        movw    %bx, %cs:queueTail
        movw    %bx, %cs:nextBurst
        popw    %cx
        popw    %bx
        popw    %ax
        ret
5:      cmpw    $kServiceSegment, %cs:callerCs
        jb      EndProgram
        movb    $1, %cs:endPending      // inside DOSBox's console input
        movw    $enterKey, %cs:queueHead
        movw    $enterKey + 2, %cs:queueTail
        popw    %cx
        popw    %bx
        popw    %ax
        ret

// Ends the program that waits for a key the script does not have.
EndProgram:
        movb    $0, %cs:endPending
        movw    $0x4C00 + kWaitingExitCode, %ax  // INT 21h AH=4Ch: end the program
        pushf
        lcall   *%cs:oldInt21

// Appends one record to the snapshot file; AL = kind, AH = the answer in a
// 'C' record. Runs as the feeder's own process (INT 21h AH=50h) so that the
// program's file handles are neither used nor counted. Keeps every register.
WriteSnapshot:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        pushw   %cs
        popw    %ds
        movb    %al, recordHeader + 1
        movb    %ah, %bl
        xorb    %bh, %bh
        cmpb    $'C', %al
        je      17f
        pushw   %ds
        movw    $0x40, %bx
        movw    %bx, %ds
        movw    0x50, %bx               // BIOS data: cursor of page 0, column then row
        popw    %ds
17:     movw    %bx, recordHeader + 2
        call    EnterFeederPsp
        movw    $0x3D01, %ax            // INT 21h AH=3Dh: open for writing
        movw    $snapshotPath, %dx
        int     $0x21
        jnc     6f
        movb    $0x3C, %ah              // INT 21h AH=3Ch: create
        xorw    %cx, %cx
        int     $0x21
        jc      7f
6:      movw    %ax, %bx
        movw    $0x4202, %ax            // INT 21h AH=42h: seek to the end
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        movb    $0x40, %ah              // INT 21h AH=40h: write the header
        movw    $4, %cx
        movw    $recordHeader, %dx
        int     $0x21
        pushw   %ds
        movw    $0xB800, %dx
        movw    %dx, %ds
        xorw    %dx, %dx
        movw    $4000, %cx
        movb    $0x40, %ah              // INT 21h AH=40h: write B800:0000
        int     $0x21
        popw    %ds
        movb    $0x3E, %ah              // INT 21h AH=3Eh: close
        int     $0x21
7:      call    LeaveFeederPsp
        popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        ret

// ---- INT 21h --------------------------------------------------------------

DosHook:
        cmpb    $0, %cs:endPending
        jne     12f
13:     cmpb    $0x2C, %ah
        je      8f
        cmpb    $0, %ah                 // AH=00h is never answered here: failFunction 0 is none
        je      22f
        cmpb    %cs:failFunction, %ah
        je      FailRequest
        cmpb    $0, %cs:tracing
        je      22f
        cmpb    $0, %cs:inOwnRequests
        jne     22f
        cmpb    $0x31, %ah              // stay resident, exec, end: they do not return here
        je      22f
        cmpb    $0x4B, %ah
        je      22f
        cmpb    $0x4C, %ah
        jne     TraceRequest
22:     ljmp    *%cs:oldInt21
12:     pushw   %bp
        movw    %sp, %bp
        cmpw    $kServiceSegment, 4(%bp)
        popw    %bp
        jae     13b
        jmp     EndProgram
8:      movw    %cs:timeCx, %cx         // AH=2Ch: CH hours, CL minutes
        movw    %cs:timeDx, %dx         // DH seconds, DL hundredths
        xorb    %al, %al
        iret

// The time of day AH=2Ch answers: 12:34:56.78. The test runner puts a
// scenario's own time here in its copy of FEEDER.COM, found by the marker.
timeMarker:     .ascii "TIME"
timeCx:         .word 0x0C22
timeDx:         .word 0x384E

// A recorded request: DOS answers it, then its AX and FLAGS complete the
// record, and the caller gets DOS's flags.
TraceRequest:
        call    StartRecord
        pushw   %cs:lastRecord
        pushf
        lcall   *%cs:oldInt21
        // The stack: the record, then the caller's IP, CS and FLAGS.
        pushw   %bp
        movw    %sp, %bp
        pushw   %bx
        pushf
        movw    2(%bp), %bx
        movw    %ax, %cs:8(%bx)
        popw    %cs:10(%bx)             // DOS's flags, which nothing below changes
        popw    %bx
        pushw   (%bp)                   // BP over the record's word, then both off
        popw    2(%bp)
        popw    %bp
        popw    %bp
        lret    $2

// /E: the request fails with failCode, DOS never sees it.
FailRequest:
        cmpb    $0, %cs:tracing
        je      24f
        call    StartRecord
        pushw   %bx
        movw    %cs:lastRecord, %bx
        movw    %cs:failCode, %ax
        movw    %ax, %cs:8(%bx)
        movw    $kCarryFlag, %cs:10(%bx)
        movb    $1, %cs:12(%bx)
        popw    %bx
24:     movw    %cs:failCode, %ax
        pushw   %bp
        movw    %sp, %bp
        orw     $kCarryFlag, 6(%bp)     // the caller's FLAGS on the stack
        popw    %bp
        iret

// Records the request in the ring (lastRecord: its address). Keeps every
// register and the flags.
StartRecord:
        pushf
        pushw   %cx
        pushw   %si
        pushw   %di
        pushw   %es
        pushw   %cs
        popw    %es
        movw    %cs:traceNext, %di
        addw    $traceRing, %di
        movw    %di, %cs:lastRecord
        movb    %ah, %es:(%di)
        movb    %al, %es:1(%di)
        movw    %bx, %es:2(%di)
        movw    %cx, %es:4(%di)
        movw    %dx, %es:6(%di)
        movw    $0, %es:8(%di)
        movw    $0, %es:10(%di)
        movw    $0, %es:12(%di)
        movw    %ds, %es:14(%di)
        addw    $16, %di
        movw    %dx, %si
        movw    $16, %cx
        cld
        rep movsb                       // DS:DX, 16 bytes
        subw    $traceRing, %di
        cmpw    $kTraceBytes, %di
        jb      25f
        xorw    %di, %di
25:     movw    %di, %cs:traceNext
        incw    %cs:traceCount
        jnz     26f
        decw    %cs:traceCount
26:     popw    %es
        popw    %di
        popw    %si
        popw    %cx
        popf
        ret

residentEnd:

// ---- installation (transient) ---------------------------------------------

Install:
        cld
        movw    %cs, feederPsp
        movw    $0x81, %si              // command tail
        movw    $firstWord, %di
        call    TakeWord
        movw    $snapshotPath, %di
        call    TakeWord
        cmpb    $0, snapshotPath
        je      UsageFault
        cmpb    $0, firstWord + 2
        jne     TakeOptions
        movw    firstWord, %ax
        andw    $0xDFFF, %ax            // upper-case the letter
        cmpw    $('T' << 8 | '/'), %ax
        je      WriteTrace
        cmpw    $('D' << 8 | '/'), %ax
        jne     TakeOptions
        movb    $'F', %al
        call    WriteSnapshot
        movw    $0x4C00, %ax            // INT 21h AH=4Ch
        int     $0x21

// /T and /Ehhxxxx after the two paths.
TakeOptions:
        movw    $optionWord, %di
        call    TakeWord
        cmpb    $0, optionWord
        je      LoadScript
        movw    optionWord, %ax
        andw    $0xDFFF, %ax
        cmpw    $('T' << 8 | '/'), %ax
        jne     27f
        cmpb    $0, optionWord + 2
        jne     UsageFault
        movb    $1, tracing
        jmp     TakeOptions
27:     cmpw    $('E' << 8 | '/'), %ax
        jne     UsageFault
        pushw   %si
        movw    $optionWord + 2, %si
        movw    $2, %cx
        call    ParseHex
        jc      UsageFault
        movb    %dl, failFunction
        movw    $4, %cx
        call    ParseHex
        jc      UsageFault
        movw    %dx, failCode
        cmpb    $0, (%si)
        jne     UsageFault
        popw    %si
        jmp     TakeOptions

// FEEDER /T: the resident feeder's trace (found through the INT 21h
// vector, which it holds) into the file, its recording stopped first.
WriteTrace:
        movw    $0x3521, %ax            // INT 21h AH=35h: get vector 21h
        int     $0x21
        cmpw    $DosHook, %bx
        jne     TraceFault
        movb    $0, %es:tracing
        movb    $0x3C, %ah              // INT 21h AH=3Ch: create
        xorw    %cx, %cx
        movw    $snapshotPath, %dx
        int     $0x21
        jc      TraceFault
        movw    %ax, %bx
        pushw   %es
        popw    %ds
        movb    $0x40, %ah              // INT 21h AH=40h: traceCount and traceNext
        movw    $4, %cx
        movw    $traceCount, %dx
        int     $0x21
        jc      TraceFault
        movb    $0x40, %ah              // INT 21h AH=40h: the ring
        movw    $kTraceBytes, %cx
        movw    $traceRing, %dx
        int     $0x21
        jc      TraceFault
        movb    $0x3E, %ah              // INT 21h AH=3Eh: close
        int     $0x21
        movw    $0x4C00, %ax            // INT 21h AH=4Ch
        int     $0x21
TraceFault:
        pushw   %cs
        popw    %ds
        movw    $traceText, %dx
        jmp     Fail

LoadScript:
        movw    $0x3D00, %ax            // INT 21h AH=3Dh: open for reading
        movw    $firstWord, %dx
        int     $0x21
        jc      ScriptFault
        movw    %ax, %bx
        movb    $0x3F, %ah              // INT 21h AH=3Fh: read
        movw    $kScriptMaxBytes + 1, %cx
        movw    $script, %dx
        int     $0x21
        jc      ScriptFault
        pushw   %ax
        movb    $0x3E, %ah              // INT 21h AH=3Eh: close
        int     $0x21
        popw    %cx
        cmpw    $kScriptMaxBytes, %cx
        ja      ScriptFault
        cmpw    $2, %cx
        jb      ScriptFault
        testb   $1, %cl
        jnz     ScriptFault
        movw    $script, %bx
        addw    %bx, %cx
        movw    %cx, scriptEnd
        movw    (%bx), %ax              // keys typed ahead
        addw    $2, %bx
        movw    %bx, queueHead
        shlw    $1, %ax
        addw    %ax, %bx
        cmpw    %cx, %bx
        ja      ScriptFault
        movw    %bx, queueTail
        movw    %bx, nextBurst

        movw    $0x3516, %ax            // INT 21h AH=35h: get vector 16h
        int     $0x21
        movw    %bx, oldInt16
        movw    %es, oldInt16 + 2
        movw    $0x3521, %ax            // INT 21h AH=35h: get vector 21h
        int     $0x21
        movw    %bx, oldInt21
        movw    %es, oldInt21 + 2
        pushw   %cs
        popw    %es
        movw    $0x2516, %ax            // INT 21h AH=25h: set vector 16h
        movw    $KeyboardHook, %dx
        int     $0x21
        movw    $0x2521, %ax            // INT 21h AH=25h: set vector 21h
        movw    $DosHook, %dx
        int     $0x21
        movw    0x2C, %es               // the environment is not needed
        movb    $0x49, %ah              // INT 21h AH=49h: free it
        int     $0x21
        movb    $0, inOwnRequests       // from here on the program's requests
        movw    $traceRing + kTraceBytes + 15, %dx
        movb    $4, %cl
        shrw    %cl, %dx                // paragraphs to keep
        movw    $0x3100, %ax            // INT 21h AH=31h: stay resident
        int     $0x21

UsageFault:
        movw    $usageText, %dx
        jmp     Fail
ScriptFault:
        movw    $scriptText, %dx
Fail:   movb    $0x09, %ah              // INT 21h AH=09h: print
        int     $0x21
        movw    $0x4C01, %ax            // INT 21h AH=4Ch, exit code 1
        int     $0x21

// DX = the CX hexadecimal digits at SI (SI moves past them); CF set when
// one is no digit.
ParseHex:
        xorw    %dx, %dx
28:     lodsb
        cmpb    $'9', %al
        ja      29f
        subb    $'0', %al
        jb      31f
        jmp     30f
29:     andb    $0xDF, %al              // upper-case
        subb    $'A' - 10, %al
        cmpb    $10, %al
        jb      31f
30:     cmpb    $16, %al
        jae     31f
        shlw    $1, %dx
        shlw    $1, %dx
        shlw    $1, %dx
        shlw    $1, %dx
        orb     %al, %dl
        loop    28b
        clc
        ret
31:     stc
        ret

// Copies the next word of the command tail at SI to DI as ASCIIZ
// (at most 79 characters).
TakeWord:
        movw    $79, %cx
9:      lodsb
        cmpb    $' ', %al
        je      9b
        cmpb    $'\t', %al
        je      9b
10:     cmpb    $' ', %al
        jbe     11f
        stosb
        lodsb
        loop    10b
11:     decw    %si
        movb    $0, (%di)
        ret

usageText:      .ascii "FEEDER KEYS.BIN SNAP.BIN [/T] [/Ehhxxxx]  or  FEEDER /D SNAP.BIN  or  FEEDER /T TRACE.BIN\r\n$"
scriptText:     .ascii "FEEDER: cannot load the key script\r\n$"
traceText:      .ascii "FEEDER: no resident feeder's trace written\r\n$"
firstWord:      .space 80
optionWord:     .space 80

        .balign 16
script:
// The trace ring lies past the key script's room, in the memory kept resident.
        .equ traceRing, script + kScriptMaxBytes + 16
