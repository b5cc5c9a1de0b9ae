# `cmake --build <build> --target uninstall`: removes what the last
# `cmake --install` of this build wrote (install_manifest.txt), then each
# folder that this left empty, up to the installation prefix (the folder all
# the installed files share). The prefix itself and the folders every prefix
# has (bin, lib, share, share/man, ...) stay, even when empty: other programs
# install there too.
#
# cmake -DMANIFEST=<build>/install_manifest.txt -P Uninstall.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: \"${MANIFEST}\" is not there (install first).")
endif()
file(STRINGS "${MANIFEST}" _files)
if(NOT _files)
  return()
endif()

# True when `path` lies below `folder` (names compared as they are, not as
# patterns).
function(_below path folder out)
  string(FIND "${path}" "${folder}/" _at)
  if(_at EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The prefix: the longest folder that holds every installed file.
list(GET _files 0 _prefix)
get_filename_component(_prefix "${_prefix}" DIRECTORY)
foreach(_file IN LISTS _files)
  _below("${_file}" "${_prefix}" _inside)
  while(NOT _inside AND NOT _prefix STREQUAL "/")
    get_filename_component(_prefix "${_prefix}" DIRECTORY)
    _below("${_file}" "${_prefix}" _inside)
  endwhile()
endforeach()
set(_kept "${_prefix}")
foreach(_standard IN ITEMS bin etc games include lib lib64 libexec man sbin share share/man src)
  list(APPEND _kept "${_prefix}/${_standard}")
endforeach()

foreach(_file IN LISTS _files)
  if(IS_SYMLINK "${_file}" OR EXISTS "${_file}")
    message(STATUS "Removing: ${_file}")
    file(REMOVE "${_file}")
    if(IS_SYMLINK "${_file}" OR EXISTS "${_file}")
      message(FATAL_ERROR "Cannot remove \"${_file}\"")
    endif()
  endif()
endforeach()

# The folders the files were in and those above them, up to the prefix.
list(TRANSFORM _files REPLACE "/[^/]*$" "" OUTPUT_VARIABLE _folders)
list(REMOVE_DUPLICATES _folders)
set(_candidates)
foreach(_folder IN LISTS _folders)
  _below("${_folder}" "${_prefix}" _inside)
  while(_inside AND NOT _folder IN_LIST _kept)
    list(APPEND _candidates "${_folder}")
    get_filename_component(_folder "${_folder}" DIRECTORY)
    _below("${_folder}" "${_prefix}" _inside)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES _candidates)
set(_empty)
foreach(_folder IN LISTS _candidates)
  if(IS_DIRECTORY "${_folder}" AND NOT IS_SYMLINK "${_folder}")
    list(APPEND _empty "${_folder}")
  endif()
endforeach()
if(NOT _empty)
  return()
endif()
# One rmdir for all of them, deepest first, so that a folder's emptied
# sub-folders go before it: it removes a folder only when it is empty,
# whatever happens meanwhile, and a process per folder took seconds.
list(SORT _empty ORDER DESCENDING)
execute_process(COMMAND rmdir --ignore-fail-on-non-empty -- ${_empty})
foreach(_folder IN LISTS _empty)
  if(NOT IS_DIRECTORY "${_folder}")
    message(STATUS "Removed: ${_folder}/")
  endif()
endforeach()
