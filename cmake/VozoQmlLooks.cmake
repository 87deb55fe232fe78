# Fails when a QML file under SOURCE_DIR sets a text size or a colour by a
# literal: sizes come from Kit.type and colours from Kit.pal, so that a theme
# or the type scale changes every view at once. Colours computed from data
# (Qt.rgba of a variable's channels or alpha) and strings that only look like
# colours ("#240" image sizes) are let through.
#   cmake -DSOURCE_DIR=<src/app> [-DEXPECT=<count>] -P VozoQmlLooks.cmake
# With EXPECT the run passes only when exactly that many lines are found, so
# that the check itself can be tried on a fixture.
set(hex "[0-9a-fA-F]")
set(number "[ \t]*[0-9.x]+[ \t]*(/[ \t]*[0-9.]+[ \t]*)?")
set(patterns
  "font\\.pixelSize:[ \t]*[0-9]"
  "Qt\\.rgba\\(${number},${number},${number},${number}\\)"
  "[\"'/]#${hex}${hex}${hex}${hex}${hex}${hex}(${hex}${hex})?[\"'/]")
file(GLOB_RECURSE files ${SOURCE_DIR}/*.qml)
if(NOT files)
  message(FATAL_ERROR "no QML files under ${SOURCE_DIR}")
endif()
list(SORT files)
set(found 0)
set(report "")
foreach(path ${files})
  # Semicolons and brackets would split or join the lines as a list.
  file(READ ${path} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(at 0)
  foreach(line IN LISTS lines)
    math(EXPR at "${at} + 1")
    foreach(pattern ${patterns})
      if(line MATCHES "${pattern}")
        math(EXPR found "${found} + 1")
        string(STRIP "${line}" shown)
        string(REPLACE "<semicolon>" ";" shown "${shown}")
        string(REPLACE "<open>" "[" shown "${shown}")
        string(REPLACE "<close>" "]" shown "${shown}")
        string(APPEND report "${path}:${at}: ${shown}\n")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(report)
  message("${report}")
endif()
if(DEFINED EXPECT)
  if(NOT found EQUAL EXPECT)
    message(FATAL_ERROR "found ${found} lines with literal looks, expected ${EXPECT}")
  endif()
  message("found the ${found} lines with literal looks expected")
elseif(found GREATER 0)
  message(FATAL_ERROR "${found} lines set a text size or colour by a literal: use Kit.type and Kit.pal")
else()
  message("no literal text sizes or colours")
endif()
