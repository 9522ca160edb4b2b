; HelperClobbers(left DX:AX, right CX:BX) for LONGMATH.EXE: calls each
; 32-bit helper with the operands and with known values in the registers
; compiled code keeps across the call (SI, DI, BP, ES; DS = SS), and
; returns in AX a bit for each helper that changed one: bit 0 __U4M, bit 1
; __I4M, bit 2 __U4D, bit 3 __I4D. Keeps every register but AX.
        cpu 8086

segment _TEXT public class=CODE align=1
segment _BSS public class=BSS align=2
group DGROUP _BSS

extern __U4M, __I4M, __U4D, __I4D
global HelperClobbers_

segment _BSS
left:   resw 2
right:  resw 2
faults: resw 1

segment _TEXT

%macro CHECK 2
        mov     ax, [left]
        mov     dx, [left + 2]
        mov     bx, [right]
        mov     cx, [right + 2]
        mov     si, 5A5Ah
        mov     di, 0A5A5h
        mov     bp, 1234h
        push    ax
        mov     ax, 0040h
        mov     es, ax
        pop     ax
        call    %1
        xor     si, 5A5Ah
        xor     di, 0A5A5h
        xor     bp, 1234h
        or      si, di
        or      si, bp
        mov     ax, es
        xor     ax, 0040h
        or      si, ax
        mov     ax, ds
        mov     bx, ss
        xor     ax, bx
        or      si, ax
        jz      %%kept
        or      word [faults], %2
%%kept:
%endmacro

HelperClobbers_:
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    bp
        push    es
        mov     [left], ax
        mov     [left + 2], dx
        mov     [right], bx
        mov     [right + 2], cx
        mov     word [faults], 0
        CHECK   __U4M, 1
        CHECK   __I4M, 2
        CHECK   __U4D, 4
        CHECK   __I4D, 8
        mov     ax, [faults]
        pop     es
        pop     bp
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        ret
