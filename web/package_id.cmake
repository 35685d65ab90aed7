# The file packager names the fonts-and-sounds package inside qarmandis.js with a random id on
# every link; it is named for the package's own hash instead, so one commit always writes the
# same qarmandis.js (and the offline worker, named for every file, keeps its cache name).
#   cmake -DJS=<qarmandis.js> -DDATA=<qarmandis.data> -P package_id.cmake
file(SHA256 "${DATA}" hash)
string(SUBSTRING "${hash}" 0 8 a)
string(SUBSTRING "${hash}" 8 4 b)
string(SUBSTRING "${hash}" 12 4 c)
string(SUBSTRING "${hash}" 16 4 d)
string(SUBSTRING "${hash}" 20 12 e)
file(READ "${JS}" js)
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${a}-${b}-${c}-${d}-${e}\""
       fixed "${js}")
if(NOT fixed STREQUAL js)
  file(WRITE "${JS}" "${fixed}")
endif()
