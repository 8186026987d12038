# korvane_add_messages(TARGET target SHEET file [OUTPUT_DIRECTORY dir] [PREFIX p]
#                      [METRICS font] [SOURCE] [REPLACE files...] [HASH_SEED n])
#
# Converts a message sheet as a step of the application's build: a custom command runs
# qel-korvane whenever the sheet, the font metrics file or a file to replace changes, the
# outputs' directory goes onto the target's include path, and the target is built after them.
#
# The tool writes a dependency file naming every file it read, so that Ninja and make learn
# the inputs from the run itself; they are listed in DEPENDS as well, which makes the very
# first build and generators without dependency files right too. An output whose content
# did not change keeps its time, and since the outputs are byproducts (restat under Ninja)
# nothing that includes them is rebuilt. The step's first output is a stamp written on every
# run, which make compares with the inputs; Ninja reads a dependency file only when it names
# that first output, so the tool's rule is written again under the stamp's name.
#
# The output file names are worked out here, at configure time: from the sheet's first row
# for the message tables of the source output, and from the OUTPUT_NAME commands of each file
# to replace. Those files are therefore configure dependencies, so that an added language or
# a new output name reconfigures the build.

include_guard(GLOBAL)

# The functions keep the policies in force where they are defined: paths in dependency files
# are taken as they stand (the tool writes absolute ones).
cmake_policy(PUSH)
if(POLICY CMP0116)
  cmake_policy(SET CMP0116 NEW)
endif()

set_property(GLOBAL PROPERTY KORVANE_STAMP_DEPFILE_SCRIPT
             "${CMAKE_CURRENT_LIST_DIR}/KorvaneStampDepfile.cmake")

# The first line of a sheet as UTF-8, in any of the encodings the tool reads (by the byte
# order mark; UTF-8 without one).
function(_korvane_first_line sheet out_var)
  file(READ "${sheet}" bom LIMIT 4 HEX)
  set(unit 0)
  if(bom MATCHES "^fffe0000")
    set(unit 4)
    set(little TRUE)
  elseif(bom MATCHES "^0000feff")
    set(unit 4)
    set(little FALSE)
  elseif(bom MATCHES "^fffe")
    set(unit 2)
    set(little TRUE)
  elseif(bom MATCHES "^feff")
    set(unit 2)
    set(little FALSE)
  endif()
  if(unit EQUAL 0)
    file(STRINGS "${sheet}" line LIMIT_COUNT 1 ENCODING UTF-8)
    set(${out_var} "${line}" PARENT_SCOPE)
    return()
  endif()
  # CMake converts only the ASCII of UTF-16 and UTF-32 text, so the units are decoded here.
  file(READ "${sheet}" hex OFFSET ${unit} LIMIT 16384 HEX)
  string(LENGTH "${hex}" length)
  math(EXPR digits "${unit} * 2")
  set(line "")
  set(high 0)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} ${digits} word)
    math(EXPR at "${at} + ${digits}")
    if(little)
      string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" word "${word}")
      string(REGEX REPLACE "^(..)(..)$" "\\2\\1" word "${word}")
    endif()
    math(EXPR code "0x${word}")
    if(code EQUAL 10 OR code EQUAL 13)
      break()
    elseif(code GREATER_EQUAL 0xD800 AND code LESS 0xDC00 AND unit EQUAL 2)
      set(high ${code})
      continue()
    elseif(code GREATER_EQUAL 0xDC00 AND code LESS 0xE000 AND unit EQUAL 2)
      math(EXPR code "0x10000 + ((${high} - 0xD800) << 10) + (${code} - 0xDC00)")
    endif()
    if(code LESS 0x80)
      string(ASCII ${code} bytes)
    elseif(code LESS 0x800)
      math(EXPR b1 "0xC0 | (${code} >> 6)")
      math(EXPR b2 "0x80 | (${code} & 0x3F)")
      string(ASCII ${b1} ${b2} bytes)
    elseif(code LESS 0x10000)
      math(EXPR b1 "0xE0 | (${code} >> 12)")
      math(EXPR b2 "0x80 | ((${code} >> 6) & 0x3F)")
      math(EXPR b3 "0x80 | (${code} & 0x3F)")
      string(ASCII ${b1} ${b2} ${b3} bytes)
    else()
      math(EXPR b1 "0xF0 | (${code} >> 18)")
      math(EXPR b2 "0x80 | ((${code} >> 12) & 0x3F)")
      math(EXPR b3 "0x80 | ((${code} >> 6) & 0x3F)")
      math(EXPR b4 "0x80 | (${code} & 0x3F)")
      string(ASCII ${b1} ${b2} ${b3} ${b4} bytes)
    endif()
    string(APPEND line "${bytes}")
  endwhile()
  set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

# The language names of a sheet's first row (after the identifier column), read as the tool
# reads the usual sheets: quoted fields with "" inside.
function(_korvane_sheet_languages sheet out_var)
  _korvane_first_line("${sheet}" header)
  set(fields "")
  set(field "")
  set(quoted FALSE)
  string(LENGTH "${header}" length)
  set(i 0)
  while(i LESS length)
    string(SUBSTRING "${header}" ${i} 1 c)
    math(EXPR i "${i} + 1")
    if(quoted)
      if(c STREQUAL "\"")
        string(SUBSTRING "${header}" ${i} 1 next)
        if(next STREQUAL "\"")
          string(APPEND field "\"")
          math(EXPR i "${i} + 1")
        else()
          set(quoted FALSE)
        endif()
      else()
        string(APPEND field "${c}")
      endif()
    elseif(c STREQUAL "\"")
      set(quoted TRUE)
    elseif(c STREQUAL ",")
      list(APPEND fields "${field}")
      set(field "")
    else()
      string(APPEND field "${c}")
    endif()
  endwhile()
  list(APPEND fields "${field}")
  list(REMOVE_AT fields 0)
  set(${out_var} "${fields}" PARENT_SCOPE)
endfunction()

# Where the copy of a file to replace goes: its last OUTPUT_NAME command, else its own name,
# inside the output directory; ".replaced" is appended when that is the file itself.
function(_korvane_replaced_output file directory out_var)
  get_filename_component(name "${file}" NAME)
  file(STRINGS "${file}" commands ENCODING UTF-8 REGEX "^[ \t]*\\$OUTPUT_NAME:[^$]+\\$")
  if(commands)
    list(GET commands -1 command)
    string(REGEX REPLACE "^[ \t]*\\$OUTPUT_NAME:([^$]+)\\$.*$" "\\1" name "${command}")
  endif()
  get_filename_component(output "${name}" ABSOLUTE BASE_DIR "${directory}")
  if(output STREQUAL file)
    string(APPEND output ".replaced")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

function(korvane_add_messages)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "SOURCE"
                        "TARGET;SHEET;OUTPUT_DIRECTORY;PREFIX;METRICS;HASH_SEED" "REPLACE")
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

  set(outputs "")
  if(NOT ARG_SOURCE)
    list(APPEND outputs "${base}.bin")
  endif()
  foreach(file IN LISTS ARG_REPLACE)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND inputs "${file}")
    list(APPEND arguments --replace "${file}")
    _korvane_replaced_output("${file}" "${directory}" output)
    list(APPEND outputs "${output}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  endforeach()
  if(NOT ARG_REPLACE)
    if(ARG_SOURCE)
      list(APPEND outputs "${base}_id.inc")
      _korvane_sheet_languages("${sheet}" languages)
      foreach(language IN LISTS languages)
        string(TOLOWER "${language}" language)
        list(APPEND outputs "${base}_${language}.inc")
      endforeach()
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${sheet}")
    else()
      list(APPEND outputs "${base}_id_hash.inc" "${base}_lang_hash.inc")
    endif()
  endif()

  # The tool never creates the output directory (nor a prefix's subdirectory).
  get_filename_component(base_directory "${base}" DIRECTORY)
  file(MAKE_DIRECTORY "${base_directory}")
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
            "-DSTAMP=${stamp}" -P "${rewrite}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS ${inputs} korvane::qel-korvane
    ${depfile_option}
    COMMENT "Converting the messages of ${ARG_SHEET}"
    VERBATIM)
  add_custom_target(${step} DEPENDS "${stamp}")
  add_dependencies(${ARG_TARGET} ${step})
  target_include_directories(${ARG_TARGET} PRIVATE "${directory}")
endfunction()

cmake_policy(POP)
