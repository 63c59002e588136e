// The string instructions' run of ECX bytes as the image writes it: four bytes at a time,
// then the rest one by one (EDX is used). For inline assembly in the real-mode side.
#pragma once

#define SIGMA400_STRING_RUN(dwords, bytes)               \
    "movl %%ecx, %%edx\n\tshrl $2, %%ecx\n\trep " dwords \
    "\n\t"                                               \
    "movl %%edx, %%ecx\n\tandl $3, %%ecx\n\trep " bytes "\n\t"

// A run with ES at the card's window, which FS holds for the whole call, for its duration;
// the compiled code keeps ES = DS.
#define SIGMA400_WITH_ES_AT_WINDOW(run) "pushw %%es\n\tpushw %%fs\n\tpopw %%es\n\t" run "popw %%es"
