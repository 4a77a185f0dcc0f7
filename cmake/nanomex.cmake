# The build definition every nanomex build shares: the language settings,
# the compile flags, the list of modules and the recipe of one module file.
# Included by CMakeLists.txt (the modules for the stand-in host, Octave and
# MATLAB) and by legacy/CMakeLists.txt (the shipping hosts' module files).
include_guard(GLOBAL)
get_filename_component(NANOMEX_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
option(NANOMEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# The compile flags, from cmake/cxxflags.txt (the toolbox's build script and
# the Octave package read the same line). Results must not depend on the
# compiler: no contraction into fused multiply-adds, sums exactly in source
# order. The language standard becomes CMake's own setting (strict, without
# extensions); the optimisation applies to Release builds, the other build
# types keep theirs; every other flag applies to every build.
set(NANOMEX_CXXFLAGS_FILE ${NANOMEX_ROOT}/cmake/cxxflags.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NANOMEX_CXXFLAGS_FILE})
file(STRINGS ${NANOMEX_CXXFLAGS_FILE} nanomex_cxxflags REGEX "^-")
separate_arguments(nanomex_cxxflags UNIX_COMMAND "${nanomex_cxxflags}")
set(NANOMEX_FLAGS -Wall -Wextra)
set(nanomex_standard "")
foreach(flag ${nanomex_cxxflags})
  if(flag MATCHES "^-std=c\\+\\+([0-9]+)$")
    set(nanomex_standard ${CMAKE_MATCH_1})
  elseif(flag MATCHES "^-O")
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
      list(APPEND NANOMEX_FLAGS ${flag})
    endif()
  else()
    list(APPEND NANOMEX_FLAGS ${flag})
  endif()
endforeach()
if(NOT nanomex_standard)
  message(FATAL_ERROR "${NANOMEX_CXXFLAGS_FILE} states no language standard (-std=c++NN)")
endif()
set(CMAKE_CXX_STANDARD ${nanomex_standard})
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(NANOMEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

# The flags above (and the sanitizers when asked for) for every target
# defined from here on in the calling folder and below.
macro(nanomex_use_flags)
  add_compile_options(${NANOMEX_FLAGS})
  if(NANOMEX_SANITIZE)
    add_compile_options(${NANOMEX_SANITIZER_FLAGS})
    add_link_options(${NANOMEX_SANITIZER_FLAGS})
  endif()
endmacro()

# nanomex_modules(<var>): every module, sorted; each source in modules/ is a
# module named after its file.
function(nanomex_modules var)
  file(GLOB sources CONFIGURE_DEPENDS ${NANOMEX_ROOT}/modules/*.cpp)
  set(names "")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    list(APPEND names ${name})
  endforeach()
  list(SORT names)
  set(${var} ${names} PARENT_SCOPE)
endfunction()

# nanomex_add_module(<module> TARGET <target> SUFFIX <ext> OUTPUT_DIR <dir>
#                    [STANDIN] [SOURCES <file>...] [DEFINITIONS <def>...]
#                    [INCLUDES_BEFORE <dir>...] [LINK <lib>...]
#                    [LINK_OPTIONS <option>...] [LINK_DEPENDS <file>...])
# One module file, <dir>/<module><ext>, from modules/<module>.cpp and the
# extra SOURCES. STANDIN: built against the stand-in host (host/), through
# the compatible-32-bit interface that the module files of the shipping
# hosts use. INCLUDES_BEFORE: searched before everything else (another
# host's mex.h). Only the entry points are visible.
function(nanomex_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 A "STANDIN" "TARGET;SUFFIX;OUTPUT_DIR"
    "SOURCES;DEFINITIONS;INCLUDES_BEFORE;LINK;LINK_OPTIONS;LINK_DEPENDS")
  set(src ${NANOMEX_ROOT}/modules/${name}.cpp)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "module ${name}: its source ${src} does not exist")
  endif()
  add_library(${A_TARGET} MODULE ${src} ${A_SOURCES})
  if(A_INCLUDES_BEFORE)
    target_include_directories(${A_TARGET} BEFORE PRIVATE ${A_INCLUDES_BEFORE})
  endif()
  target_include_directories(${A_TARGET} PRIVATE ${NANOMEX_ROOT}/core)
  if(A_STANDIN)
    target_compile_definitions(${A_TARGET} PRIVATE MX_COMPAT_32)
    target_link_libraries(${A_TARGET} PRIVATE nanohost_link)
  endif()
  if(A_DEFINITIONS)
    target_compile_definitions(${A_TARGET} PRIVATE ${A_DEFINITIONS})
  endif()
  if(A_LINK)
    target_link_libraries(${A_TARGET} PRIVATE ${A_LINK})
  endif()
  if(A_LINK_OPTIONS)
    target_link_options(${A_TARGET} PRIVATE ${A_LINK_OPTIONS})
  endif()
  set_target_properties(${A_TARGET} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" SUFFIX ${A_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIR} RUNTIME_OUTPUT_DIRECTORY ${A_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_LINK_DEPENDS)
    set_target_properties(${A_TARGET} PROPERTIES LINK_DEPENDS "${A_LINK_DEPENDS}")
  endif()
endfunction()

# nanomex_layout(<host> <modules-var> <checked-var>): the modules that
# legacy/layout.txt lists for <host> (win64, win32, glx), and those of them
# built with checked element access ("<host>+checked"). A listed module
# without a source is a configuration error.
function(nanomex_layout host modules_var checked_var)
  set(layout_file ${NANOMEX_ROOT}/legacy/layout.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${layout_file})
  file(STRINGS ${layout_file} layout REGEX "^[a-z]")
  set(modules "")
  set(checked "")
  set(missing "")
  foreach(line ${layout})
    string(REGEX MATCHALL "[^ \t]+" words "${line}")
    list(GET words 0 name)
    list(REMOVE_AT words 0)
    if(NOT EXISTS ${NANOMEX_ROOT}/modules/${name}.cpp)
      list(APPEND missing ${name})
    endif()
    foreach(w ${words})
      if(w STREQUAL host)
        list(APPEND modules ${name})
      elseif(w STREQUAL "${host}+checked")
        list(APPEND modules ${name})
        list(APPEND checked ${name})
      endif()
    endforeach()
  endforeach()
  if(missing)
    string(REPLACE ";" ", " missing "${missing}")
    message(FATAL_ERROR "legacy/layout.txt lists modules without a source in modules/: "
      "${missing}")
  endif()
  set(${modules_var} ${modules} PARENT_SCOPE)
  set(${checked_var} ${checked} PARENT_SCOPE)
endfunction()
