/*
 * Keeps header fields in one flat vector and finds them by a linear scan that ignores letter case.
 * Names are put in canonical form when stored and compared as given on lookup, so either spelling
 * matches.
 */
#include "music/http_headers.h"

#include <algorithm>

#include "music/ascii.h"

namespace vozo::http {
namespace {

// Setting bit 0x20 folds A-Z onto a-z, so 'A' (0x41) is tested as 0x61; bytes from 0x80 up fail
// every test.
bool IsTokenByte(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string CanonicalHeaderKey(std::string_view name) {
  for (unsigned char c : name) {
    if (!IsTokenByte(c)) return std::string(name);
  }
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    // A digit also ends the upper-case state, so "x-1ab" becomes "X-1ab".
    upper = c == '-';
  }
  return out;
}

Headers::Headers(std::initializer_list<Entry> entries) {
  for (const auto& [name, value] : entries) Set(name, value);
}

void Headers::Set(std::string_view name, std::string value) {
  // Deleting first means a replaced field moves to the end of the list, wherever it stood before.
  Del(name);
  entries_.emplace_back(CanonicalHeaderKey(name), std::move(value));
}

void Headers::Add(std::string_view name, std::string value) {
  entries_.emplace_back(CanonicalHeaderKey(name), std::move(value));
}

void Headers::Del(std::string_view name) {
  std::erase_if(entries_, [&](const Entry& e) { return asciiEqualFold(e.first, name); });
}

std::string Headers::Get(std::string_view name) const {
  for (const auto& e : entries_) {
    if (asciiEqualFold(e.first, name)) return e.second;
  }
  return {};
}

bool Headers::Has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return asciiEqualFold(e.first, name); });
}

std::vector<std::string> Headers::Values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& e : entries_) {
    if (asciiEqualFold(e.first, name)) out.push_back(e.second);
  }
  return out;
}

}  // namespace vozo::http
