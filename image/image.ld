/* The layout of build/sigma400.drv. The code segment starts at offset 0 of the file with the
   generated head (DriverImageHeader, EntryTable, thunks); the data segment starts at the next
   paragraph with the image layout record, then the constant and initialised data. Both are
   linked at address 0, the offset their segment register adds to, so a code address is an
   offset in CS and a data address an offset in DS. Uninitialised storage and the driver's
   stack follow the data in memory but not in the file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(image_common_entry)

/* The driver's own stack: the deepest call that any test makes (1,172 bytes; 1,304 with
   other optimisation choices measured on the way) and a margin of at least 512 bytes above
   that, for an interrupt that arrives while the driver runs (it takes its room from here
   too) and for paths no test takes, rounded up to a paragraph. The depth is that of the
   lowest byte any call writes: frames with arrays (ImageCall's own takes 448 bytes) leave
   unwritten bytes above it. */
STACK_BYTES = 0x720;

SECTIONS
{
    .text 0 : AT(0)
    {
        KEEP(*(.image.head))
        *(.text .text.*)
    }
    image_code_bytes = SIZEOF(.text);
    image_data_paragraph = (image_code_bytes + 15) >> 4;

    .data 0 : AT(image_data_paragraph << 4)
    {
        KEEP(*(.image.layout))
        *(.rodata .rodata.*)
        *(.data .data.*)
    }
    image_file_bytes = LOADADDR(.data) + SIZEOF(.data);
    /* The DriverImageHeader's far pointer names CardName (frame/image.h's kCardName). */
    image_card_name = _ZN8sigma4009kCardNameE;

    /* Static constructors would never run: the image has no start-up code. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }

    .bss (NOLOAD) : ALIGN(4)
    {
        image_bss_start = .;
        *(.bss .bss.* COMMON)
        image_bss_end = .;
    }
    .stack (NOLOAD) : ALIGN(16)
    {
        . += STACK_BYTES;
        image_stack_top = .;
    }
    image_stack_bytes = STACK_BYTES;
    image_data_bytes = image_stack_top;
    image_resident_paragraphs = image_data_paragraph + ((image_data_bytes + 15) >> 4);

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.debug*) }
}

ASSERT(SIZEOF(.init_array) == 0, "the image has static constructors, which nothing would run")
ASSERT(image_code_bytes <= 0x10000, "the image's code does not fit in one 64 KB segment")
ASSERT(image_data_bytes < 0x10000, "the image's data and stack do not fit in one 64 KB segment")
