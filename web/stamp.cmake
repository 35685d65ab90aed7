# Writes the service worker for one build: its cache is named for a hash of every file it keeps,
# so a changed file makes a new cache and an unchanged build keeps the old one.
#   cmake -DOUT=<page folder> -DTEMPLATE=<sw.js.in> "-DFILES=a;b;..." -P stamp.cmake
set(hashes "")
set(quoted "")
foreach(f ${FILES})
  file(SHA256 "${OUT}/${f}" h)
  string(APPEND hashes "${f}:${h}\n")
  list(APPEND quoted "'${f}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 QARM_WEB_VERSION)
list(JOIN quoted ", " QARM_WEB_FILES)
configure_file("${TEMPLATE}" "${OUT}/sw.js" @ONLY)
