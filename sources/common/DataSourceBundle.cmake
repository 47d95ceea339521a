# fb_data_source(TARGET NAME EXECUTABLE SOURCES ... [LIBS ...] [FOLDER dir] [NO_INSTALL])
#
# A data source's plugin laid out as its bundle "NAME.ds" in FOLDER (the build's sources folder
# by default): Versions/A/EXECUTABLE (exporting DS_Entry alone), Versions/A/Resources/Info.plist
# from Info.plist.in (with @FB_DS_EXECUTABLE@), the default settings Versions/A/zvscan.plist and
# the language tables of Resources/, all taken from the calling folder where it has them. Sets
# FB_DS_CONTENTS (the bundle's Versions/A) in the caller.
function(fb_data_source target)
  cmake_parse_arguments(ARG "NO_INSTALL" "NAME;EXECUTABLE;FOLDER" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER "${FB_SOURCES_BUILD_DIR}")
  endif()
  set(bundle "${ARG_FOLDER}/${ARG_NAME}.ds")
  set(contents "${bundle}/Versions/A")
  set(here "${CMAKE_CURRENT_SOURCE_DIR}")
  set(map "${FB_SOURCE_KIT_DIR}/DsEntry.map")

  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE fb_source_kit ${ARG_LIBS} ${CMAKE_DL_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${ARG_EXECUTABLE}"
    LIBRARY_OUTPUT_DIRECTORY "${contents}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${map}")
  # Only DS_Entry is exported: the copies of our libraries inside stay private to the plugin.
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}"
                      "LINKER:--exclude-libs,ALL")

  if(EXISTS "${here}/Info.plist.in")
    set(FB_DS_EXECUTABLE "${ARG_EXECUTABLE}")
    configure_file("${here}/Info.plist.in" "${contents}/Resources/Info.plist" @ONLY)
  endif()
  # Copied once: a program run from the build tree writes its language into this file.
  if(EXISTS "${here}/zvscan.plist" AND NOT EXISTS "${contents}/zvscan.plist")
    file(COPY "${here}/zvscan.plist" DESTINATION "${contents}")
  endif()

  # The language tables, copied at build time whenever they change.
  file(GLOB_RECURSE resources CONFIGURE_DEPENDS "${here}/Resources/*")
  if(resources)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.stamp")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND "${CMAKE_COMMAND}" -E copy_directory "${here}/Resources" "${contents}/Resources"
      COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
      DEPENDS ${resources}
      COMMENT "Copying the language tables of ${ARG_NAME}" VERBATIM)
    add_custom_target(${target}_resources ALL DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_resources)
  endif()

  if(NOT ARG_NO_INSTALL)
    # Installed with the shipped default settings, not whatever a run from the build tree wrote.
    set(destination "/Library/Image Capture/TWAIN Data Sources")
    install(DIRECTORY "${bundle}" DESTINATION "${destination}" USE_SOURCE_PERMISSIONS
            PATTERN "zvscan.plist" EXCLUDE)
    if(EXISTS "${here}/zvscan.plist")
      install(FILES "${here}/zvscan.plist" DESTINATION "${destination}/${ARG_NAME}.ds/Versions/A")
    endif()
  endif()
  set(FB_DS_CONTENTS "${contents}" PARENT_SCOPE)
endfunction()

# fb_dialog_module(TARGET DATA_SOURCE ds_target NAME name SYMBOL symbol SOURCES ... [LIBS ...])
#
# A data source's windows as a module of its own, Versions/A/PlugIns/NAME.so of the bundle that
# fb_data_source(ds_target ...) laid out just before (DialogModule.h loads it on demand), so that
# the plugin itself needs no Qt. It exports SYMBOL alone; it is built and installed with the
# data source.
function(fb_dialog_module target)
  cmake_parse_arguments(ARG "" "DATA_SOURCE;NAME;SYMBOL" "SOURCES;LIBS" ${ARGN})
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  file(WRITE "${map}" "{\n  global: ${ARG_SYMBOL};\n  local: *;\n};\n")
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${ARG_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${FB_DS_CONTENTS}/PlugIns"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${map}")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}"
                      "LINKER:--exclude-libs,ALL")
  # Whatever builds the data source builds its windows too (the bundle is installed whole).
  add_dependencies(${ARG_DATA_SOURCE} ${target})
endfunction()
