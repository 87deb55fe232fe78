# Fails when a file of FOLDERS (under SOURCE_DIR) includes a header of the
# application's FORBIDDEN folders ("app/<folder>/..." or "<folder>/..."), the layers above
# LIBRARY's. Run by the build before each application library compiles.
#   cmake -DLIBRARY=... -DSOURCE_DIR=... -DFOLDERS=a;b -DFORBIDDEN=c;d -DSTAMP=... -P VozoLayers.cmake
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
string(REPLACE "," ";" FORBIDDEN "${FORBIDDEN}")
string(JOIN "|" above ${FORBIDDEN})
set(bad "")
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](app/)?(${above})/")
    foreach(line ${lines})
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
      string(STRIP "${line}" line)
      list(APPEND bad "  ${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(bad)
  string(JOIN "\n" text ${bad})
  message(FATAL_ERROR "${LIBRARY} may not include the layers above it (${FORBIDDEN}):\n${text}")
endif()
file(TOUCH ${STAMP})
