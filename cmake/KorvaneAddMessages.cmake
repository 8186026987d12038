# korvane_add_messages(TARGET target SHEET file [OUTPUT_DIRECTORY dir] [PREFIX p]
#                      [METRICS font] [SOURCE] [STRICT] [REPLACE files...] [HASH_SEED n]
#                      [WORKSHEET name] [SEPARATOR separator] [CHARACTERS file]
#                      [PSEUDO_LANGUAGE name] [EXPORT_XLIFF dir] [EXPORT_PO dir]
#                      [OUTPUTS_VARIABLE var] [OPTIONS options...])
#
# Converts a message sheet as a step of the application's build: a custom command runs
# qel-korvane whenever the sheet, the font metrics file or a file to replace changes, the
# outputs' directory goes onto the target's include path, and the target is built after them.
#
# STRICT fails the step on any warning of the sheet's checks (--strict); without it the
# outputs are written and the warnings shown once, in the step's log (`qel-korvane --check`
# shows them again). CHARACTERS writes the list of the characters the texts use (an output
# like the others), PSEUDO_LANGUAGE adds the generated language, and OPTIONS passes any
# further arguments as they are. EXPORT_XLIFF and EXPORT_PO make the step write the exchange
# files for translators into that directory instead of the messages: a step of its own, in a
# call of its own. OUTPUTS_VARIABLE sets `var` in the caller's scope to the files the step
# writes, as the tool lists them (empty until they can be named; see below), for install()
# or for copying them beside the application.
#
# The tool writes a dependency file naming every file it read, so that Ninja and make learn
# the inputs from the run itself; they are listed in DEPENDS as well, which makes the very
# first build and generators without dependency files right too. An output whose content
# did not change keeps its time, and since the outputs are byproducts (restat under Ninja)
# nothing that includes them is rebuilt. The step's first output is a stamp written on every
# run, which make compares with the inputs; Ninja reads a dependency file only when it names
# that first output, so the tool's rule is written again under the stamp's name.
#
# The outputs' names are the tool's own: at configure time it is run with the step's options
# and --list-outputs, which reads the sheet (any format it reads) and the files to replace as
# the run does and writes nothing. Those files are therefore configure dependencies, so that
# an added language or a new output name reconfigures the build. The tool of a copy of the
# repository (add_subdirectory) is built by the build itself: until it has run once, no
# output is named (the target still waits for the step), and the step then records the tool
# it ran, a configure dependency too, so that the next build configures again and names them.

include_guard(GLOBAL)

# The functions keep the policies in force where they are defined: paths in dependency files
# are taken as they stand (the tool writes absolute ones).
cmake_policy(PUSH)
if(POLICY CMP0116)
  cmake_policy(SET CMP0116 NEW)
endif()

set_property(GLOBAL PROPERTY KORVANE_STAMP_DEPFILE_SCRIPT
             "${CMAKE_CURRENT_LIST_DIR}/KorvaneStampDepfile.cmake")

# Writes `text` to `file` unless it holds it already, so that its time changes only with it.
function(_korvane_write_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

# The tool that can name the outputs at configure time: the installed one, or for a copy of
# the repository (add_subdirectory) the one of this build tree that ran the step last, as
# the step recorded it in `record`; empty when there is none yet.
function(_korvane_configure_tool record out_var)
  set(tool "")
  get_target_property(imported korvane::qel-korvane IMPORTED)
  if(imported)
    get_target_property(tool korvane::qel-korvane LOCATION)
  elseif(EXISTS "${record}")
    file(READ "${record}" tool)
  endif()
  if(NOT tool OR NOT EXISTS "${tool}")
    if(imported)
      message(FATAL_ERROR "korvane_add_messages: korvane::qel-korvane is not there: ${tool}")
    endif()
    set(tool "")
  endif()
  set(${out_var} "${tool}" PARENT_SCOPE)
endfunction()

# The files that `tool` run with `arguments` writes, as it lists them: their names come from
# the content of the inputs (the languages of the sheet, the OUTPUT_NAME commands of the
# files to replace), which only the tool reads as the run does. Sets `out_var` to the paths
# and `listed_var` to whether they could be listed now: not without a tool, nor while an
# input of `named_from` is still to be made by the build.
function(_korvane_list_outputs tool named_from arguments out_var listed_var)
  set(${out_var} "" PARENT_SCOPE)
  set(${listed_var} FALSE PARENT_SCOPE)
  if(NOT tool)
    return()
  endif()
  foreach(input IN LISTS named_from)
    if(NOT EXISTS "${input}")
      return()
    endif()
  endforeach()
  # As the step runs it: a tool of a cross build under its emulator, an installed one as is.
  get_target_property(imported korvane::qel-korvane IMPORTED)
  set(emulator "")
  if(NOT imported)
    get_target_property(emulator korvane::qel-korvane CROSSCOMPILING_EMULATOR)
    if(NOT emulator)
      set(emulator "")
    endif()
  endif()
  execute_process(COMMAND ${emulator} "${tool}" ${arguments} --list-outputs
                  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    # The installed tool is the one the build runs: what it cannot read now, the build
    # cannot convert. A tool of this build tree may be older than its sources; the build
    # compiles it again before the step runs, and the step says what is wrong.
    if(imported)
      message(FATAL_ERROR "korvane_add_messages: the outputs cannot be named:\n${errors}")
    endif()
    message(WARNING "korvane_add_messages: the outputs are named after the next build:\n"
                    "${errors}")
    return()
  endif()
  if(CMAKE_HOST_WIN32)
    string(REPLACE "\\" "/" listing "${listing}")
  endif()
  # A ';' cannot be a part of a list element: such a path (of a language "a;b") is written
  # but not listed.
  string(REGEX REPLACE "[^\n]*;[^\n]*\n" "" listing "${listing}")
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" outputs "${listing}")
  set(${out_var} "${outputs}" PARENT_SCOPE)
  set(${listed_var} TRUE PARENT_SCOPE)
endfunction()

# Appends to `arguments_var` the options of the keywords that pass a value or a flag as it
# stands; a file or directory is made absolute (relative to the binary directory, as the
# outputs are).
macro(_korvane_option_arguments arguments_var)
  if(ARG_STRICT)
    list(APPEND ${arguments_var} --strict)
  endif()
  if(DEFINED ARG_SEPARATOR)
    list(APPEND ${arguments_var} --separator "${ARG_SEPARATOR}")
  endif()
  if(DEFINED ARG_PSEUDO_LANGUAGE)
    list(APPEND ${arguments_var} --pseudo-language "${ARG_PSEUDO_LANGUAGE}")
  endif()
  foreach(_korvane_keyword CHARACTERS EXPORT_XLIFF EXPORT_PO)
    if(DEFINED ARG_${_korvane_keyword})
      get_filename_component(_korvane_path "${ARG_${_korvane_keyword}}" ABSOLUTE
                             BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
      string(TOLOWER "${_korvane_keyword}" _korvane_option)
      string(REPLACE "_" "-" _korvane_option "${_korvane_option}")
      list(APPEND ${arguments_var} "--${_korvane_option}" "${_korvane_path}")
      # The tool never creates a directory of its outputs.
      if(_korvane_keyword STREQUAL "CHARACTERS")
        get_filename_component(_korvane_path "${_korvane_path}" DIRECTORY)
      endif()
      file(MAKE_DIRECTORY "${_korvane_path}")
    endif()
  endforeach()
endmacro()

function(korvane_add_messages)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "SOURCE;STRICT"
                        "TARGET;SHEET;OUTPUT_DIRECTORY;PREFIX;METRICS;HASH_SEED;WORKSHEET;SEPARATOR;CHARACTERS;PSEUDO_LANGUAGE;EXPORT_XLIFF;EXPORT_PO;OUTPUTS_VARIABLE"
                        "REPLACE;OPTIONS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "korvane_add_messages: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_TARGET OR NOT TARGET "${ARG_TARGET}")
    message(FATAL_ERROR "korvane_add_messages: TARGET must name an existing target")
  endif()
  if(NOT ARG_SHEET)
    message(FATAL_ERROR "korvane_add_messages: SHEET is required")
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY "${ARG_TARGET}_messages")
  endif()
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX msg)
  endif()

  get_filename_component(sheet "${ARG_SHEET}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(directory "${ARG_OUTPUT_DIRECTORY}" ABSOLUTE
                         BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  set(base "${directory}/${ARG_PREFIX}")
  set(inputs "${sheet}")
  # The inputs whose content names outputs.
  set(named_from "${sheet}")
  set(arguments --quiet -o "${directory}" -p "${ARG_PREFIX}")
  if(ARG_METRICS)
    get_filename_component(metrics "${ARG_METRICS}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND inputs "${metrics}")
    list(APPEND arguments -m "${metrics}")
  endif()
  if(ARG_SOURCE)
    list(APPEND arguments -s)
  endif()
  if(DEFINED ARG_HASH_SEED)
    list(APPEND arguments --hash-seed "${ARG_HASH_SEED}")
  endif()
  if(DEFINED ARG_WORKSHEET)
    list(APPEND arguments --worksheet "${ARG_WORKSHEET}")
  endif()
  _korvane_option_arguments(arguments)
  foreach(file IN LISTS ARG_REPLACE)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND inputs "${file}")
    list(APPEND named_from "${file}")
    list(APPEND arguments --replace "${file}")
  endforeach()
  list(APPEND arguments ${ARG_OPTIONS})

  # One step per call, so that a target may convert several sheets.
  set(step "${ARG_TARGET}_messages")
  set(count 1)
  while(TARGET "${step}")
    math(EXPR count "${count} + 1")
    set(step "${ARG_TARGET}_messages_${count}")
  endwhile()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${step}.stamp")
  set(tool_depfile "${CMAKE_CURRENT_BINARY_DIR}/${step}.tool.d")
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${step}.d")
  set(record "${CMAKE_CURRENT_BINARY_DIR}/${step}.tool")

  _korvane_configure_tool("${record}" tool)
  _korvane_list_outputs("${tool}" "${named_from}" "${arguments};${sheet}" outputs listed)
  # A changed input may change the names: CMake configures again before the next build.
  foreach(input IN LISTS named_from)
    if(EXISTS "${input}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${input}")
    endif()
  endforeach()
  # The record names the tool that ran the step last; the step writes it only when that
  # changes. Names that must wait (no tool built yet, an input still to be made) empty it,
  # so that the step's record is a change and CMake configures again, with the tool.
  set(recorded "")
  if(listed)
    set(recorded "${tool}")
  endif()
  if(NOT listed OR NOT EXISTS "${record}")
    _korvane_write_changed("${record}" "${recorded}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${record}")

  # The tool never creates the output directory (nor a prefix's subdirectory).
  get_filename_component(base_directory "${base}" DIRECTORY)
  file(MAKE_DIRECTORY "${base_directory}")
  get_property(rewrite GLOBAL PROPERTY KORVANE_STAMP_DEPFILE_SCRIPT)
  set(depfile_option "")
  # Visual Studio and Xcode take dependency files from CMake 3.21 on.
  if(CMAKE_GENERATOR MATCHES "Ninja|Makefiles" OR CMAKE_VERSION VERSION_GREATER_EQUAL 3.21)
    set(depfile_option DEPFILE "${depfile}")
  endif()
  add_custom_command(
    OUTPUT "${stamp}"
    BYPRODUCTS ${outputs}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${base_directory}"
    COMMAND korvane::qel-korvane ${arguments} --depfile "${tool_depfile}" "${sheet}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${tool_depfile}" "-DOUTPUT=${depfile}"
            "-DSTAMP=${stamp}" "-DRECORD=${record}" "-DTOOL=$<TARGET_FILE:korvane::qel-korvane>"
            -P "${rewrite}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${inputs} korvane::qel-korvane
    ${depfile_option}
    COMMENT "Converting the messages of ${ARG_SHEET}"
    VERBATIM)
  add_custom_target(${step} DEPENDS "${stamp}")
  add_dependencies(${ARG_TARGET} ${step})
  target_include_directories(${ARG_TARGET} PRIVATE "${directory}")
  if(ARG_OUTPUTS_VARIABLE)
    set(${ARG_OUTPUTS_VARIABLE} "${outputs}" PARENT_SCOPE)
  endif()
endfunction()

cmake_policy(POP)
