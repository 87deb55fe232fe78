// HTTP header fields: an ordered list of name and value pairs whose names
// compare without regard to letter case. Names set through this type are
// kept in canonical form ("user-agent" becomes "User-Agent").
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vozo::http {

// The canonical form of a header name: the first letter and every letter
// after a hyphen upper case, the rest lower case. A name holding a space or
// another byte that cannot appear in a header name is returned unchanged.
std::string CanonicalHeaderKey(std::string_view name);

class Headers {
 public:
  using Entry = std::pair<std::string, std::string>;

  Headers() = default;
  // Sets each pair in turn, so a later name replaces an earlier one.
  Headers(std::initializer_list<Entry> entries);

  // Replaces every value of `name` with this one.
  void Set(std::string_view name, std::string value);
  // Adds a value after the ones already there.
  void Add(std::string_view name, std::string value);
  // Removes every value of `name`.
  void Del(std::string_view name);

  // The first value of `name`, or an empty text.
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const;
  std::vector<std::string> Values(std::string_view name) const;

  const std::vector<Entry>& Entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace vozo::http
