# Build helpers shared by every subsystem.
#
# vorla_subsystem(<target> <folder> DEPS ... EXCLUDE ... TEST_SUPPORT <support folder>) makes
# one static library of every .cpp/.c file below <folder> (tests/ folders, the EXCLUDE files,
# named from the source root, and the TEST_SUPPORT folder left out). The .cpp files of the
# TEST_SUPPORT folder make <target>_test_support, linked by the subsystem's test programs; its
# "fuzz.cmake", when there, is included for each of the subsystem's fuzz targets with
# VORLA_FUZZ_TARGET set. A topic folder may hold a
# "module.cmake" fragment, included with VORLA_TARGET set to the library, for
# extra link dependencies or generated sources.
#
# Every "fuzz" folder below a subsystem holds libFuzzer targets, one per .cpp file
# (fuzz_<file name>), built only with VORLA_BUILD_FUZZ (the clang "fuzz" preset).
#
# With VORLA_UNITY_BUILD (on by default) a library's or test program's .cpp files are
# compiled in batches of VORLA_UNITY_BATCH neighbours (sorted by path), each batch one
# generated file that includes them by their path below the source root: the headers
# they share are parsed, and the inline code they share is generated, once per batch.
# So the names a .cpp file keeps to itself (anonymous namespace, static) must differ from
# those of the other files in its folder. The generated files name no absolute path, so
# that a clone in another folder still hits the compiler cache.
#
# Every "tests" folder below a subsystem becomes one GoogleTest executable named
# after its path (Runtime/foundation/math/tests -> test_foundation_math), linked
# against the whole engine (vorla_engine) and the shared test support
# (vorla_test_support, Runtime/testing/), which holds every program's main: a tests folder
# states the engine start-up it needs with VORLA_TEST_PROGRAM (Runtime/testing/TestProgram.h).

add_library(vorla_options INTERFACE)
target_include_directories(vorla_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(vorla_options INTERFACE
    -Wall -Wextra
    -ffp-contract=off
    # Managed objects are built in place over zero-filled collected memory; keep gcc
    # from treating the stores before a constructor as dead.
    $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-lifetime-dse>
    $<$<STREQUAL:${CMAKE_SYSTEM_PROCESSOR},x86_64>:-mcx16>)

set_property(GLOBAL PROPERTY VORLA_SUBSYSTEMS "")

option(VORLA_UNITY_BUILD "Compile each library's and test program's sources in batches" ON)
set(VORLA_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
# The test programs' own sources (their assertions, fixtures and test support) compile
# without optimisation: the engine they test keeps the build type's, and optimising the
# assertion code took most of a test build (under the sanitizers more than half).
set(VORLA_TEST_COMPILE_OPTIONS "-O0" CACHE STRING "Compile options of the test programs' own sources")
if(VORLA_UNITY_BUILD)
    # gcc takes a batched .cpp for a header and warns of every test fixture kept in its
    # file's anonymous namespace.
    target_compile_options(vorla_options INTERFACE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()

# vorla_unity_sources(<name> <out> <sources...>): <out> gets the sources to compile for
# target <name>: the batch files in place of the .cpp files below the source root and the
# others as they are. (The batched files are not listed: another target may compile one of
# them on its own.)
function(vorla_unity_sources name out)
    set(sources ${ARGN})
    if(NOT VORLA_UNITY_BUILD)
        set(${out} ${sources} PARENT_SCOPE)
        return()
    endif()
    set(batched "")
    set(rest "")
    foreach(src ${sources})
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        set(alone FALSE)
        if(src MATCHES "\\.cpp$" AND NOT rel MATCHES "^\\.\\.")
            # A file that sets a macro before one of its includes (a library's
            # configuration or implementation switch) must be the first to include it.
            file(STRINGS ${src} directives REGEX "^[ \t]*#[ \t]*(define|include)")
            set(defined FALSE)
            foreach(line IN LISTS directives)
                if(line MATCHES "define")
                    set(defined TRUE)
                elseif(defined)
                    set(alone TRUE)
                    break()
                endif()
            endforeach()
        else()
            set(alone TRUE)
        endif()
        # So must a file with definitions or options of its own.
        get_source_file_property(defines ${src} COMPILE_DEFINITIONS)
        get_source_file_property(options ${src} COMPILE_OPTIONS)
        if(defines OR options)
            set(alone TRUE)
        endif()
        if(NOT alone)
            list(APPEND batched ${rel})
        else()
            list(APPEND rest ${src})
        endif()
    endforeach()
    list(LENGTH batched count)
    if(count LESS 2)
        set(${out} ${sources} PARENT_SCOPE)
        return()
    endif()
    list(SORT batched)
    set(result ${rest})
    set(index 0)
    set(batch 0)
    set(content "")
    foreach(rel ${batched})
        string(APPEND content "#include \"${rel}\"\n")
        math(EXPR index "${index} + 1")
        math(EXPR left "${index} % ${VORLA_UNITY_BATCH}")
        if(left EQUAL 0 OR index EQUAL count)
            set(file ${CMAKE_BINARY_DIR}/unity/${name}_${batch}.cpp)
            # Rewritten only when its list changes, so a new configure rebuilds nothing.
            set(VORLA_UNITY_CONTENT "${content}")
            file(CONFIGURE OUTPUT ${file} CONTENT "@VORLA_UNITY_CONTENT@" @ONLY)
            list(APPEND result ${file})
            set(content "")
            math(EXPR batch "${batch} + 1")
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(vorla_subsystem target folder)
    cmake_parse_arguments(ARG "" "TEST_SUPPORT" "DEPS;EXCLUDE" ${ARGN})
    set(dir ${PROJECT_SOURCE_DIR}/${folder})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    # Test and fuzz folders are matched below the subsystem's folder only: a checkout
    # whose own path holds such a name still builds.
    set(kept "")
    foreach(src ${srcs})
        file(RELATIVE_PATH rel ${dir} ${src})
        if(NOT rel MATCHES "(^|/)(tests|fuzz)/")
            list(APPEND kept ${src})
        endif()
    endforeach()
    set(srcs ${kept})
    # An empty subsystem still yields a library so that dependants can link it.
    set(stub ${CMAKE_BINARY_DIR}/stubs/${target}_stub.cpp)
    if(NOT EXISTS ${stub})
        file(WRITE ${stub} "// Keeps the library non-empty.\nnamespace { [[maybe_unused]] int kVorlaStub = 0; }\n")
    endif()
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/${excluded})
    endforeach()
    if(ARG_TEST_SUPPORT)
        list(FILTER srcs EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${ARG_TEST_SUPPORT}/")
        set_property(GLOBAL PROPERTY VORLA_TEST_SUPPORT_${target} ${ARG_TEST_SUPPORT})
    endif()
    vorla_unity_sources(${target} srcs ${srcs})
    add_library(${target} STATIC ${srcs} ${stub})
    target_link_libraries(${target} PUBLIC vorla_options ${ARG_DEPS})

    file(GLOB_RECURSE fragments CONFIGURE_DEPENDS ${dir}/module.cmake)
    foreach(fragment ${fragments})
        set(VORLA_TARGET ${target})
        get_filename_component(VORLA_MODULE_DIR ${fragment} DIRECTORY)
        include(${fragment})
    endforeach()

    set_property(GLOBAL APPEND PROPERTY VORLA_SUBSYSTEMS "${target}|${folder}")
endfunction()

# vorla_engine: every subsystem library linked whole, so calls between layers
# resolve in any direction and classes, internal calls and start-up callbacks that
# register themselves from static initialisers are never dropped by the linker.
function(vorla_engine_group)
    get_property(subsystems GLOBAL PROPERTY VORLA_SUBSYSTEMS)
    set(libs "")
    foreach(entry ${subsystems})
        string(REPLACE "|" ";" parts ${entry})
        list(GET parts 0 target)
        list(APPEND libs ${target})
    endforeach()
    list(JOIN libs "," joined)
    add_library(vorla_engine INTERFACE)
    target_link_libraries(vorla_engine INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${joined}>")
endfunction()

# For one "<target>|<folder>" entry of VORLA_SUBSYSTEMS: the subsystem's target and
# every .cpp directly inside a folder named <kind> below it.
function(vorla_sources_in_folders entry kind out_target out_sources)
    string(REPLACE "|" ";" parts ${entry})
    list(GET parts 0 target)
    list(GET parts 1 folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER sources INCLUDE REGEX "/${kind}/[^/]+\\.cpp$")
    set(${out_target} ${target} PARENT_SCOPE)
    set(${out_sources} ${sources} PARENT_SCOPE)
endfunction()

function(vorla_add_all_tests)
    if(NOT VORLA_BUILD_TESTS)
        return()
    endif()
    # The test main with its start-ups, the log capture, the managed domain, the device
    # fixtures: linked by every test program, never by the engine.
    file(GLOB support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Runtime/testing/*.cpp)
    add_library(vorla_test_support STATIC ${support_sources})
    target_compile_options(vorla_test_support PRIVATE ${VORLA_TEST_COMPILE_OPTIONS})
    # The local web server of the network tests speaks TLS through OpenSSL.
    target_link_libraries(vorla_test_support PUBLIC vorla_engine GTest::gtest GTest::gmock OpenSSL::SSL OpenSSL::Crypto)
    get_property(subsystems GLOBAL PROPERTY VORLA_SUBSYSTEMS)
    foreach(entry ${subsystems})
        vorla_sources_in_folders(${entry} tests target test_sources)
        # A subsystem's own test support, over the shared one.
        set(support vorla_test_support)
        get_property(support_folder GLOBAL PROPERTY VORLA_TEST_SUPPORT_${target})
        if(support_folder)
            file(GLOB own_support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${support_folder}/*.cpp)
            set(support ${target}_test_support)
            add_library(${support} STATIC ${own_support_sources})
            target_compile_options(${support} PRIVATE ${VORLA_TEST_COMPILE_OPTIONS})
            target_link_libraries(${support} PUBLIC vorla_test_support)
        endif()
        set(test_dirs "")
        foreach(src ${test_sources})
            get_filename_component(d ${src} DIRECTORY)
            list(APPEND test_dirs ${d})
        endforeach()
        list(REMOVE_DUPLICATES test_dirs)
        foreach(tdir ${test_dirs})
            file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${tdir})
            string(REGEX REPLACE "^(Runtime|Platform|Scripting|Game|Classes|Tools)/" "" name ${rel})
            string(REGEX REPLACE "/?tests$" "" name ${name})
            string(REPLACE "/" "_" name ${name})
            string(REPLACE "-" "_" name ${name})
            string(TOLOWER ${name} name)
            if(name STREQUAL "")
                set(name ${target})
            endif()
            set(exe test_${name})
            file(GLOB srcs CONFIGURE_DEPENDS ${tdir}/*.cpp)
            vorla_unity_sources(${exe} srcs ${srcs})
            add_executable(${exe} ${srcs})
            target_link_libraries(${exe} PRIVATE ${support})
            target_compile_definitions(${exe} PRIVATE VORLA_TEST_SOURCE_DIR="${tdir}")
            target_compile_options(${exe} PRIVATE ${VORLA_TEST_COMPILE_OPTIONS})
            # A folder's tests.cmake may give the program's test more properties (a longer time
            # limit, the processors its player runs take) in VORLA_TEST_PROPERTIES.
            set(VORLA_TEST_PROPERTIES)
            if(EXISTS ${tdir}/tests.cmake)
                set(VORLA_TEST_TARGET ${exe})
                include(${tdir}/tests.cmake)
            endif()
            add_test(NAME ${exe} COMMAND ${exe} --gtest_brief=1 WORKING_DIRECTORY ${tdir})
            set_tests_properties(${exe} PROPERTIES TIMEOUT ${VORLA_TEST_TIMEOUT} ${VORLA_TEST_PROPERTIES})
        endforeach()
    endforeach()
endfunction()

function(vorla_add_all_fuzzers)
    if(NOT VORLA_BUILD_FUZZ)
        return()
    endif()
    get_property(subsystems GLOBAL PROPERTY VORLA_SUBSYSTEMS)
    foreach(entry ${subsystems})
        vorla_sources_in_folders(${entry} fuzz target fuzz_sources)
        get_property(support_folder GLOBAL PROPERTY VORLA_TEST_SUPPORT_${target})
        foreach(src ${fuzz_sources})
            get_filename_component(name ${src} NAME_WE)
            add_executable(fuzz_${name} ${src})
            target_link_libraries(fuzz_${name} PRIVATE vorla_engine)
            target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
            # A target with more to link names it in <name>.cmake beside its source.
            get_filename_component(fuzz_dir ${src} DIRECTORY)
            if(EXISTS ${fuzz_dir}/${name}.cmake)
                set(VORLA_FUZZ_TARGET fuzz_${name})
                include(${fuzz_dir}/${name}.cmake)
            endif()
            if(support_folder AND EXISTS ${PROJECT_SOURCE_DIR}/${support_folder}/fuzz.cmake)
                set(VORLA_FUZZ_TARGET fuzz_${name})
                include(${PROJECT_SOURCE_DIR}/${support_folder}/fuzz.cmake)
            endif()
            set_property(GLOBAL APPEND PROPERTY VORLA_FUZZERS fuzz_${name})
        endforeach()
    endforeach()
    get_property(fuzzers GLOBAL PROPERTY VORLA_FUZZERS)
    add_custom_target(vorla_fuzzers)
    if(fuzzers)
        add_dependencies(vorla_fuzzers ${fuzzers})
    endif()
endfunction()
