# sigma400_dos_program(OUT SOURCE INCLUDE...): the DOS program OUT (a .COM file) assembled by
# nasm from SOURCE, which may include the files of dos/ (its INCLUDE arguments, on which the
# program then depends as well) and the generated dos_facts.inc (dos/CMakeLists.txt): the
# program's target must depend on sigma400_dos_facts, and the program on the facts' sources.
function(sigma400_dos_program out source)
  get_filename_component(name ${out} NAME)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${SIGMA400_IMAGE_NASM} -f bin -I${CMAKE_SOURCE_DIR}/dos/ -I${SIGMA400_DOS_GENERATED}/
            -o ${out} ${source}
    DEPENDS ${source} ${ARGN} ${SIGMA400_DOS_FACT_SOURCES}
    COMMENT "Assembling the DOS program ${name}"
    VERBATIM)
endfunction()
