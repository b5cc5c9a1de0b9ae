# Minifies one runtime script for the program folder; the readable source
# stays in the repository.
#
#   cmake -DESBUILD=<esbuild> -DSOURCE=<readable> -DTARGET=<minified> -P MinifyScript.cmake
#
# The script optimiser keeps or drops the lines between "//#ifdef NAME",
# "//#ifndef NAME", "//#else" and "//#endif" when a menu is generated, so
# those lines must survive minification whole, in order and on lines of
# their own. Each becomes a legal comment ("//!") first: esbuild keeps such
# comments where they stand and never joins statements across them; each is
# its own line again afterwards, and the build fails if one went missing.
# Rewriting statements treats the alternatives of the blocks as one program,
# though: of two functions of one name (a stand-in and the real one in
# another block) it keeps only the last. A script that declares a function
# name twice is therefore only stripped of blanks and comments and has its
# names shortened.
cmake_minimum_required(VERSION 3.25)

foreach(var ESBUILD SOURCE TARGET)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MinifyScript.cmake needs -D${var}=...")
  endif()
endforeach()

set(line_pattern "#(ifdef|ifndef) [A-Za-z0-9_]+|#else|#endif")
file(READ "${SOURCE}" source)
# Legal comments of the script's own would be kept too, and taken for
# optimiser lines.
if(source MATCHES "//!|/\\*!|@license|@preserve")
  message(FATAL_ERROR "${SOURCE} holds a comment that a minifier keeps (//!, /*!, @license or @preserve)")
endif()
string(REGEX MATCHALL "(^|\n)[ \t]*//(${line_pattern})" source_lines "${source}")
string(REGEX MATCHALL "function[ \t]+[A-Za-z_$][A-Za-z0-9_$]*[ \t]*\\(" functions "${source}")
list(TRANSFORM functions REPLACE "^function[ \t]+([A-Za-z_$][A-Za-z0-9_$]*).*" "\\1")
list(LENGTH functions declared)
list(REMOVE_DUPLICATES functions)
list(LENGTH functions distinct)
if(source_lines AND NOT declared EQUAL distinct)
  set(options --minify-whitespace --minify-identifiers)
else()
  set(options --minify)
endif()
string(REGEX REPLACE "(^|\n)[ \t]*//(${line_pattern})[ \t\r]*" "\\1//!\\2" source "${source}")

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

get_filename_component(out_dir "${TARGET}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(staged "${TARGET}.in.js")
file(WRITE "${staged}" "${source}")
execute_process(COMMAND "${ESBUILD}" "${staged}" ${options} --legal-comments=inline
                        --mangle-props=^_ --mangle-cache=${cache} --log-level=warning
                OUTPUT_VARIABLE minified
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
file(REMOVE "${staged}" "${cache}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "esbuild could not minify ${SOURCE}:\n${errors}")
endif()

string(REGEX REPLACE "[ \t]*//!(${line_pattern})[ \t]*\n" "\n//\\1\n" minified "${minified}")
string(REGEX REPLACE "\n\n+" "\n" minified "${minified}")
string(REGEX REPLACE "^\n" "" minified "${minified}")
# Every optimiser line came through, in its order.
string(REGEX MATCHALL "(^|\n)//(${line_pattern})" kept_lines "${minified}")
string(REGEX REPLACE "[\n \t]*//#" "//#" source_lines "${source_lines}")
string(REGEX REPLACE "\n//#" "//#" kept_lines "${kept_lines}")
if(NOT source_lines STREQUAL kept_lines)
  message(FATAL_ERROR "the minifier moved or lost optimiser lines of ${SOURCE}")
endif()

file(WRITE "${TARGET}.tmp" "${minified}")
file(RENAME "${TARGET}.tmp" "${TARGET}")
