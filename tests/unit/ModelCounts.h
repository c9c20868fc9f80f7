#ifndef TESTS_UNIT_MODELCOUNTS_H
#define TESTS_UNIT_MODELCOUNTS_H

// The count of each entity kind of a model, by kind number, for the tests.

#include "TJGdata/EntityKinds.h"

namespace test_support {

// The count field of kind (1 to 15); -1 for any other kind number.
inline int CountOf(const JwwGaibu::TJGdata& g, int kind) {
  int count = -1;
  JwwGaibu::ForEachKind([&](auto k) {
    if (k.kNumber == kind) count = g.*k.kCount;
  });
  return count;
}

}  // namespace test_support

#endif  // TESTS_UNIT_MODELCOUNTS_H
