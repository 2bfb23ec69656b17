# The fuzz targets of the file readers (vlm_fuzz_<name>).
#
# In the main build each target is a plain program: the target's source with
# a small main (testsupport/FuzzReplayMain.cpp) that feeds it every file named
# on its command line, or every file of a named folder, linked against the
# folder libraries that already hold the reader. So every target is checked
# to compile and link without compiling the tree a second time, and its seeds
# run as one ctest test (fuzz.<name>).
#
# With -DVLM_FUZZ=ON under clang (scripts/fuzz-link-check.sh) the same call
# makes a libFuzzer program instead: the reader's own sources are compiled
# into the target, instrumented with AddressSanitizer and
# UndefinedBehaviorSanitizer, and linked with the same libraries as in the
# main build (built uninstrumented in that tree), which give it everything
# else the reader calls.
option(VLM_FUZZ "Build the fuzz targets as libFuzzer programs (clang only)" OFF)
if(VLM_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "VLM_FUZZ needs clang: the fuzz targets are built as plain replay programs")
endif()
if(VLM_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(VLM_LIBFUZZER ON)
else()
  set(VLM_LIBFUZZER OFF)
endif()

# vlm_fuzz_target(<name> SOURCES <target source> <reader sources...>
#                 [LIBS <libraries>] [SEEDS <folder>] [NO_RECOVER])
# SEEDS defaults to seeds/<name> beside the target's source, or seeds/ itself.
# NO_RECOVER: undefined behaviour stops a libFuzzer run like a crash does.
function(vlm_fuzz_target name)
  cmake_parse_arguments(A "NO_RECOVER" "SEEDS" "SOURCES;LIBS" ${ARGN})
  set(_target vlm_fuzz_${name})
  list(POP_FRONT A_SOURCES _main)

  # The libraries that hold the reader's sources, linked in both builds: what
  # the reader calls comes from its own library, so a source added to a
  # library never leaves a fuzz target short of it.
  set(_libs "")
  foreach(_src IN LISTS A_SOURCES)
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_src})
    if(_rel MATCHES "^exchange/in4/")
      list(APPEND _libs vlm_in4)
    else()
      string(REGEX MATCH "^[^/]+" _dir ${_rel})
      list(APPEND _libs vlm_${_dir})
    endif()
  endforeach()

  if(VLM_LIBFUZZER)
    # The reader's own sources compiled into the target, instrumented; the
    # linker takes a library's copy of a source only for what the target's
    # does not define, so the two never clash.
    set(_flags -fsanitize=fuzzer,address,undefined)
    if(A_NO_RECOVER)
      list(APPEND _flags -fno-sanitize-recover=all)
    endif()
    add_executable(${_target} ${_main} ${A_SOURCES})
    target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR})
    list(REMOVE_DUPLICATES _libs)
    target_link_libraries(${_target} PRIVATE ${A_LIBS} ${_libs})
    target_compile_options(${_target} PRIVATE ${_flags})
    target_link_options(${_target} PRIVATE ${_flags})
    return()
  endif()

  list(TRANSFORM A_LIBS REPLACE "^vlm_fuzz_platform$" "vlm_platform")
  list(APPEND _libs ${A_LIBS})
  list(REMOVE_DUPLICATES _libs)
  add_executable(${_target} ${_main} ${CMAKE_SOURCE_DIR}/testsupport/FuzzReplayMain.cpp)
  target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${_target} PRIVATE ${_libs})

  if(NOT A_SEEDS)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
      set(A_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${name})
    else()
      set(A_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds)
    endif()
  endif()
  add_test(NAME fuzz.${name} COMMAND ${_target} ${A_SEEDS})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS unit ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
