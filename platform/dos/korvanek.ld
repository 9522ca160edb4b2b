/* KORVANEK.EXE: a real-mode MZ executable laid out like a .COM program.
 *
 * The MZ header below is written by this script. Its initial CS and SS are
 * both FFF0h: DOS adds the load segment (PSP + 10h) to them, the sum wraps
 * at 64 KB, and so CS = SS = PSP; DS and ES point at the PSP at entry
 * anyway. The image is therefore linked at offset 100h of the PSP segment,
 * exactly like a .COM, and needs no relocation entries.
 *
 * The header's e_minalloc and e_maxalloc are equal: DOS gives the program
 * its code, data, BSS and a 16,384-byte stack and no more, so that the
 * heap can be asked of DOS at start-up.
 *
 * Linked to elf32-i386 (so that --gc-sections works), then turned into the
 * file with objcopy -O binary: the file starts at the header's address. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

kStackBytes = 16384;
kHeaderBytes = 32;         /* two paragraphs: the 28 header bytes, padded */
kImageOffset = 0x100;      /* the image follows the 256-byte PSP */
kPspCommandTail = 0x80;    /* PSP offset 80h: length byte, then the tail */

SECTIONS
{
    . = kImageOffset - kHeaderBytes;
    .mz_header : {
        SHORT(0x5A4D)                                   /* e_magic "MZ" */
        SHORT(fileBytes % 512)                          /* e_cblp: bytes in the last page */
        SHORT((fileBytes + 511) / 512)                  /* e_cp: 512-byte pages */
        SHORT(0)                                        /* e_crlc: no relocations */
        SHORT(kHeaderBytes / 16)                        /* e_cparhdr */
        SHORT(extraParagraphs)                          /* e_minalloc */
        SHORT(extraParagraphs)                          /* e_maxalloc: the same, no more */
        SHORT(0xFFF0)                                   /* e_ss: wraps to the PSP */
        SHORT(stackTop)                                 /* e_sp */
        SHORT(0)                                        /* e_csum */
        SHORT(_start)                                   /* e_ip: 100h */
        SHORT(0xFFF0)                                   /* e_cs: wraps to the PSP */
        SHORT(0x1C)                                     /* e_lfarlc: empty table */
        SHORT(0)                                        /* e_ovno */
        LONG(0)                                         /* padding to 32 bytes */
    }

    . = kImageOffset;
    .text : {
        KEEP(*(.startup))          /* _start first: e_ip is 100h */
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
        . = ALIGN(4);
        initArrayStart = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        initArrayEnd = .;
    }
    imageEnd = .;

    .bss (NOLOAD) : {
        bssStart = .;
        *(.bss .bss.*)
        *(COMMON)
        bssEnd = .;
    }
    . = ALIGN(16);
    stackBottom = .;
    . += kStackBytes;
    stackTop = .;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.group)
        *(.fini_array .fini_array.* .dtors .ctors)
    }
}

/* The file: the header and the image. */
fileBytes = imageEnd - (kImageOffset - kHeaderBytes);
/* Paragraphs beyond the load image: BSS and stack. DOS counts the load image
 * in whole paragraphs from the PSP + 10h. */
extraParagraphs = (stackTop - kImageOffset + 15) / 16 - (imageEnd - kImageOffset + 15) / 16;

ASSERT(_start == kImageOffset, "_start must be the first byte of the image")
ASSERT(stackTop <= 0xFFFE, "code, data, BSS and stack must fit one 64 KB segment")
ASSERT(SIZEOF(.mz_header) == kHeaderBytes, "the MZ header is two paragraphs")
