; Start-up of KORVANEK.EXE, a small-model DOS program: one code segment
; (_TEXT) and DGROUP for data, BSS and the stack, in that order, the stack
; last. DOS enters at ..start with DS = ES = PSP and gives the program all
; the memory it has; the block is cut back to the program's own size so that
; the heap can be asked of DOS (platform/dos/heap.cpp).
;
; Only 8086 instructions: the processor is told apart later, by the FLAGS
; test of the program's logic.
        cpu 8086

kStackBytes        equ 16384
kBreakExitCode     equ 0FFh
kCriticalErrorFail equ 3        ; INT 24h answer: fail the request

segment _TEXT public class=CODE align=1
segment _DATA public class=DATA align=2
segment _BSS  public class=BSS align=2
segment STACK stack class=STACK align=16
group DGROUP _DATA _BSS STACK

extern StartProgram_            ; platform/dos/main.cpp, never returns
global _pspSegment
global StartUp, BreakHandler, CriticalErrorHandler  ; named in the map


segment _TEXT
..start:
StartUp:
        mov     ax, DGROUP
        cli                             ; some 8088s take an interrupt right after MOV SS
        mov     ss, ax
        mov     sp, stackTop
        sti
        mov     ds, ax

        ; The program needs DOS 3.0 (INT 24h's "fail" answer, INT 2Fh for
        ; XMS): asked before any other request reaches DOS. INT 21h AH=30h
        ; gives the major version in AL, 0 on DOS 1.x (and changes BX and
        ; CX). An older DOS gets one line by AH=09h, which every DOS has,
        ; and the program ends without touching the screen: by AH=4Ch with
        ; exit code 2 from DOS 2.0 on; DOS 1.x has no exit code, so there
        ; the end is the INT 20h at PSP:0000, reached by a far return, with
        ; CS = PSP as INT 20h needs.
        mov     ah, 30h
        int     21h
        cmp     al, 3
        jae     dosVersionKnown
        xchg    ax, bx                  ; BL: the major version
        mov     dx, needsDos3
        mov     ah, 09h                 ; INT 21h AH=09h: DS:DX, up to "$"
        int     21h
        cmp     bl, 2
        jb      endOnDos1
        mov     ax, 4C02h               ; INT 21h AH=4Ch: exit code 2
        int     21h
endOnDos1:
        push    es                      ; the PSP, as DOS starts the program
        xor     ax, ax
        push    ax
        retf                            ; to PSP:0000, INT 20h
dosVersionKnown:
        mov     bx, es                  ; BX: the PSP

        ; BSS is not in the file and DOS does not clear it. ES:DI over
        ; DGROUP from the BSS to the bottom of the stack.
        push    ds
        pop     es
        mov     di, bssStart
        mov     cx, stackBottom
        sub     cx, di
        xor     al, al
        cld
        rep stosb
        mov     [_pspSegment], bx

        ; Keep of the memory DOS gave only PSP, code and DGROUP up to the
        ; top of the stack: INT 21h AH=4Ah, ES = PSP, BX = paragraphs. A
        ; shrink cannot fail; if it did, the heap request would be refused
        ; and the program would report a heap of 0 bytes.
        mov     es, bx
        mov     bx, stackTop + 15
        mov     cl, 4
        shr     bx, cl
        mov     ax, ss
        add     bx, ax
        sub     bx, [_pspSegment]
        mov     ah, 4Ah
        int     21h
        push    ds
        pop     es                      ; ES = DS from here on: string instructions

        ; Ctrl-C / Ctrl-Break and critical errors, program-wide. DOS puts the
        ; old vectors back from the PSP when the program ends.
        push    ds
        push    cs
        pop     ds
        mov     dx, BreakHandler
        mov     ax, 2523h               ; INT 21h AH=25h: set vector 23h to DS:DX
        int     21h
        mov     dx, CriticalErrorHandler
        mov     ax, 2524h               ; INT 21h AH=25h: set vector 24h to DS:DX
        int     21h
        pop     ds

        jmp     StartProgram_

; INT 23h: Ctrl-C or Ctrl-Break seen by DOS during a request.
BreakHandler:
        mov     ax, 4C00h + kBreakExitCode    ; INT 21h AH=4Ch: exit 255
        int     21h

; INT 24h: a device error (write protection, drive not ready). No prompt:
; the request fails with an error code like any other.
CriticalErrorHandler:
        mov     al, kCriticalErrorFail
        iret

segment _DATA
_pspSegment:    dw 0            ; the PSP: command tail at 80h
needsDos3:      db "Program vyzaduje DOS 3.0 nebo novejsi", 13, 10, "$"

segment _BSS
bssStart:

segment STACK
stackBottom:
        resb    kStackBytes
stackTop:
