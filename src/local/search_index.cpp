/*
 * Maps a position in one long buffer back to an item number: the constructor notes where each text
 * ends, and find looks those ends up by binary search. The index holds copies and no pointer to
 * the catalog, so the numbers it returns only make sense against the catalog it was built from.
 */
#include "local/search_index.h"

#include <algorithm>
#include <string_view>

#include "local/catalog.h"

namespace vozo::local {

searchIndex::searchIndex(const catalog& c) {
  size_t total = 0;
  for (const item* it : c.items) total += it->search.size() + 1;
  text_.reserve(total);
  ends_.reserve(c.items.size());
  for (const item* it : c.items) {
    text_ += it->search;
    ends_.push_back(text_.size());
    text_.push_back('\0');
  }
}

std::vector<size_t> searchIndex::find(const std::vector<std::string>& tokens) const {
  std::vector<size_t> out;
  if (tokens.empty()) {
    out.resize(ends_.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = i;
    return out;
  }
  // The longest token is usually the rarest: look for it across the whole
  // buffer, then test the other tokens on the items it falls in.
  const auto longest = std::max_element(tokens.begin(), tokens.end(),
                                        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  const std::string_view all(text_);
  size_t pos = 0;
  while (pos < all.size()) {
    const size_t hit = all.find(*longest, pos);
    if (hit == std::string_view::npos) break;
    // The first end beyond the hit names the item. With the texts "abc" and "de", ends_ is {3, 6};
    // a hit at 4 gives item 1, whose text starts at 3 + 1 = 4.
    const size_t i = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.end(), hit) - ends_.begin());
    if (i >= ends_.size()) break;
    const size_t start = i == 0 ? 0 : ends_[i - 1] + 1;
    const size_t next = ends_[i] + 1;
    const std::string_view own = all.substr(start, ends_[i] - start);
    if (hit + longest->size() <= ends_[i] &&
        std::all_of(tokens.begin(), tokens.end(), [&](const std::string& t) { return own.find(t) != own.npos; })) {
      out.push_back(i);
    }
    // Jumping past the item after a hit keeps it from being listed twice. A hit that runs over the
    // item's end only moves on by one byte.
    pos = hit + longest->size() <= ends_[i] ? next : hit + 1;
  }
  return out;
}

}  // namespace vozo::local
