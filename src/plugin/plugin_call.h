// The typed forms of Plugin::callJSON: arguments encoded and answers decoded
// with the JSON codec. Only the files that make such calls include this, so
// the codec stays out of everything else that knows a plug-in.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "music/json.h"
#include "plugin/plugin.h"

namespace vozo::plugin {

template <class A, class D>
Error Plugin::callWithin(std::chrono::milliseconds limit, const std::string& name, const A& arg, D* out) {
  std::optional<std::string> argJson;
  if constexpr (!std::is_same_v<A, std::nullopt_t>) argJson = json::Marshal(arg);
  Result<std::string> answer = callJSON(limit, name, std::move(argJson));
  if (!answer) return answer.error();
  if constexpr (!std::is_same_v<D, std::nullptr_t>) {
    if (out) return decodeAnswer(*answer, *out);
  }
  return {};
}

template <class A, class D>
Error Plugin::call(const std::string& name, const A& arg, D* out) {
  return callWithin(limits().call, name, arg, out);
}

template <class D>
Error Plugin::decodeAnswer(const std::string& text, D& out) {
  Result<json::Value> v = json::Parse(text);
  if (!v) return v.error();
  if (v->is_null()) return {};
  return json::FromValue(*v, out);
}

}  // namespace vozo::plugin
