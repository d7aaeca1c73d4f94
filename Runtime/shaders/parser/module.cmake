# The shader language's scanner (flex) and grammar (bison), generated into the build tree
# and compiled with warnings off.
set(gen ${CMAKE_BINARY_DIR}/generated/shaders/parser)
file(MAKE_DIRECTORY ${gen})
bison_target(ShaderDescGrammar ${VORLA_MODULE_DIR}/ShaderGrammar.y ${gen}/ShaderGrammar.tab.cpp
             DEFINES_FILE ${gen}/ShaderGrammar.tab.h COMPILE_FLAGS "-Wall")
flex_target(ShaderDescScanner ${VORLA_MODULE_DIR}/ShaderScanner.l ${gen}/ShaderScanner.yy.cpp)
add_flex_bison_dependency(ShaderDescScanner ShaderDescGrammar)
target_sources(${VORLA_TARGET} PRIVATE ${BISON_ShaderDescGrammar_OUTPUTS} ${FLEX_ShaderDescScanner_OUTPUTS})
set_source_files_properties(${BISON_ShaderDescGrammar_OUTPUTS} ${FLEX_ShaderDescScanner_OUTPUTS}
                            PROPERTIES COMPILE_OPTIONS "-w")
target_include_directories(${VORLA_TARGET} PRIVATE ${gen})
