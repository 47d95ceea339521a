# The layers of the program, in one table: each top folder is a library of its own (platform/
# and sources/ are one per subfolder), and a folder's own code may include the headers of its
# own folder and of the folders named after it here, never of one above. The application
# object's glue, AppDelegate+Subsystem.cpp, belongs to app/ wherever it sits: it may include
# what app/ may.
#
#   frontends     the two programs
#   app           the application object, its glue, the interface resource
#   settings  output  twain  ui  l10n  ocr      the subsystems
#   log           the debug log
#   product       the edition table and the fixed paths
#   platform      the services the program stands on
#   sources       the data-source plugins, beside the program: the platform and the
#                 language catalogue only
#
# Every build checks each '#include "..."' line against the table (scripts/check-layers.py)
# before it compiles a library, and stops on an include that the table does not allow.
set(FB_LAYERS
  "platform:"
  "product: platform"
  "log: platform product"
  "l10n: platform product log"
  "ocr: platform log"
  "settings: platform product log l10n"
  "output: platform product log"
  "twain: platform product log"
  "ui: platform product log output"
  "app: platform product log l10n ocr settings output twain ui"
  "frontends: platform product log l10n ocr settings output twain ui app"
  "sources: platform l10n"
)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(fb_layer_table "${PROJECT_BINARY_DIR}/layers.txt")
list(JOIN FB_LAYERS "\n" fb_layer_lines)
file(CONFIGURE OUTPUT "${fb_layer_table}" CONTENT "${fb_layer_lines}\n")

set(fb_layer_globs)
foreach(layer IN LISTS FB_LAYERS)
  string(REGEX REPLACE ":.*" "" folder "${layer}")
  foreach(suffix h cpp)
    list(APPEND fb_layer_globs "${PROJECT_SOURCE_DIR}/${folder}/*.${suffix}")
  endforeach()
endforeach()
# CONFIGURE_DEPENDS: a new file is checked without configuring by hand.
file(GLOB_RECURSE fb_layer_sources CONFIGURE_DEPENDS ${fb_layer_globs})
set(fb_layer_stamp "${PROJECT_BINARY_DIR}/layers.checked")
add_custom_command(OUTPUT "${fb_layer_stamp}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/scripts/check-layers.py"
          "${fb_layer_table}" "${PROJECT_SOURCE_DIR}" "${fb_layer_stamp}"
  DEPENDS ${fb_layer_sources} "${fb_layer_table}" "${PROJECT_SOURCE_DIR}/scripts/check-layers.py"
  COMMENT "Checking every include against the layer table"
  VERBATIM)
add_custom_target(fb_layer_check ALL DEPENDS "${fb_layer_stamp}")
