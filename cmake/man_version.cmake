# The manual page's text with "keldrix <version>" on its .TH line, so that
# the installed page shows the version of project().
function(keldrix_man_with_version text version out)
  string(REGEX REPLACE "(\n\\.TH [^\n]*\")keldrix [0-9.]+\"" "\\1keldrix ${version}\"" text
                       "\n${text}")
  string(SUBSTRING "${text}" 1 -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
