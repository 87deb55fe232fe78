// The field table a record declares for its JSON form (see music/json.h for
// the rules). Kept apart from the codec so that headers declaring records do
// not pull the JSON parser into every file that includes them.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vozo::json {

// A parsed JSON value that keeps its members' order.
using Value = nlohmann::ordered_json;
class Writer;

// How a type is written and read; declared here so that a header can name
// its own type's specialisation and define it where the codec is included.
template <class T, class Enable = void>
struct Codec;

enum class Write {
  Always,      // written even when empty; an empty list or map as null
  OmitEmpty,   // left out when empty (empty text, zero, false, empty list or map)
  EmptyArray,  // always written; an empty list as [] and an empty map as {}
};

template <class C, class M>
struct FieldSpec {
  std::string_view key;
  M C::*member;
  Write write;
};

template <class C, class M>
constexpr FieldSpec<C, M> Field(std::string_view key, M C::*member, Write write = Write::Always) {
  return FieldSpec<C, M>{key, member, write};
}

}  // namespace vozo::json
