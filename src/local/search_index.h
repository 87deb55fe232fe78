// The track search texts of one catalog laid end to end in one buffer, so
// that a search sweeps memory once instead of visiting every item.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vozo::local {

class catalog;

class searchIndex {
 public:
  // Copies the search texts of the catalog's items, in catalog order.
  explicit searchIndex(const catalog& c);

  // The positions in the catalog's items of those whose search text holds
  // every token as a substring, in catalog order. With no tokens, all.
  std::vector<size_t> find(const std::vector<std::string>& tokens) const;

 private:
  std::string text_;          // every item's text, each followed by a NUL
  std::vector<size_t> ends_;  // where each item's text ends in text_
};

}  // namespace vozo::local
