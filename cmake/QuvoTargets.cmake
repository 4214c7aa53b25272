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

# quvo_fuzzer(NAME SOURCES ... [DEPS ...] CORPUS DIR [RUNS N] [MAX_LEN N] [ENVIRONMENT ...])
# A libFuzzer program over instrumented libraries (QUVO_FUZZ builds where the
# runtime links; nothing otherwise), built by the target quvo_fuzzers, and a
# short run of it from the seed corpus DIR registered with the label "fuzz":
# a fixed seed and N inputs (a few seconds), so the suite's result does not
# depend on chance. MAX_LEN bounds the inputs (by default the largest seed, or
# 4096 bytes); ENVIRONMENT adds to the run's environment. QUVO_FUZZ_SECONDS in
# the environment turns each into a random-seeded campaign of that length (see
# fuzz-run.sh; scripts/fuzz.sh runs one fuzzer's so, this registration being
# the one place its options are written); no ctest time limit stands in its
# way, a hang in one input ends the run on its own.
function(quvo_fuzzer name)
  cmake_parse_arguments(QF "" "CORPUS;RUNS;MAX_LEN" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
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
           ${QF_RUNS} ${QF_CORPUS} ${CMAKE_CURRENT_BINARY_DIR}/${name}-work ${QF_MAX_LEN})
  set(env FONTCONFIG_FILE=${QUVO_INSTRUMENT_DIR}/fonts.conf QUVO_INSTRUMENT_DIR=${QUVO_INSTRUMENT_DIR} ${QF_ENVIRONMENT})
  set_tests_properties(${name}_run PROPERTIES LABELS fuzz ENVIRONMENT "${env}")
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
