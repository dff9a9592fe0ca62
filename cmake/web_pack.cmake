# web_pack.cmake -- packs the page's large files with gzip, writes files.js (their sizes and the build's digest) and the build's service worker
#
#   cmake -DOUT=DIR -DPACKED="a;b" -DPAGE="c;d" -DWORKER=web/service_worker.js.in -P web_pack.cmake
#
# Each of PACKED gets DIR/NAME.gz beside it (gzip -9 -n: no name or time stamp, so the same
# file gives the same bytes). files.js lists them in this order, the order the page fetches
# them in, with both sizes, and BUILD, a digest of every one of those files and of PAGE,
# the page's small files, which names the page's cache. The service worker is WORKER with
# the digest and every file it keeps (PAGE, files.js and the packed files) written in.
set(digests "")
set(packed_list "")
set(kept_list "")
foreach(name IN LISTS PACKED)
  execute_process(COMMAND gzip -9 -n -c ${OUT}/${name} OUTPUT_FILE ${OUT}/${name}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not pack ${OUT}/${name}")
  endif()
  file(SIZE ${OUT}/${name} size)
  file(SIZE ${OUT}/${name}.gz packed)
  file(SHA256 ${OUT}/${name} digest)
  string(APPEND digests ${digest})
  string(APPEND packed_list "  { name: \"${name}\", size: ${size}, packed: ${packed} },\n")
  string(APPEND kept_list "\"${name}.gz\", ")
endforeach()
foreach(name IN LISTS PAGE)
  file(SHA256 ${OUT}/${name} digest)
  string(APPEND digests ${digest})
  string(APPEND kept_list "\"${name}\", ")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 build)
# Every build's cache is named so; the worker drops the caches of other builds by it.
set(cache_prefix "swayboard-")
file(WRITE ${OUT}/files.js "// files.js -- the page's files as this build made them, written by cmake/web_pack.cmake
export const BUILD = \"${build}\";
export const CACHE_NAME = \"${cache_prefix}${build}\";
// Fetched in this order; size in bytes, packed the size of NAME.gz.
export const PACKED_FILES = [
${packed_list}];
")
file(READ ${WORKER} worker)
string(REPLACE "@BUILD@" "${build}" worker "${worker}")
string(REPLACE "@CACHE_PREFIX@" "${cache_prefix}" worker "${worker}")
string(REPLACE "@FILES@" "${kept_list}\"files.js\"" worker "${worker}")
file(WRITE ${OUT}/service_worker.js "${worker}")
