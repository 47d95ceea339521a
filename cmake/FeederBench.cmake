# Shared build settings for every Feeder Bench target.

add_library(fb_options INTERFACE)
target_compile_options(fb_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_include_directories(fb_options INTERFACE ${PROJECT_SOURCE_DIR})
if(FEEDERBENCH_WERROR)
  target_compile_options(fb_options INTERFACE -Werror)
endif()
if(FEEDERBENCH_SANITIZE)
  # GCC 12 reports maybe-uninitialized values inside the standard library (std::function, the
  # red-black tree) only when the sanitizers instrument it; the plain builds keep the warning.
  target_compile_options(fb_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined
                                              -Wno-maybe-uninitialized)
  target_link_options(fb_options INTERFACE -fsanitize=address,undefined)
endif()

if(FEEDERBENCH_FUZZ)
  # Coverage for libFuzzer in every library the fuzz targets link; the targets add the
  # fuzzer's own main (fuzz/CMakeLists.txt).
  target_compile_options(fb_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Where the build lays out the application bundle and the data-source bundles.
set(FB_BUNDLE_DIR "${PROJECT_BINARY_DIR}/FeederBench.app" CACHE INTERNAL "")
set(FB_SOURCES_BUILD_DIR "${PROJECT_BINARY_DIR}/TWAIN Data Sources" CACHE INTERNAL "")

# What each folder may include, and the check of every build against it.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# The application layer: the application object and its glue (AppDelegate+Subsystem.cpp, added
# by each folder's build file with target_sources), above the subsystems' own libraries.
add_library(fb_app STATIC)
target_link_libraries(fb_app PUBLIC fb_options)
add_dependencies(fb_app fb_layer_check)

# fb_library(NAME SOURCES ... [LIBS ...]): compiled only after the layer check passed.
function(fb_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC fb_options ${ARG_LIBS})
  add_dependencies(${name} fb_layer_check)
endfunction()

# The program's modules (platform/foundation/ProgramModule.h): the code that needs a large
# library, in the bundle's Contents/PlugIns, loaded on first use so that a start maps none of
# those libraries. The programs depend on every module; tests, benchmarks and fuzzers link the
# modules' engines in instead (fb_linked_engines).
set(FB_PROGRAM_MODULE_DIR "${FB_BUNDLE_DIR}/Contents/PlugIns" CACHE INTERNAL "")
add_custom_target(fb_program_modules)
add_library(fb_linked_engines INTERFACE)

# fb_engine(NAME SOURCES ... [LIBS ...]): one engine's code, compiled once for its module and
# for every executable that links fb_linked_engines (an object library: the linker keeps every
# file, so the weak declarations of the engines' entries find them).
function(fb_engine name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC fb_options ${ARG_LIBS})
  add_dependencies(${name} fb_layer_check)
  target_link_libraries(fb_linked_engines INTERFACE ${name} $<TARGET_OBJECTS:${name}>)
endfunction()

# fb_program_module(TARGET NAME name SYMBOLS symbol... ENGINES engine...): the module
# Contents/PlugIns/NAME.so of the bundle, made of the engines, exporting their entries alone;
# built with the programs and installed beside them.
function(fb_program_module target)
  cmake_parse_arguments(ARG "" "NAME" "SYMBOLS;ENGINES" ${ARGN})
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  list(JOIN ARG_SYMBOLS "; " exported)
  # Written only when it changes, so that configuring again links nothing again.
  file(CONFIGURE OUTPUT "${map}" CONTENT "{\n  global: ${exported};\n  local: *;\n};\n" @ONLY)
  add_library(${target} MODULE)
  target_link_libraries(${target} PRIVATE ${ARG_ENGINES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${ARG_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${FB_PROGRAM_MODULE_DIR}"
    LINK_DEPENDS "${map}")
  # The copies of our libraries inside stay private to the module.
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}"
                      "LINKER:--exclude-libs,ALL")
  install(TARGETS ${target} LIBRARY DESTINATION lib/feederbench/FeederBench.app/Contents/PlugIns)
  add_dependencies(fb_program_modules ${target})
endfunction()

# fb_test(NAME SOURCES ... [LIBS ...]): a GoogleTest executable registered with CTest, the
# program modules' engines linked in.
function(fb_test name)
  if(NOT FEEDERBENCH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE fb_options ${ARG_LIBS} fb_linked_engines GTest::gtest
                                        GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE FB_TEST_BUILD_DIR="${PROJECT_BINARY_DIR}"
                             FB_TEST_BUNDLE_DIR="${FB_BUNDLE_DIR}"
                             FB_TEST_SOURCES_DIR="${FB_SOURCES_BUILD_DIR}"
                             FB_TEST_SOURCE_TREE="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# The edition code is compiled into one small object only, so that a program of every edition is
# a link away: fb_edition (the configured one) and fb_edition_0 … fb_edition_7.
foreach(code RANGE 0 7)
  add_library(fb_edition_${code} OBJECT ${PROJECT_SOURCE_DIR}/product/BuildEdition.cpp)
  target_compile_definitions(fb_edition_${code} PRIVATE FEEDERBENCH_EDITION=${code})
  target_link_libraries(fb_edition_${code} PRIVATE fb_options)
endforeach()
add_library(fb_edition ALIAS fb_edition_${FEEDERBENCH_EDITION})
