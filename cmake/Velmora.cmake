# One folder = one logic library (vlm_<name>, never Qt Widgets) and, when the
# folder has windows, one window library (vlm_<name>_ui).
#
# Window sources are recognised by name: form units start with "F" and a
# capital letter (FAbout.cpp, FPassword.cpp), card and list units start with
# "Ed" or "Lst" and a capital (EdDecision.cpp, LstEvent.cpp), or end in "Ui"
# (WidgetPromptUi.cpp).
# Everything else in the folder is logic. Tests are <folder>/tests/*.cpp,
# built into one executable per folder.
#
# A large folder keeps rooms (ROOMS valuation ...): <folder>/<room>/*.cpp go
# into the folder's two libraries as its own sources do, and the room's tests
# <folder>/<room>/tests/*.cpp into an executable of their own
# (vlm_<folder>_<room>_tests, data in <folder>/<room>/tests/data), so a change
# to one room relinks only that room's tests.

set_property(GLOBAL PROPERTY VLM_LOGIC_LIBS "")

# The libraries and test programs precompile the Qt and standard headers
# their sources share (cmake/pch/): the logic libraries one, compiled once in
# vlm_platform and reused by the others, the window libraries another, from
# vlm_platform_ui, the test programs a third, from vlm_test_pch (each kind
# compiles with the same flags; vlm_test_pch defines none of the macros that
# name a test program's own folders, which the header never reads, so the
# compiler takes the shared one; -Winvalid-pch with -Werror says if not). The
# header is named relative to the source root, so a clone in another folder
# compiles the same text; setup.sh sets the compiler cache's sloppiness for
# precompiled headers.
option(VLM_PCH "Precompile the shared headers of the libraries and test programs" ON)
function(vlm_pch target header)
  if(NOT VLM_PCH)
    return()
  endif()
  if(header STREQUAL "Logic.h")
    set(_host vlm_platform)
  elseif(header STREQUAL "Widgets.h")
    set(_host vlm_platform_ui)
  elseif(header STREQUAL "WidgetTests.h")
    set(_host vlm_test_pch)
  else()
    set(_host ${target})
  endif()
  if(target STREQUAL _host)
    target_precompile_headers(${target} PRIVATE "\"cmake/pch/${header}\"")
  else()
    target_precompile_headers(${target} REUSE_FROM ${_host})
  endif()
endfunction()

# Test programs: their own code is checks and fixtures, whose time is spent in
# the libraries they call; -O1 compiles it in about half the time of -O2.
function(vlm_test_options target)
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

function(vlm_folder name)
  cmake_parse_arguments(A "" "" "DEPS;UI_DEPS;TEST_DEPS;SUBDIRS;ROOMS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS A_SUBDIRS A_ROOMS)
    file(GLOB _sub CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND _sources ${_sub})
  endforeach()
  # Automoc learns a source's header when the build is configured: a header
  # added beside an existing source configures the build again, so that its
  # Q_OBJECT classes get their moc code in an incremental build too.
  set(_header_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  foreach(sub IN LISTS A_SUBDIRS)
    list(APPEND _header_globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  foreach(room IN LISTS A_ROOMS)
    list(APPEND _header_globs ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${room}/tests/*.h)
  endforeach()
  file(GLOB _headers CONFIGURE_DEPENDS ${_header_globs})
  set(_ui "")
  set(_logic "")
  foreach(f IN LISTS _sources)
    get_filename_component(b ${f} NAME_WE)
    if(b MATCHES "^F[A-Z]" OR b MATCHES "^(Ed|Lst)[A-Z]" OR b MATCHES "Ui$")
      list(APPEND _ui ${f})
    else()
      list(APPEND _logic ${f})
    endif()
  endforeach()

  set(_lib vlm_${name})
  if(_logic)
    add_library(${_lib} STATIC ${_logic})
    target_include_directories(${_lib} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${_lib} PUBLIC ${A_DEPS} Qt6::Core Qt6::Gui Qt6::Sql)
    vlm_pch(${_lib} Logic.h)
  else()
    add_library(${_lib} INTERFACE)
    target_include_directories(${_lib} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${_lib} INTERFACE ${A_DEPS} Qt6::Core Qt6::Gui Qt6::Sql)
  endif()
  set_property(GLOBAL APPEND PROPERTY VLM_LOGIC_LIBS ${_lib})

  set(_libs ${_lib})
  if(_ui)
    add_library(${_lib}_ui STATIC ${_ui})
    target_link_libraries(${_lib}_ui PUBLIC ${_lib} ${A_UI_DEPS}
      Qt6::Widgets Qt6::PrintSupport Qt6::Svg)
    vlm_pch(${_lib}_ui Widgets.h)
    if(NOT name STREQUAL "platform")
      target_link_libraries(${_lib}_ui PUBLIC vlm_platform_ui)
    endif()
    list(APPEND _libs ${_lib}_ui)
  endif()

  # The folder's own tests, then each room's.
  foreach(room "" ${A_ROOMS})
    if(room STREQUAL "")
      set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      set(_exe vlm_${name}_tests)
    else()
      set(_dir ${CMAKE_CURRENT_SOURCE_DIR}/${room}/tests)
      set(_exe vlm_${name}_${room}_tests)
    endif()
    file(GLOB _tests CONFIGURE_DEPENDS ${_dir}/*.cpp)
    if(_tests)
      add_executable(${_exe} ${_tests})
      target_link_libraries(${_exe} PRIVATE ${_libs} ${A_TEST_DEPS} vlm_testsupport)
      # vlm_testsupport brings Qt Widgets to every test program.
      vlm_pch(${_exe} WidgetTests.h)
      vlm_test_options(${_exe})
      target_compile_definitions(${_exe} PRIVATE
        VLM_TEST_DATA="${_dir}/data" VLM_RESOURCE_DIR="${VLM_RESOURCE_DIR}")
      vlm_discover(${_exe} ${name})
    endif()
  endforeach()
endfunction()

# The tests of a program reach ctest through TestSuites.cmake, when ctest
# runs: one ctest test per test suite, labelled by the suite's prefix (pg, db,
# gui, render, unit).
function(vlm_discover exe prefix)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  file(GENERATE OUTPUT ${_include} CONTENT "set(VLM_TEST_EXE [==[$<TARGET_FILE:${exe}>]==])
set(VLM_TEST_PREFIX [==[${prefix}]==])
set(VLM_TEST_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(VLM_TEST_ENV [==[QT_QPA_PLATFORM=offscreen]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# Everything a target links, directly or through other libraries.
function(vlm_link_closure target out)
  set(_seen "")
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo t)
    if(t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${t})
    if(TARGET ${t} AND NOT t MATCHES "^Qt6::")
      get_target_property(_deps ${t} INTERFACE_LINK_LIBRARIES)
      if(_deps)
        list(APPEND _todo ${_deps})
      endif()
      get_target_property(_type ${t} TYPE)
      if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(_deps2 ${t} LINK_LIBRARIES)
        if(_deps2)
          list(APPEND _todo ${_deps2})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# A logic library must never reach Qt Widgets, directly or through another
# library. No library or program of the product may reach pxlib (GPL; the
# tests' Paradox fixture tool alone links it).
function(vlm_check_layers)
  get_property(_libs GLOBAL PROPERTY VLM_LOGIC_LIBS)
  set(_product ${_libs})
  foreach(lib IN LISTS _libs)
    if(TARGET ${lib}_ui)
      list(APPEND _product ${lib}_ui)
    endif()
  endforeach()
  if(TARGET velmora)
    list(APPEND _product velmora)
  endif()
  foreach(lib IN LISTS _product)
    vlm_link_closure(${lib} _reached)
    foreach(t IN LISTS _reached)
      if(t MATCHES "PXLIB" OR t MATCHES "(^|[/-])(lib)?px(\\.(a|so)[.0-9]*)?$" OR t STREQUAL "vlm_pxfixture")
        message(FATAL_ERROR "${lib} links ${t}: pxlib is for the tests' fixture tool only")
      endif()
      if(lib IN_LIST _libs AND (t STREQUAL "Qt6::Widgets" OR t MATCHES "_ui$"))
        message(FATAL_ERROR "Logic library ${lib} links ${t}: windows belong in ${lib}_ui")
      endif()
    endforeach()
  endforeach()
endfunction()

# A folder includes only from itself and the folders before it (see
# IncludeOrder.cmake): checked when the build is configured, and again by the
# build whenever a source changes, before any library compiles.
include(${CMAKE_CURRENT_LIST_DIR}/IncludeOrder.cmake)

function(vlm_check_includes)
  set(_order ${ARGN})
  vlm_check_include_order("${CMAKE_SOURCE_DIR}" ${_order})
  set(_globs "")
  foreach(dir IN LISTS _order)
    list(APPEND _globs "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.h")
  endforeach()
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${_globs})
  set(_stamp "${CMAKE_BINARY_DIR}/include_order.stamp")
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND ${CMAKE_COMMAND} "-DVLM_ROOT=${CMAKE_SOURCE_DIR}" "-DVLM_ORDER=${_order}"
            -P "${CMAKE_SOURCE_DIR}/cmake/IncludeOrder.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${_stamp}"
    DEPENDS ${_files} "${CMAKE_SOURCE_DIR}/cmake/IncludeOrder.cmake"
    COMMENT "Checking the include order of the folders" VERBATIM)
  add_custom_target(vlm_include_order ALL DEPENDS "${_stamp}")
  get_property(_libs GLOBAL PROPERTY VLM_LOGIC_LIBS)
  foreach(lib IN LISTS _libs)
    get_target_property(_type ${lib} TYPE)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${lib} vlm_include_order)
    endif()
  endforeach()
endfunction()

# A test program's GuiXvfb* tests on a real X screen of 1366x768, under
# xvfb-run; they skip anywhere else (offscreen, or without xvfb-run).
function(vlm_xvfb_test name exe)
  find_program(VLM_XVFB_RUN xvfb-run)
  if(VLM_XVFB_RUN)
    add_test(NAME ${name}
      COMMAND ${VLM_XVFB_RUN} -a -s "-screen 0 1366x768x24" $<TARGET_FILE:${exe}> --gtest_filter=GuiXvfb*)
    set_tests_properties(${name} PROPERTIES LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=xcb"
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  else()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "xvfb-run is missing: skipped")
    set_tests_properties(${name} PROPERTIES LABELS gui SKIP_REGULAR_EXPRESSION "skipped")
  endif()
endfunction()

# A test program's tests of `filter` on a real X screen under the openbox
# window manager (scripts/wm-run.sh under xvfb-run), the screen `size` wide
# and high, split into the monitors given after MONITORS (sizes, left to
# right); skipped when xvfb-run, openbox or the X tools are missing.
function(vlm_wm_test name exe filter size)
  cmake_parse_arguments(_wm "" "" "MONITORS" ${ARGN})
  find_program(VLM_XVFB_RUN xvfb-run)
  find_program(VLM_OPENBOX openbox)
  find_program(VLM_XPROP xprop)
  find_program(VLM_XRANDR xrandr)
  set(_monitors "")
  foreach(m IN LISTS _wm_MONITORS)
    list(APPEND _monitors --monitor ${m})
  endforeach()
  if(VLM_XVFB_RUN AND VLM_OPENBOX AND VLM_XPROP AND (VLM_XRANDR OR NOT _wm_MONITORS))
    add_test(NAME ${name}
      COMMAND ${VLM_XVFB_RUN} -a -s "-noreset -screen 0 ${size}x24"
              ${CMAKE_SOURCE_DIR}/scripts/wm-run.sh ${_monitors} $<TARGET_FILE:${exe}> --gtest_filter=${filter})
    # Skipped only when every test skipped; a failure is never hidden.
    set_tests_properties(${name} PROPERTIES LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=xcb"
      SKIP_REGULAR_EXPRESSION
      "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")
  else()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo
      "xvfb-run, openbox, xprop or xrandr is missing (scripts/setup.sh installs them): skipped")
    set_tests_properties(${name} PROPERTIES LABELS gui SKIP_REGULAR_EXPRESSION "skipped")
  endif()
endfunction()
