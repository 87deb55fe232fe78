// JSON for every file we write and every plug-in answer we read, with one
// set of rules:
//  reading: a member matches a field's key exactly or, failing that, without
//    regard to letter case; unknown members are ignored; null or missing
//    leaves the field as it was; a repeated member's last value wins; a value
//    of the wrong JSON type (a fraction for an integer, a string for a number)
//    fails the whole decoding; invalid UTF-8 reads as U+FFFD.
//  writing: fields in declaration order, OmitEmpty fields left out when
//    empty, map keys sorted, an empty Always list or map as null, compact
//    unless indented, and < > & U+2028 U+2029 written as \u escapes.
//
// A record opts in by declaring, in its own namespace,
//   constexpr auto JsonFields(const Track*) {
//     return std::make_tuple(json::Field("id", &Track::ID), ...);
//   }
// Other types specialise json::Codec<T>.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "music/json_fields.h"

#include "music/ascii.h"
#include "music/error.h"
#include "music/result.h"

namespace vozo::json {

// Builds JSON text. Keeps track of commas and, when an indent is given,
// lays the text out one member per line as "{\n  \"a\": 1\n}".
class Writer {
 public:
  explicit Writer(std::string_view indent = {}) : indent_(indent) {}

  void Null();
  void Bool(bool v);
  void Int(int64_t v);
  void Uint(uint64_t v);
  void Double(double v);
  void String(std::string_view v);
  void BeginObject();
  void Key(std::string_view key);
  void EndObject();
  void BeginArray();
  void EndArray();
  // A dynamic value; objects of an unordered value come out with sorted keys.
  void Dynamic(const Value& v);
  void Dynamic(const nlohmann::json& v);

  std::string Take() { return std::move(out_); }

 private:
  void beforeValue();
  void newline(size_t depth);

  struct Level {
    bool object;
    size_t count;
  };
  std::string out_;
  std::string indent_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

// Appends `text` as a JSON string literal with our escaping rules.
void AppendQuoted(std::string& out, std::string_view text);

// The type name used in decoding errors.
std::string_view TypeName(const Value& v);
Error TypeError(const Value& v, std::string_view want);

namespace detail {

// Whether decoding on this thread skips values of the wrong type (see
// UnmarshalLenient); when it does, the first such error is noted.
bool skipped(const Error& err);

// Makes decoding on this thread skip values of the wrong type while it lives.
class lenientScope {
 public:
  lenientScope();
  ~lenientScope();
  lenientScope(const lenientScope&) = delete;
  lenientScope& operator=(const lenientScope&) = delete;
  // The first value skipped, if any.
  const Error& first() const { return first_; }

 private:
  friend bool skipped(const Error& err);
  lenientScope* outer_;
  Error first_;
};

}  // namespace detail

template <class T>
concept Record = requires { JsonFields(static_cast<const T*>(nullptr)); };

template <>
struct Codec<std::string> {
  static void write(Writer& w, const std::string& v) { w.String(v); }
  static Error read(const Value& j, std::string& v) {
    if (!j.is_string()) return TypeError(j, "string");
    v = j.get_ref<const std::string&>();
    return {};
  }
  static bool empty(const std::string& v) { return v.empty(); }
};

template <>
struct Codec<bool> {
  static void write(Writer& w, bool v) { w.Bool(v); }
  static Error read(const Value& j, bool& v) {
    if (!j.is_boolean()) return TypeError(j, "boolean");
    v = j.get<bool>();
    return {};
  }
  static bool empty(bool v) { return !v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void write(Writer& w, T v) {
    if constexpr (std::is_signed_v<T>) w.Int(v); else w.Uint(v);
  }
  static Error read(const Value& j, T& v) {
    if (j.is_number_integer() && !j.is_number_unsigned()) {
      const int64_t x = j.get<int64_t>();
      if (std::is_unsigned_v<T> && x < 0) return TypeError(j, "unsigned integer");
      if (std::is_signed_v<T> && (x < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                                  x > static_cast<int64_t>(std::numeric_limits<T>::max()))) {
        return TypeError(j, "integer in range");
      }
      if (std::is_unsigned_v<T> && static_cast<uint64_t>(x) > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
        return TypeError(j, "integer in range");
      }
      v = static_cast<T>(x);
      return {};
    }
    if (j.is_number_unsigned()) {
      const uint64_t x = j.get<uint64_t>();
      if (x > static_cast<uint64_t>(std::numeric_limits<T>::max())) return TypeError(j, "integer in range");
      v = static_cast<T>(x);
      return {};
    }
    return TypeError(j, "integer");
  }
  static bool empty(T v) { return v == 0; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void write(Writer& w, T v) { w.Double(static_cast<double>(v)); }
  static Error read(const Value& j, T& v) {
    if (!j.is_number()) return TypeError(j, "number");
    v = j.get<T>();
    return {};
  }
  static bool empty(T v) { return v == 0; }
};

template <>
struct Codec<Value> {
  static void write(Writer& w, const Value& v) { w.Dynamic(v); }
  static Error read(const Value& j, Value& v) {
    v = j;
    return {};
  }
  static bool empty(const Value& v) { return v.is_null() || ((v.is_object() || v.is_array() || v.is_string()) && v.empty()); }
};

template <class T>
struct Codec<std::optional<T>> {
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) Codec<T>::write(w, *v); else w.Null();
  }
  static Error read(const Value& j, std::optional<T>& v) {
    if (j.is_null()) return {};
    T item = v ? *v : T{};
    if (Error err = Codec<T>::read(j, item)) return err;
    v = std::move(item);
    return {};
  }
  static bool empty(const std::optional<T>& v) { return !v.has_value(); }
};

template <class T>
struct Codec<std::vector<T>> {
  static void write(Writer& w, const std::vector<T>& v) {
    w.BeginArray();
    for (const T& item : v) Codec<T>::write(w, item);
    w.EndArray();
  }
  static Error read(const Value& j, std::vector<T>& v) {
    if (!j.is_array()) return TypeError(j, "list");
    std::vector<T> out;
    out.reserve(j.size());
    for (const Value& item : j) {
      T x{};
      if (!item.is_null()) {
        if (Error err = Codec<T>::read(item, x)) {
          if (detail::skipped(err)) continue;
          return err;
        }
      }
      out.push_back(std::move(x));
    }
    v = std::move(out);
    return {};
  }
  static bool empty(const std::vector<T>& v) { return v.empty(); }
};

template <class V>
struct Codec<std::map<std::string, V>> {
  static void write(Writer& w, const std::map<std::string, V>& v) {
    w.BeginObject();
    for (const auto& [k, item] : v) {
      w.Key(k);
      Codec<V>::write(w, item);
    }
    w.EndObject();
  }
  static Error read(const Value& j, std::map<std::string, V>& v) {
    if (!j.is_object()) return TypeError(j, "map");
    for (auto it = j.begin(); it != j.end(); ++it) {
      V x{};
      if (!it.value().is_null()) {
        if (Error err = Codec<V>::read(it.value(), x)) {
          if (detail::skipped(err)) continue;
          return err;
        }
      }
      v[it.key()] = std::move(x);
    }
    return {};
  }
  static bool empty(const std::map<std::string, V>& v) { return v.empty(); }
};

namespace detail {

template <class C, class M>
void writeField(Writer& w, const C& obj, const FieldSpec<C, M>& f) {
  const M& v = obj.*(f.member);
  if (f.write == Write::OmitEmpty && Codec<M>::empty(v)) return;
  w.Key(f.key);
  if constexpr (requires { v.empty(); v.begin(); } && !std::is_same_v<M, std::string> && !std::is_same_v<M, Value>) {
    if (f.write == Write::Always && v.empty()) {
      w.Null();
      return;
    }
  }
  Codec<M>::write(w, v);
}

template <class C, class M>
Error readField(const Value& j, C& obj, const FieldSpec<C, M>& f) {
  if (Error err = Codec<M>::read(j, obj.*(f.member))) {
    return Error::Wrap("json: field " + std::string(f.key) + ": " + err.Message(), err);
  }
  return {};
}

}  // namespace detail

template <Record T>
struct Codec<T> {
  static void write(Writer& w, const T& v) {
    w.BeginObject();
    std::apply([&](const auto&... f) { (detail::writeField(w, v, f), ...); },
               JsonFields(static_cast<const T*>(nullptr)));
    w.EndObject();
  }
  static Error read(const Value& j, T& v) {
    if (j.is_null()) return {};
    if (!j.is_object()) return TypeError(j, "object");
    const auto fields = JsonFields(static_cast<const T*>(nullptr));
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.value().is_null()) continue;
      const std::string& key = it.key();
      Error err;
      bool matched = false;
      // An exact match wins over one that only differs in letter case.
      std::apply([&](const auto&... f) {
        ((!matched && f.key == key ? (matched = true, err = detail::readField(it.value(), v, f), 0) : 0), ...);
      }, fields);
      if (!matched) {
        std::apply([&](const auto&... f) {
          ((!matched && asciiEqualFold(f.key, key) ? (matched = true, err = detail::readField(it.value(), v, f), 0) : 0), ...);
        }, fields);
      }
      if (err && !detail::skipped(err)) return err;
    }
    return {};
  }
  static bool empty(const T&) { return false; }
};

// How deep arrays and objects may nest in text that Parse accepts.
inline constexpr size_t kMaxDepth = 512;

// Parses JSON text (invalid UTF-8 reads as U+FFFD). A member repeated in an
// object is kept once, where it last occurs, with its last value. Nesting
// deeper than kMaxDepth is an error.
Result<Value> Parse(std::string_view text);

template <class T>
std::string Marshal(const T& v) {
  Writer w;
  Codec<T>::write(w, v);
  return w.Take();
}

template <class T>
std::string MarshalIndent(const T& v, std::string_view indent = "  ") {
  Writer w(indent);
  Codec<T>::write(w, v);
  return w.Take();
}

template <class T>
Error FromValue(const Value& j, T& out) {
  return Codec<T>::read(j, out);
}

template <class T>
Error Unmarshal(std::string_view text, T& out) {
  Result<Value> parsed = Parse(text);
  if (!parsed) return parsed.error();
  return Codec<T>::read(*parsed, out);
}

// Like Unmarshal, but a value of the wrong type is skipped instead of failing
// the whole decoding: a record's member is left as it was and a list's or
// map's item is left out, and everything else is decoded. Returns the
// error of text that is not JSON (nothing decoded), else that of the first
// value skipped.
template <class T>
Error UnmarshalLenient(std::string_view text, T& out) {
  Result<Value> parsed = Parse(text);
  if (!parsed) return parsed.error();
  detail::lenientScope lenient;
  if (Error err = Codec<T>::read(*parsed, out)) return err;
  return lenient.first();
}

template <class T>
Value ToValue(const T& v) {
  return *Parse(Marshal(v));
}

}  // namespace vozo::json
