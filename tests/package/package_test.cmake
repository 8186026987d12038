# The installed package as an application's build uses it: installs the tool of the build
# tree KORVANE_BUILD into a fresh prefix under WORK, configures the project of app/ against it
# with CMake and Ninja (NINJA), builds and runs it, and checks that the build reruns the
# conversion exactly when an input changed, and nothing when none did. Then the names of
# every kind of output, as the tool lists them (names/), and the same function over a copy
# of this repository, whose tool the application's build makes (subdirectory/).
#
#   cmake -DKORVANE_BUILD=... -DWORK=... -DNINJA=... -DCXX=... [-DREADME=...] -P package_test.cmake

# The README shows this very project, so that what it shows is what is tested.
if(README)
  file(READ "${README}" readme)
  file(READ "${CMAKE_CURRENT_LIST_DIR}/app/CMakeLists.txt" project)
  string(FIND "${readme}" "```cmake\n${project}```\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "README.md does not show tests/package/app/CMakeLists.txt as it is")
  endif()
endif()

if(NOT NINJA)
  message("package test skipped: no ninja on this machine")
  return()
endif()

set(prefix "${WORK}/prefix")
set(app "${WORK}/app")
set(build "${WORK}/build")
file(REMOVE_RECURSE "${WORK}")
# The sheet is touched and changed below, so the project is a copy.
file(COPY "${CMAKE_CURRENT_LIST_DIR}/app/" DESTINATION "${app}")
set(names_source "${WORK}/names-source")
set(names "${WORK}/names")
file(COPY "${CMAKE_CURRENT_LIST_DIR}/names/" DESTINATION "${names_source}")

# Runs a command; stops the test with its output when it fails. The output is in `out`.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
  set(out "${output}" PARENT_SCOPE)
endfunction()

function(expect_greeting text)
  run("greeter" "${build}/greeter" "${build}/messages/msg.bin")
  if(NOT out STREQUAL "${text}\n")
    message(FATAL_ERROR "greeter printed \"${out}\", expected \"${text}\"")
  endif()
endfunction()

# Each file (relative to the build tree `tree`) is there, and an output of a step, so that
# Ninja restats and cleans it.
function(expect_outputs tree)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${tree}/${file}")
      message(FATAL_ERROR "no ${file} in the build tree ${tree}")
    endif()
    run("ninja -t query ${file}" "${NINJA}" -C "${tree}" -t query "${file}")
  endforeach()
endfunction()

# A build that must do no work at all: not even the conversion.
function(expect_no_work when)
  set(tree "${build}")
  if(ARGC GREATER 1)
    set(tree "${ARGV1}")
  endif()
  run("build ${when}" "${CMAKE_COMMAND}" --build "${tree}")
  if(NOT out MATCHES "ninja: no work to do")
    message(FATAL_ERROR "the build ${when} ran commands:\n${out}")
  endif()
endfunction()

run("install" "${CMAKE_COMMAND}" --install "${KORVANE_BUILD}" --prefix "${prefix}")
run("configure" "${CMAKE_COMMAND}" -S "${app}" -B "${build}" -G Ninja
    "-DCMAKE_MAKE_PROGRAM=${NINJA}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${prefix}")
run("first build" "${CMAKE_COMMAND}" --build "${build}")
expect_greeting("Hello from the package!")
# Ninja reads the step's dependency file only when it names the step's first output; one
# it did not take would make it rerun the step on every build, which the next check sees.
file(READ "${build}/greeter_messages.d" rule)
if(NOT rule MATCHES "^[^:]*greeter_messages\\.stamp:.*/app/messages\\.csv")
  message(FATAL_ERROR "the step's dependency file does not name the stamp and the sheet:\n${rule}")
endif()
expect_no_work("with nothing changed")

# A newer sheet with the same content: the conversion runs, and since its outputs stay as
# they were, nothing is compiled again.
file(TOUCH "${app}/messages.csv")
run("build after touching the sheet" "${CMAKE_COMMAND}" --build "${build}")
if(NOT out MATCHES "Converting the messages of messages.csv" OR out MATCHES "Building|Linking")
  message(FATAL_ERROR "touching the sheet did not rerun the conversion alone:\n${out}")
endif()
expect_no_work("after the conversion")

# A changed text reaches the application.
file(WRITE "${app}/messages.csv" "id,en\r\nGREETING,Hello again!\r\n")
run("build after changing the sheet" "${CMAKE_COMMAND}" --build "${build}")
expect_greeting("Hello again!")
expect_no_work("after the change")

# STRICT: a translation whose placeholder is not the first language's fails the build, and
# the next build tries again (no stamp was written) until it is fixed.
file(WRITE "${app}/messages.csv" "id,en,ja\r\nGREETING,Score: {0},スコア：{1}\r\n")
foreach(attempt 1 2)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "takes \\{0\\}" OR NOT out MATCHES "--strict: 1 warnings")
    message(FATAL_ERROR "a placeholder mismatch did not fail the strict build (${status}):\n${out}")
  endif()
endforeach()
file(WRITE "${app}/messages.csv" "id,en,ja\r\nGREETING,Score: {0},スコア：{0}\r\n")
run("build after fixing the placeholder" "${CMAKE_COMMAND}" --build "${build}")
expect_greeting("Score: {0}")
expect_no_work("after the fix")

# OUTPUTS_VARIABLE: the application installs the message file beside itself, and runs from
# there.
set(installed "${WORK}/installed")
run("install the application" "${CMAKE_COMMAND}" --install "${build}" --prefix "${installed}")
run("installed greeter" "${installed}/bin/greeter" "${installed}/bin/msg.bin")
if(NOT out STREQUAL "Score: {0}\n")
  message(FATAL_ERROR "the installed greeter printed \"${out}\"")
endif()
file(GLOB shipped RELATIVE "${installed}/bin" "${installed}/bin/*")
list(SORT shipped)
if(NOT shipped STREQUAL "greeter;msg.bin")
  message(FATAL_ERROR "the installed files are not the program and its message file: ${shipped}")
endif()

# The names of every kind of output, as the tool lists them before the run: each file the
# tool wrote is an output Ninja knows, and each output Ninja knows was written (it would
# rerun a step whose listed output is missing on every build).
run("configure names" "${CMAKE_COMMAND}" -S "${names_source}" -B "${names}"
    -G Ninja "-DCMAKE_MAKE_PROGRAM=${NINJA}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_PREFIX_PATH=${prefix}")
run("build names" "${CMAKE_COMMAND}" --build "${names}")
expect_outputs("${names}" names_messages/msg_id.inc names_messages/msg_en.inc
               "names_messages/msg_日本 \"jp\".inc" replaced/ids.h replaced/tables.h
               "indexed files/sub/game.bin" "indexed files/sub/game_id_hash.inc"
               "indexed files/sub/game_lang_hash.inc" jp/jp_id.inc jp/jp_en.inc
               jp/jp_日本語.inc)
if(EXISTS "${names}/jp/jp_.inc")
  message(FATAL_ERROR "a table was written for the column without a name")
endif()
expect_outputs("${names}" semicolons/msg_id.inc semicolons/msg_en.inc semicolons/msg_fr.inc)
file(READ "${names}/semicolon_outputs.txt" listed)
set(expected "${names}/semicolons/msg_id.inc;${names}/semicolons/msg_en.inc;${names}/semicolons/msg_fr.inc")
if(NOT listed STREQUAL expected)
  message(FATAL_ERROR "OUTPUTS_VARIABLE gave \"${listed}\", not \"${expected}\"")
endif()
expect_outputs("${names}" pseudo/msg.bin pseudo/msg_id_hash.inc pseudo/msg_lang_hash.inc
               pseudo/characters.txt xliff/msg_fr.xlf po/msg_fr.po)
file(READ "${names}/pseudo/msg_lang_hash.inc" pseudo_languages)
if(NOT pseudo_languages MATCHES "en_XA = 0x")
  message(FATAL_ERROR "the pseudo-language is not among the languages:\n${pseudo_languages}")
endif()
expect_no_work("of names" "${names}")

# A language added to the sheet: CMake configures again before the build, which knows the
# new table at once, and then has nothing left to do.
# (CMake strings do not hold every byte of Shift_JIS, so the new sheet is a file of its own.)
file(RENAME "${names_source}/shift_jis_french.csv" "${names_source}/shift_jis.csv")
file(TOUCH "${names_source}/shift_jis.csv")
run("build names after adding a language" "${CMAKE_COMMAND}" --build "${names}")
if(NOT out MATCHES "Re-running CMake")
  message(FATAL_ERROR "a language added to the sheet did not configure again:\n${out}")
endif()
expect_outputs("${names}" jp/jp_fr.inc)
expect_no_work("of names after adding a language" "${names}")

# A copy of this repository: the tool is made by the application's build, so the first
# configure names no output; the step records the tool it ran, and the next build
# configures again with it and knows every output.
set(subdirectory "${WORK}/subdirectory")
get_filename_component(korvane_source "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
run("configure subdirectory" "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}/subdirectory"
    -B "${subdirectory}" -G Ninja "-DCMAKE_MAKE_PROGRAM=${NINJA}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DKORVANE_SOURCE=${korvane_source}")
run("first build of subdirectory" "${CMAKE_COMMAND}" --build "${subdirectory}" --parallel 4)
run("second build of subdirectory" "${CMAKE_COMMAND}" --build "${subdirectory}" --parallel 4)
if(NOT out MATCHES "Re-running CMake")
  message(FATAL_ERROR "the build after the tool was made did not configure again:\n${out}")
endif()
expect_outputs("${subdirectory}" tables_messages/msg_id.inc tables_messages/msg_en.inc
               tables_messages/msg_ja.inc)
expect_no_work("of subdirectory" "${subdirectory}")
