/*
 * Turns values into JSON text and JSON text into values. Writer appends to one string, and its
 * stack of open levels with their item counts decides where commas and line breaks go; callers
 * must balance Begin and End calls and write one value after each Key. Reading repairs the UTF-8,
 * then runs the library's event parser, whose events valueBuilder assembles into a tree. A
 * thread-local pointer to the innermost lenientScope decides whether a type error is skipped or
 * ends the decoding.
 */
#include "music/json.h"

#include <cmath>

#include "music/format.h"
#include "music/utf8.h"

namespace vozo::json {

void AppendQuoted(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': case '>': case '&':
        default:
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    const size_t n = utf8::ValidPrefix(s.substr(i));
    if (n == 0) {
      out += "\\ufffd";
      // Only one byte is passed over, so checking resumes at the very next byte and two stray
      // bytes give two replacement escapes.
      ++i;
      continue;
    }
    // U+2028 and U+2029 end lines in some readers of JSON as script.
    if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  out.push_back('"');
}

void Writer::newline(size_t depth) {
  out_.push_back('\n');
  for (size_t i = 0; i < depth; ++i) out_ += indent_;
}

// After a Key the separator is already written, so only the flag is cleared. At top level nothing
// is needed. Otherwise the value is an array item and gets a comma unless it is the first.
void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& top = levels_.back();
  if (top.count++ > 0) out_.push_back(',');
  if (!indent_.empty()) newline(levels_.size());
}

void Writer::Null() { beforeValue(); out_ += "null"; }
void Writer::Bool(bool v) { beforeValue(); out_ += v ? "true" : "false"; }
void Writer::Int(int64_t v) { beforeValue(); out_ += std::to_string(v); }
void Writer::Uint(uint64_t v) { beforeValue(); out_ += std::to_string(v); }

void Writer::Double(double v) {
  beforeValue();
  // JSON has no NaN or infinity, so both are written as null.
  if (!std::isfinite(v)) {
    out_ += "null";
    return;
  }
  std::string s = FormatDouble(v);
  // Exponents come without leading zeros, as "1e-7".
  if (const size_t e = s.find('e'); e != std::string::npos) {
    // "1e-07" becomes "1e-7" and "1e+00" becomes "1e0": the loop below stops at the last digit, so
    // the exponent is never left empty.
    size_t d = e + 1;
    if (d < s.size() && (s[d] == '-' || s[d] == '+')) {
      if (s[d] == '+') s.erase(d, 1); else ++d;
    }
    while (d + 1 < s.size() && s[d] == '0') s.erase(d, 1);
  }
  out_ += s;
}

void Writer::String(std::string_view v) {
  beforeValue();
  AppendQuoted(out_, v);
}

void Writer::BeginObject() {
  // Must come before the push, so that the object counts as an item of its parent and not of
  // itself.
  beforeValue();
  out_.push_back('{');
  levels_.push_back({true, 0});
}

// Needs an open object, as the innermost level is read without a check. The member is counted
// here, which is why beforeValue does not count its value again.
void Writer::Key(std::string_view key) {
  Level& top = levels_.back();
  if (top.count++ > 0) out_.push_back(',');
  if (!indent_.empty()) newline(levels_.size());
  AppendQuoted(out_, key);
  out_.push_back(':');
  if (!indent_.empty()) out_.push_back(' ');
  afterKey_ = true;
}

void Writer::EndObject() {
  const Level top = levels_.back();
  // Popping first puts the closing brace at the parent's depth; an empty object stays "{}" on one
  // line.
  levels_.pop_back();
  if (!indent_.empty() && top.count > 0) newline(levels_.size());
  out_.push_back('}');
}

void Writer::BeginArray() {
  beforeValue();
  out_.push_back('[');
  levels_.push_back({false, 0});
}

void Writer::EndArray() {
  const Level top = levels_.back();
  levels_.pop_back();
  if (!indent_.empty() && top.count > 0) newline(levels_.size());
  out_.push_back(']');
}

namespace {

// One template serves both library types because they share value_t. It recurses once per nesting
// level and writes members in the value's own iteration order.
template <class J>
void writeDynamic(Writer& w, const J& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: w.Null(); break;
    case nlohmann::json::value_t::boolean: w.Bool(v.template get<bool>()); break;
    case nlohmann::json::value_t::number_integer: w.Int(v.template get<int64_t>()); break;
    case nlohmann::json::value_t::number_unsigned: w.Uint(v.template get<uint64_t>()); break;
    case nlohmann::json::value_t::number_float: w.Double(v.template get<double>()); break;
    case nlohmann::json::value_t::string: w.String(v.template get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::binary: w.Null(); break;
    case nlohmann::json::value_t::array:
      w.BeginArray();
      for (const auto& item : v) writeDynamic(w, item);
      w.EndArray();
      break;
    case nlohmann::json::value_t::object:
      w.BeginObject();
      for (auto it = v.begin(); it != v.end(); ++it) {
        w.Key(it.key());
        writeDynamic(w, it.value());
      }
      w.EndObject();
      break;
  }
}

}  // namespace

void Writer::Dynamic(const Value& v) { writeDynamic(*this, v); }
void Writer::Dynamic(const nlohmann::json& v) { writeDynamic(*this, v); }

std::string_view TypeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::boolean: return "boolean";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned: return "integer";
    case Value::value_t::number_float: return "number";
    case Value::value_t::string: return "string";
    case Value::value_t::array: return "list";
    case Value::value_t::object: return "object";
    default: return "value";
  }
}

Error TypeError(const Value& v, std::string_view want) {
  std::string shown;
  // Only numbers and booleans are shown, as in "json: cannot read boolean true as string"; text
  // and containers are named by type alone.
  if (v.is_number() || v.is_boolean()) {
    Writer w;
    w.Dynamic(v);
    shown = " " + w.Take();
  }
  return Error::New(Sprintf("json: cannot read %s%s as %s", TypeName(v), shown, want));
}

namespace detail {

namespace {
thread_local lenientScope* lenient = nullptr;
}  // namespace

// Scopes nest: each remembers the one outside it and the destructor puts that back, so they must
// end in reverse order on the thread that made them.
lenientScope::lenientScope() : outer_(lenient) { lenient = this; }
lenientScope::~lenientScope() { lenient = outer_; }

bool skipped(const Error& err) {
  // With no scope alive the caller has to return the error itself.
  if (lenient == nullptr) return false;
  if (!lenient->first_) lenient->first_ = err;
  return true;
}

}  // namespace detail

namespace {

// Builds a Value from the parser's events. Unlike the library's own builder
// it keeps a repeated member where it last occurs, with its last value, so
// that decoding, which goes through the members in order, lets the last one
// win also over an earlier spelling in another letter case. It refuses
// nesting deeper than kMaxDepth: every reader and writer of a Value recurses
// once per level.
class valueBuilder {
 public:
  using string_t = Value::string_t;
  using binary_t = Value::binary_t;

  bool null() { return put(Value()); }
  bool boolean(bool v) { return put(Value(v)); }
  bool number_integer(Value::number_integer_t v) { return put(Value(v)); }
  bool number_unsigned(Value::number_unsigned_t v) { return put(Value(v)); }
  bool number_float(Value::number_float_t v, const string_t&) { return put(Value(v)); }
  bool string(string_t& v) { return put(Value(std::move(v))); }
  bool binary(binary_t& v) { return put(Value::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(Value::object()); }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = Error::New(Sprintf("json: %s", e.what()));
    return false;
  }

  Result<Value> take(bool ok) {
    // The recorded error names the cause, bad syntax or too deep nesting, so it goes before the
    // general message.
    if (error_) return error_;
    if (!ok) return Error::New("json: parse failed");
    return std::move(root_);
  }

 private:
  // Places a value where the parser is and returns it.
  Value* place(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    auto& members = parent.get_ref<Value::object_t&>();
    // {"a":1,"b":2,"a":3} ends as b = 2, a = 3: the old member is erased and the new one appended.
    if (auto it = members.find(key_); it != members.end()) members.erase(it);
    members.emplace_back(std::move(key_), std::move(v));
    return &members.back().second;
  }
  bool put(Value v) {
    place(std::move(v));
    return true;
  }
  bool open(Value v) {
    // Counts the containers already open, so level 512 is accepted and level 513 refused.
    if (stack_.size() >= kMaxDepth) {
      error_ = Error::New(Sprintf("json: nesting deeper than %d levels", kMaxDepth));
      return false;
    }
    // The stacked pointers stay valid although a container's storage may move as it grows: it
    // gains items only while it is innermost, when none of its children is on the stack.
    stack_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Value root_;
  std::vector<Value*> stack_;  // the open containers, innermost last
  string_t key_;
  Error error_;
};

}  // namespace

Result<Value> Parse(std::string_view text) {
  // The library's parser rejects invalid UTF-8, so it has to be replaced before parsing.
  const std::string clean = utf8::Sanitize(text);
  valueBuilder builder;
  try {
    const bool ok = Value::sax_parse(clean, &builder);
    return builder.take(ok);
  } catch (const nlohmann::json::exception& e) {
    return Error::New(Sprintf("json: %s", e.what()));
  }
}

}  // namespace vozo::json
