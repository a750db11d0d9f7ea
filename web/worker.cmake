# Writes the service worker from its template: the files it keeps and the
# name of its cache, a hash of their content (cmake -DWWW= -DFILES=a,b -DTEMPLATE= -P).
string(REPLACE "," ";" files "${FILES}")
set(sums "")
set(list "")
foreach(f ${files})
  file(SHA256 "${WWW}/${f}" sum)
  string(APPEND sums "${f} ${sum}\n")
  string(APPEND list "'${f}', ")
endforeach()
string(SHA256 build "${sums}")
string(SUBSTRING "${build}" 0 16 PZ_BUILD_HASH)
string(REGEX REPLACE ", $" "" PZ_KEPT_FILES "${list}")
configure_file("${TEMPLATE}" "${WWW}/sw.js" @ONLY)
