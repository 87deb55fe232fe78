/*
 * Sets one list of records on the model, then another, and compares both the rows left and the
 * signals sent on the way. Short names stand for records: listOf turns them into entries and
 * namesIn reads them back through the model. Each case has its own list, and the spies are
 * attached after the first set, so the counts cover the second one alone.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/kit/keyed_list.h"

namespace vozo::app::kit {
namespace {

// Records named by one letter each, the letter also their content unless a
// digit follows ("b2": key b with other content).
std::vector<KeyedList::entry> listOf(const std::vector<std::string>& names) {
  std::vector<KeyedList::entry> out;
  for (const std::string& n : names) {
    out.push_back({QString::fromStdString(n.substr(0, 1)), QVariantMap{{"v", QString::fromStdString(n)}}});
  }
  return out;
}

std::vector<std::string> namesIn(const KeyedList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.rowCount(); ++i) {
    out.push_back(list.data(list.index(i), Qt::UserRole + 1).toMap()["v"].toString().toStdString());
  }
  return out;
}

TEST(KeyedList, TakesANewListByTheFewestChanges) {
  struct change {
    std::vector<std::string> from, to, want;
    // These count signals, not rows: dropping b, c and d in one range is one removal, while
    // filling an empty list with a and b is expected as two insertions.
    int inserted, removed, moved, changed;
  };
  const std::vector<change> cases = {
      {{}, {"a", "b"}, {"a", "b"}, 2, 0, 0, 0},
      {{"a", "b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}, 0, 0, 0, 0},
      // A narrowing search: only the dropped rows go, in one range.
      {{"a", "b", "c", "d", "e"}, {"a", "e"}, {"a", "e"}, 0, 1, 0, 0},
      {{"a", "b", "c", "d", "e"}, {"b", "d"}, {"b", "d"}, 0, 3, 0, 0},
      {{"a", "c"}, {"a", "b", "c"}, {"a", "b", "c"}, 1, 0, 0, 0},
      {{"a", "b", "c"}, {"c", "a", "b"}, {"c", "a", "b"}, 0, 0, 1, 0},
      {{"a", "b"}, {"a", "b2"}, {"a", "b2"}, 0, 0, 0, 1},
      {{"a", "b", "c"}, {"x", "c2", "a"}, {"x", "c2", "a"}, 1, 1, 1, 1},
      {{"a", "b"}, {}, {}, 0, 1, 0, 0},
      // A repeated key keeps its first record.
      {{}, {"a", "a2", "b"}, {"a", "b"}, 2, 0, 0, 0},
  };
  for (const change& c : cases) {
    KeyedList list;
    list.set(listOf(c.from));
    // In Warning mode the tester logs a broken model rule instead of failing the test.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&list, &KeyedList::rowsInserted), removed(&list, &KeyedList::rowsRemoved),
        moved(&list, &KeyedList::rowsMoved), changed(&list, &KeyedList::dataChanged),
        counted(&list, &KeyedList::countChanged);
    list.set(listOf(c.to));
    const std::string name = ::testing::PrintToString(c.from) + " -> " + ::testing::PrintToString(c.to);
    EXPECT_EQ(namesIn(list), c.want) << name;
    EXPECT_EQ(inserted.count(), c.inserted) << name;
    EXPECT_EQ(removed.count(), c.removed) << name;
    EXPECT_EQ(moved.count(), c.moved) << name;
    EXPECT_EQ(changed.count(), c.changed) << name;
    // The final size is taken from want, as a repeated key shrinks the list. Equal sizes expect no
    // signal even when one row came and another went, as from a, b, c to x, c2, a.
    EXPECT_EQ(counted.count(), c.from.size() == c.want.size() ? 0 : 1) << name;
  }
}

}  // namespace
}  // namespace vozo::app::kit
