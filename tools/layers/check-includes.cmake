# Fails when a file of a library includes a header of a library it does not build on, a header
# of a sub-folder of its own library that lies above the file's own sub-folder, or names a
# program-wide object it must be handed instead. Run by the build (cmake -P) for each library
# with -DSETTINGS=<file> that sets LIBRARY (its folder below Src), ROOT (the folder that holds
# LIBRARY's folder, normally Src), FILES, ALLOWED and OTHERS (folders below Src), ORDER (the
# sub-folders of LIBRARY, lowest first; empty for a library without sub-folders), BANNED (a
# regular expression, or empty) and STAMP (the file written when all is well).
#
# An include, in quotes or angle brackets, is checked when it names a header of one of OTHERS
# (the folders of every library and program) and of none of ALLOWED (its own folder and those
# of what it links). Within LIBRARY, a file of a sub-folder uses only headers of its own
# sub-folder and of those before it in ORDER; files directly in LIBRARY's folder sit above all
# of them. Two sub-folders that include each other are reported as a cycle.
cmake_minimum_required(VERSION 3.25)
include("${SETTINGS}")
set(_failures "")
set(_edges "")

# The sub-folder of LIBRARY that `path` (below LIBRARY's folder) lies in; empty for a file
# directly in it.
function(_tw_subfolder path out)
  if(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

foreach(_file IN LISTS FILES)
  set(_own "")
  string(FIND "${_file}" "${ROOT}/${LIBRARY}/" _at)
  if(ORDER AND _at EQUAL 0)
    string(LENGTH "${ROOT}/${LIBRARY}/" _prefix)
    string(SUBSTRING "${_file}" ${_prefix} -1 _below)
    _tw_subfolder("${_below}" _own)
    if(_own AND NOT _own IN_LIST ORDER)
      string(APPEND _failures "\n  ${_file} lies in ${LIBRARY}/${_own}, which the order of ${LIBRARY}'s folders lacks")
    endif()
  endif()
  list(FIND ORDER "${_own}" _ownRank)

  file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(_line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1\\2" _header "${_line}")
    string(SUBSTRING "${_header}" 0 1 _open)
    string(SUBSTRING "${_header}" 1 -1 _header)
    if(_open STREQUAL "<")
      set(_shown "<${_header}>")
    else()
      set(_shown "\"${_header}\"")
    endif()

    # A relative path is checked as the header it reaches: "../../ui/x.h" from a file of
    # engine/dump is ui/x.h. One that leaves ROOT, or any with no ROOT to resolve against, is
    # refused: headers of this project are named from Src.
    if(_header MATCHES "(^|/)\\.\\.(/|$)")
      get_filename_component(_dir "${_file}" DIRECTORY)
      get_filename_component(_reached "${_dir}/${_header}" ABSOLUTE)
      set(_relative "../")
      if(ROOT)
        file(RELATIVE_PATH _relative "${ROOT}" "${_reached}")
      endif()
      if(_relative MATCHES "^\\.\\./")
        string(APPEND _failures "\n  ${_file} includes ${_shown}, a relative path outside Src")
        continue()
      endif()
      set(_header "${_relative}")
    endif()

    set(_other FALSE)
    foreach(_folder IN LISTS OTHERS)
      string(FIND "${_header}" "${_folder}/" _at)
      if(_at EQUAL 0)
        set(_other TRUE)
      endif()
    endforeach()
    foreach(_folder IN LISTS ALLOWED)
      string(FIND "${_header}" "${_folder}/" _at)
      if(_at EQUAL 0)
        set(_other FALSE)
      endif()
    endforeach()
    if(_other)
      string(APPEND _failures "\n  ${_file} includes ${_shown}")
    endif()

    # Within the library: the sub-folders' order.
    string(FIND "${_header}" "${LIBRARY}/" _at)
    if(ORDER AND _own AND _at EQUAL 0)
      string(LENGTH "${LIBRARY}/" _prefix)
      string(SUBSTRING "${_header}" ${_prefix} -1 _below)
      _tw_subfolder("${_below}" _target)
      if(_target AND NOT _target STREQUAL _own)
        list(APPEND _edges "${_own}>${_target}")
        list(FIND ORDER "${_target}" _targetRank)
        if(_targetRank EQUAL -1)
          string(APPEND _failures "\n  ${_file} includes ${_shown} of ${LIBRARY}/${_target}, which the order of ${LIBRARY}'s folders lacks")
        elseif(_targetRank GREATER _ownRank)
          string(APPEND _failures "\n  ${_file} includes ${_shown} of ${LIBRARY}/${_target}, a folder above ${LIBRARY}/${_own}")
        endif()
      endif()
    endif()
  endforeach()

  if(BANNED)
    file(STRINGS "${_file}" _uses REGEX "${BANNED}")
    foreach(_use IN LISTS _uses)
      string(STRIP "${_use}" _use)
      string(APPEND _failures "\n  ${_file} uses a program-wide object: ${_use}")
    endforeach()
  endif()
endforeach()

# Two sub-folders that include each other: named once, lower folder first.
list(REMOVE_DUPLICATES _edges)
foreach(_edge IN LISTS _edges)
  string(REPLACE ">" ";" _pair "${_edge}")
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  list(FIND ORDER "${_from}" _fromRank)
  list(FIND ORDER "${_to}" _toRank)
  if("${_to}>${_from}" IN_LIST _edges AND _fromRank LESS _toRank)
    string(APPEND _failures "\n  a cycle: ${LIBRARY}/${_from} and ${LIBRARY}/${_to} include each other")
  endif()
endforeach()

if(_failures)
  string(REPLACE ";" ", " _allowed "${ALLOWED}")
  set(_message "${LIBRARY} builds only on ${_allowed}")
  if(ORDER)
    string(REPLACE ";" " < " _order "${ORDER}")
    string(APPEND _message " (its folders in the order ${_order})")
  endif()
  message(FATAL_ERROR "${_message}:${_failures}")
endif()
file(TOUCH "${STAMP}")
