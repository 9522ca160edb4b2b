; The 32-bit multiply and divide that Open Watcom's 16-bit code calls instead
; of inlining them. Its register convention (the code generator's run-time
; routine table): left operand DX:AX, right operand CX:BX; the product or
; quotient comes back in DX:AX, the remainder in CX:BX. Only AX, BX, CX, DX
; and the flags may change.
;
; A divisor of 0 gives the quotient FFFFFFFFh and the dividend as the
; remainder (the program never divides by 0; no divide fault either way).
        cpu 8086

segment _TEXT public class=CODE align=1

global __U4M, __I4M, __U4D, __I4D

; DX:AX * CX:BX, the low 32 bits: the same for signed and unsigned.
__U4M:
__I4M:
        push    si
        push    di
        mov     si, ax                  ; SI: left low
        mov     di, dx                  ; DI: left high
        mul     cx                      ; left low * right high: its low word counts
        mov     cx, ax
        mov     ax, di
        mul     bx                      ; left high * right low: its low word counts
        add     cx, ax
        mov     ax, si
        mul     bx                      ; left low * right low, all 32 bits
        add     dx, cx
        pop     di
        pop     si
        ret

; DX:AX / CX:BX, unsigned: quotient DX:AX, remainder CX:BX.
__U4D:
        test    cx, cx
        jnz     .wideDivisor
        test    bx, bx
        jz      .wideDivisor            ; 0: the bit loop's answer
        ; A 16-bit divisor: two DIVs, high word first; each quotient fits.
        mov     cx, ax                  ; CX: dividend low
        mov     ax, dx
        xor     dx, dx
        div     bx                      ; AX: quotient high, DX: remainder
        xchg    ax, cx                  ; CX: quotient high, AX: dividend low
        div     bx                      ; AX: quotient low, DX: remainder
        mov     bx, dx
        mov     dx, cx
        xor     cx, cx
        ret
.wideDivisor:
        ; One quotient bit a pass, from the top: the dividend shifts out of
        ; DX:AX into the remainder SI:DI while the quotient shifts in.
        push    si
        push    di
        push    bp
        xor     si, si
        xor     di, di
        mov     bp, 32
.bit:
        shl     ax, 1
        rcl     dx, 1
        rcl     di, 1
        rcl     si, 1
        jc      .subtract               ; 33 bits: above any divisor
        cmp     si, cx
        jb      .next
        ja      .subtract
        cmp     di, bx
        jb      .next
.subtract:
        sub     di, bx
        sbb     si, cx
        inc     ax                      ; quotient bit 1 (the shift left it 0)
.next:
        dec     bp
        jnz     .bit
        mov     bx, di
        mov     cx, si
        pop     bp
        pop     di
        pop     si
        ret

; DX:AX / CX:BX, signed, truncated toward 0: quotient DX:AX, remainder CX:BX
; with the sign of the dividend. The signed minimum divided by -1 gives the
; signed minimum.
__I4D:
        push    si
        push    di
        mov     si, dx                  ; SI bit 15: the dividend's sign, the remainder's
        mov     di, dx
        xor     di, cx                  ; DI bit 15: the quotient's sign
        test    dx, dx
        jns     .leftPositive
        neg     dx
        neg     ax
        sbb     dx, 0
.leftPositive:
        test    cx, cx
        jns     .rightPositive
        neg     cx
        neg     bx
        sbb     cx, 0
.rightPositive:
        call    __U4D
        test    di, di
        jns     .quotientPositive
        neg     dx
        neg     ax
        sbb     dx, 0
.quotientPositive:
        test    si, si
        jns     .remainderPositive
        neg     cx
        neg     bx
        sbb     cx, 0
.remainderPositive:
        pop     di
        pop     si
        ret
