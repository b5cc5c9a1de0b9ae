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

set(_folders)
foreach(_file IN LISTS _files)
  if(IS_SYMLINK "${_file}" OR EXISTS "${_file}")
    message(STATUS "Removing: ${_file}")
    file(REMOVE "${_file}")
    if(IS_SYMLINK "${_file}" OR EXISTS "${_file}")
      message(FATAL_ERROR "Cannot remove \"${_file}\"")
    endif()
  endif()
  get_filename_component(_folder "${_file}" DIRECTORY)
  list(APPEND _folders "${_folder}")
endforeach()

# Deepest first, so that a folder's emptied sub-folders go before it.
list(REMOVE_DUPLICATES _folders)
list(SORT _folders ORDER DESCENDING)
foreach(_folder IN LISTS _folders)
  _below("${_folder}" "${_prefix}" _inside)
  while(_inside AND NOT _folder IN_LIST _kept AND IS_DIRECTORY "${_folder}" AND NOT IS_SYMLINK "${_folder}")
    file(GLOB _left LIST_DIRECTORIES true "${_folder}/*" "${_folder}/.*")
    if(_left)
      break()
    endif()
    # rmdir removes an empty folder only, whatever happens meanwhile.
    execute_process(COMMAND rmdir -- "${_folder}" RESULT_VARIABLE _failed)
    if(_failed)
      break()
    endif()
    message(STATUS "Removed: ${_folder}/")
    get_filename_component(_folder "${_folder}" DIRECTORY)
    _below("${_folder}" "${_prefix}" _inside)
  endwhile()
endforeach()
