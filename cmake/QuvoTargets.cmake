# quvo_library(NAME SOURCES ... [DEPS ...])
# One static library per subsystem; its folder is its public include directory.
function(quvo_library name)
  cmake_parse_arguments(QL "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${QL_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(QL_DEPS)
    target_link_libraries(${name} PUBLIC ${QL_DEPS})
  endif()
endfunction()

# quvo_test(NAME SOURCES ... [DEPS ...] [GUI])
# A GoogleTest program registered with CTest. GUI tests run on a private Xvfb
# display of their own (tests/support/gui-run.sh), so ctest -j does not collide.
function(quvo_test name)
  cmake_parse_arguments(QT "GUI" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${QT_SOURCES})
  target_link_libraries(${name} PRIVATE ${QT_DEPS} quvo_testsupport GTest::gtest GTest::gtest_main)
  if(QT_GUI)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/gui-run.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS gui)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT QT_TIMEOUT)
    set(QT_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${QT_TIMEOUT}
    ENVIRONMENT "FONTCONFIG_FILE=${QUVO_INSTRUMENT_DIR}/fonts.conf;QUVO_INSTRUMENT_DIR=${QUVO_INSTRUMENT_DIR};QUVO_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endfunction()

# quvo_fuzzer(NAME SOURCES ... [DEPS ...] CORPUS DIR [RUNS N])
# A libFuzzer program over instrumented libraries (QUVO_FUZZ builds where the
# runtime links; nothing otherwise), built by the target quvo_fuzzers, and a
# short run of it from the seed corpus DIR registered with the label "fuzz":
# a fixed seed and N inputs (a few seconds), so the suite's result does not
# depend on chance. QUVO_FUZZ_SECONDS in the environment turns each into a
# random-seeded campaign of that length (see fuzz-run.sh); no ctest time limit
# stands in its way, a hang in one input ends the run on its own.
function(quvo_fuzzer name)
  cmake_parse_arguments(QF "" "CORPUS;RUNS" "SOURCES;DEPS" ${ARGN})
  if(NOT QUVO_FUZZER_LINKS)
    return()
  endif()
  if(NOT QF_RUNS)
    set(QF_RUNS 1000)
  endif()
  add_executable(${name} ${QF_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${QF_DEPS} quvo_testsupport GTest::gtest)
  add_dependencies(quvo_fuzzers ${name})
  add_test(NAME ${name}_run COMMAND ${CMAKE_SOURCE_DIR}/tests/support/fuzz/fuzz-run.sh $<TARGET_FILE:${name}>
           ${QF_RUNS} ${QF_CORPUS} ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
  set_tests_properties(${name}_run PROPERTIES LABELS fuzz
    ENVIRONMENT "FONTCONFIG_FILE=${QUVO_INSTRUMENT_DIR}/fonts.conf;QUVO_INSTRUMENT_DIR=${QUVO_INSTRUMENT_DIR}")
endfunction()

# quvo_glob_library(NAME [SUBDIRS ...] [DEPS ...])
# A subsystem library made of every .cpp in its folder (and in the listed
# subfolders, each also an include directory), so that work on one subsystem
# lands by adding files, without edits to shared build files. DEPS name only
# libraries of lower floors (README, Layout): a lower subsystem reaches a
# higher one only through a hook the higher one registers.
function(quvo_glob_library name)
  cmake_parse_arguments(QG "" "" "SUBDIRS;DEPS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub ${QG_SUBDIRS})
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  set(srcs)
  foreach(dir ${dirs})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${dirs})
    if(QG_DEPS)
      target_link_libraries(${name} PUBLIC ${QG_DEPS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${dirs})
    if(QG_DEPS)
      target_link_libraries(${name} INTERFACE ${QG_DEPS})
    endif()
  endif()
endfunction()

# quvo_clang_fuzzer_links(VAR): VAR is TRUE when clang++ is found and links a
# libFuzzer target with AddressSanitizer here (probed once per configure).
function(quvo_clang_fuzzer_links out)
  find_program(QUVO_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
  get_property(probed GLOBAL PROPERTY QUVO_CLANG_FUZZER_PROBED)
  if(NOT probed)
    set(ok FALSE)
    if(QUVO_CLANGXX)
      set(probe_dir ${CMAKE_BINARY_DIR}/fuzz_probe)
      file(MAKE_DIRECTORY ${probe_dir})
      file(WRITE ${probe_dir}/probe.cpp
        "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
      execute_process(COMMAND ${QUVO_CLANGXX} -fsanitize=fuzzer,address probe.cpp -o probe
        WORKING_DIRECTORY ${probe_dir} RESULT_VARIABLE probe_rc OUTPUT_QUIET ERROR_QUIET)
      if(probe_rc EQUAL 0)
        set(ok TRUE)
      endif()
    endif()
    set_property(GLOBAL PROPERTY QUVO_CLANG_FUZZER_PROBED TRUE)
    set_property(GLOBAL PROPERTY QUVO_CLANG_FUZZER_OK ${ok})
  endif()
  get_property(ok GLOBAL PROPERTY QUVO_CLANG_FUZZER_OK)
  set(${out} ${ok} PARENT_SCOPE)
endfunction()
