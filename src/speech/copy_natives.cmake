# Copies each native listed in TABLE (name|source|size|sha256 lines) from
# below ROOT into DEST, refusing any file whose size or digest is not the
# pinned one.
file(STRINGS ${TABLE} entries)
file(MAKE_DIRECTORY ${DEST})
foreach(entry ${entries})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 source)
  list(GET fields 2 size)
  list(GET fields 3 sha)
  set(from ${ROOT}/${source})
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "speech: ${source} is missing; run scripts/prepare-js.sh")
  endif()
  file(SIZE ${from} got_size)
  file(SHA256 ${from} got_sha)
  if(NOT got_size EQUAL size OR NOT got_sha STREQUAL sha)
    message(FATAL_ERROR "speech: ${source} is not the pinned file (${got_size} bytes, ${got_sha})")
  endif()
  file(COPY_FILE ${from} ${DEST}/${name} ONLY_IF_DIFFERENT)
  # Newer than its sources, so the build does not copy it again.
  file(TOUCH_NOCREATE ${DEST}/${name})
endforeach()
