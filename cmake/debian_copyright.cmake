# The copyright file of the package, in Debian's machine-readable format,
# made from LICENSE so that the licence is written in one place:
#   keldrix_debian_copyright(<LICENSE> <output>)
function(keldrix_debian_copyright license output)
  file(READ ${license} text)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" notice "${text}")
  set(holder ${CMAKE_MATCH_1})
  # The licence's terms: everything after the copyright line, each line
  # indented by one blank, an empty line written as " .".
  string(REGEX REPLACE ".*Copyright \\(c\\) [^\n]*\n\n" "" terms "${text}")
  string(REGEX REPLACE "\n+$" "" terms "${terms}")
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${output}
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: keldrix\n"
       "\n"
       "Files: *\n"
       "Copyright: ${holder}\n"
       "License: Expat\n"
       " ${terms}\n")
endfunction()
