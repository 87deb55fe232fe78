# Turns a file into a C++ source defining
#   extern const std::string_view vozo::embedded::<SYMBOL>;
# Run with -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P embed.cmake.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
  "// Made at build time from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace vozo::embedded {\n"
  "namespace {\nconst char data[] = {\n${bytes}0};\n}\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL}(data, ${size});\n"
  "}\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
