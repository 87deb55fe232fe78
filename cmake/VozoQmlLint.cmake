# Lints every QML file of the application's modules against the modules
# built into IMPORT_DIR, and fails on any warning: qmllint's exit status
# alone would pass warnings a future version reports without failing.
#   cmake -DQMLLINT=<qmllint> -DSOURCE_DIR=<src/app> -DIMPORT_DIR=<build/qml> -P VozoQmlLint.cmake
# The files are found here, when the test runs, so a new view is linted
# without reconfiguring.
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.qml)
if(NOT files)
  message(FATAL_ERROR "no QML files under ${SOURCE_DIR}")
endif()
list(SORT files)
list(LENGTH files count)
execute_process(COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${files}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(out)
  message("${out}")
endif()
# Debian's Qt5Compat ships its effects' types without the private ones they
# build on: the first file that imports the module gets these two lines,
# whichever it is. They say nothing of our files.
string(REGEX REPLACE "Warning: [^\n]*: Warnings occurred while importing module \"Qt5Compat[.]GraphicalEffects\":[^\n]*\n" "" checked "${out}")
string(REGEX REPLACE "Warning: QML types file does not exist: [^\n]*/Qt5Compat/GraphicalEffects/private/plugins[.]qmltypes[^\n]*" "" checked "${checked}")
# qmllint's status is not zero when it warned: with only those lines it passes.
if(checked MATCHES "Warning:" OR (NOT status EQUAL 0 AND NOT out MATCHES "Warning:"))
  message(FATAL_ERROR "qmllint found faults in the ${count} QML files under ${SOURCE_DIR} (exit status ${status})")
endif()
message("qmllint: ${count} QML files clean")
