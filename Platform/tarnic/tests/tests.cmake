# The registration macros' layout checks: each wrong declaration must fail to compile with
# its message; the correct one must compile.
set(layout_dir ${CMAKE_CURRENT_LIST_DIR}/layout)
set(layout_compile ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR} -x c++)
foreach(check
        "InterfaceNotVirtual|must inherit IRadar virtual"
        "ObjectNotFirst|System::Object must be at offset 0"
        "NativeObjectNotFirst|m_NativeObject must be the first field")
    string(REPLACE "|" ";" parts "${check}")
    list(GET parts 0 file)
    list(GET parts 1 message)
    add_test(NAME tarnic_layout_${file} COMMAND ${layout_compile} ${layout_dir}/${file}.cxx)
    set_tests_properties(tarnic_layout_${file} PROPERTIES PASS_REGULAR_EXPRESSION "${message}")
endforeach()
add_test(NAME tarnic_layout_Correct COMMAND ${layout_compile} ${layout_dir}/Correct.cxx)
