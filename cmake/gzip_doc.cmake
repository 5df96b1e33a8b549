# Compresses a document for installing as Debian wants it: gzip -9 with no
# name and no time stamp, so that the same source gives the same bytes.
#   cmake -DGZIP=<gzip> -DKIND=<kind> -DSOURCE=<file> -DOUTPUT=<file.gz>
#         [-DVERSION=<v>] [-DMAINTAINER=<name <address>>] -P gzip_doc.cmake
# KIND man: a manual page whose .TH line gets "keldrix <VERSION>".
# KIND changelog: CHANGELOG.md as a Debian change log, one entry for every
# "## <version> (<yyyy-mm-dd>)" section, its text indented below the entry's
# first line and signed by MAINTAINER on the section's date.

# "Thu, 24 Dec 2026 00:00:00 +0000" for 2026-12-24.
function(debian_date year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR m "${month} - 1")
  list(GET offsets ${m} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${weekday} weekday_name)
  list(GET months ${m} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

function(debian_changelog markdown out)
  string(REPLACE ";" "\\;" markdown "${markdown}")
  string(REPLACE "\n" ";" lines "${markdown}")
  set(text "")
  set(signature "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9.]+) \\(([0-9]+)-0?([0-9]+)-0?([0-9]+)\\)")
      string(APPEND text "${signature}keldrix (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
      debian_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
      set(signature "\n -- ${MAINTAINER}  ${date}\n\n")
    elseif(signature STREQUAL "")
      # The title and the words before the first version.
    elseif(line STREQUAL "")
      string(APPEND text "\n")
    else()
      string(APPEND text "  ${line}\n")
    endif()
  endforeach()
  # One empty line between the parts of an entry, none at its end.
  string(REGEX REPLACE "\n+(\n\n -- )" "\\1" text "${text}${signature}")
  string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
  string(REGEX REPLACE "\n+$" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/man_version.cmake)

if(KIND STREQUAL "plain")
  set(input ${SOURCE})
else()
  file(READ ${SOURCE} text)
  if(KIND STREQUAL "man")
    keldrix_man_with_version("${text}" ${VERSION} text)
  elseif(KIND STREQUAL "changelog")
    debian_changelog("${text}" text)
  else()
    message(FATAL_ERROR "gzip_doc.cmake: KIND is man, changelog or plain, not \"${KIND}\"")
  endif()
  set(input ${OUTPUT}.in)
  file(WRITE ${input} "${text}")
endif()
execute_process(COMMAND ${GZIP} -9nc ${input} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${GZIP} could not compress ${input}")
endif()
