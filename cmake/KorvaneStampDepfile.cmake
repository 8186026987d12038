# cmake -DINPUT=tool.d -DOUTPUT=step.d -DSTAMP=step.stamp [-DRECORD=step.tool -DTOOL=path]
#       -P KorvaneStampDepfile.cmake
#
# The tool's dependency file names its outputs as targets; the build step of
# korvane_add_messages has its stamp as first output, since the outputs keep their times when
# their content does not change and make compares times. Ninja reads a dependency file only
# when it names the step's first output, so the first rule's prerequisites are written again
# under the stamp.

file(READ "${INPUT}" text)
# Continued lines are one line.
string(REGEX REPLACE "\\\\\r?\n" " " text "${text}")
string(REGEX REPLACE "\r?\n.*$" "" rule "${text}")
# The targets end at the first ':' that is neither escaped nor a drive letter's ("C:/").
string(REGEX MATCH "^([^:\\\\]|\\\\.|:[^ \t])*:" targets "${rule}")
if(NOT targets)
  message(FATAL_ERROR "${INPUT}: no rule in the dependency file")
endif()
string(LENGTH "${targets}" length)
string(SUBSTRING "${rule}" ${length} -1 prerequisites)
string(REPLACE "$" "$$" stamp "${STAMP}")
string(REPLACE "#" "\\#" stamp "${stamp}")
string(REPLACE " " "\\ " stamp "${stamp}")
file(WRITE "${OUTPUT}" "${stamp}:${prerequisites}\n")

# The tool that ran, for CMake to name the outputs with when it configures again (see
# korvane_add_messages). The record is a configure dependency: it is written only when it
# changes.
if(RECORD)
  set(recorded "")
  if(EXISTS "${RECORD}")
    file(READ "${RECORD}" recorded)
  endif()
  if(NOT recorded STREQUAL TOOL)
    file(WRITE "${RECORD}" "${TOOL}")
  endif()
endif()
