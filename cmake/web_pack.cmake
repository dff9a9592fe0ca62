# web_pack.cmake -- packs the page's large files with gzip and writes files.js, their sizes and the build's digest
#
#   cmake -DOUT=DIR -DPACKED="a;b" -DPAGE="c;d" -P web_pack.cmake
#
# Each of PACKED gets DIR/NAME.gz beside it (gzip -9 -n: no name or time stamp, so the same
# file gives the same bytes). files.js lists them in this order, the order the page fetches
# them in, with both sizes; PAGE, the page's small files, for the page to keep for offline
# use; and BUILD, a digest of every one of those files, which names the page's cache.
set(digests "")
set(packed_list "")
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
endforeach()
set(page_list "")
foreach(name IN LISTS PAGE)
  file(SHA256 ${OUT}/${name} digest)
  string(APPEND digests ${digest})
  string(APPEND page_list "  \"${name}\",\n")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 build)
file(WRITE ${OUT}/files.js "// files.js -- the page's files as this build made them, written by cmake/web_pack.cmake
export const BUILD = \"${build}\";
// Fetched in this order; size in bytes, packed the size of NAME.gz.
export const PACKED_FILES = [
${packed_list}];
export const PAGE_FILES = [
${page_list}  \"files.js\",
];
")
