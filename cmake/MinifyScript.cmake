# Minifies one runtime script for the program folder; the readable source
# stays in the repository.
#
#   cmake -DESBUILD=<esbuild> -DSOURCE=<readable> -DTARGET=<minified> -P MinifyScript.cmake
#
# The script optimiser keeps or drops the lines between "//#ifdef NAME",
# "//#ifndef NAME", "//#else" and "//#endif" when a menu is generated, so
# those lines must survive minification whole and on lines of their own.
# Each becomes a string statement first (a minifier that leaves statements
# alone keeps it in place), and afterwards its own line again. A script
# with such blocks is therefore only stripped of blanks and comments and has
# its local names shortened; one without is minified fully.
cmake_minimum_required(VERSION 3.25)

foreach(var ESBUILD SOURCE TARGET)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MinifyScript.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${SOURCE}" source)
set(marker "velliard-optimiser-line:")
string(REGEX MATCH "(^|\n)[ \t]*//#(ifdef|ifndef|else|endif)" has_blocks "${source}")
if(has_blocks)
  # The marker may not occur in the script itself, or lines would appear.
  string(FIND "${source}" "${marker}" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${SOURCE} holds the text \"${marker}\"")
  endif()
  string(REGEX REPLACE "(^|\n)[ \t]*//(#(ifdef|ifndef) [A-Za-z0-9_]+|#else|#endif)[ \t\r]*"
         "\\1\"${marker}\\2\";" source "${source}")
  set(options --minify-whitespace --minify-identifiers)
else()
  # Properties whose names start with "_" are the script's own: nothing
  # outside it reads them, so they are shortened too. A script marks and
  # looks for its marks on the page's elements, so a short name must not be
  # one that an element already has: esbuild passes over the names the
  # script itself uses as properties, and over those in the cache below,
  # the short ones of pictures, table cells and SVG shapes ("x" of an image
  # is read-only, "r" of a circle is an object).
  set(cache "${TARGET}.names.json")
  set(reserved x y z r cx cy rx ry dx dy fx fy fr ch x1 y1 x2 y2)
  list(TRANSFORM reserved REPLACE "(.+)" "\"\\1\": false")
  list(JOIN reserved ", " reserved)
  file(WRITE "${cache}" "{${reserved}}")
  set(options --minify --mangle-props=^_ --mangle-cache=${cache})
endif()

get_filename_component(out_dir "${TARGET}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(staged "${TARGET}.in.js")
file(WRITE "${staged}" "${source}")
execute_process(COMMAND "${ESBUILD}" "${staged}" ${options} --log-level=warning
                OUTPUT_VARIABLE minified
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
file(REMOVE "${staged}")
if(DEFINED cache)
  file(REMOVE "${cache}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "esbuild could not minify ${SOURCE}:\n${errors}")
endif()

if(has_blocks)
  # A statement at the end of a block may have lost its semicolon.
  string(REGEX REPLACE "\"${marker}([^\"]*)\";?" "\n//\\1\n" minified "${minified}")
  string(REGEX REPLACE "\n\n+" "\n" minified "${minified}")
  string(REGEX REPLACE "^\n" "" minified "${minified}")
endif()

file(WRITE "${TARGET}.tmp" "${minified}")
file(RENAME "${TARGET}.tmp" "${TARGET}")
