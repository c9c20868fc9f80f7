#ifndef TESTS_UNIT_MODELCOUNTS_H
#define TESTS_UNIT_MODELCOUNTS_H

// The count of each entity kind of a model, by kind number, for the tests and the fuzz checks.

#include "tempfile/JwwGaibu.h"

namespace test_support {

// The count field of kind (1 to 15); -1 for any other kind number.
inline int CountOf(const JwwGaibu::TJGdata& g, int kind) {
  using namespace JwwGaibu;
  switch (kind) {
    case kEntLine:
      return g.EntLineN;
    case kEntCircle:
      return g.EntCircN;
    case kEntArc:
      return g.EntArcN;
    case kEntText:
      return g.EntTextN;
    case kEntPnt:
      return g.EntPntN;
    case kEntMark:
      return g.EntMarkN;
    case kEntDim:
      return g.EntDimN;
    case kEntBlk:
      return g.EntBlkN;
    case kEntSld2:
      return g.EntSld2N;
    case kEntSld3:
      return g.EntSld3N;
    case kEntSld4:
      return g.EntSld4N;
    case kEntSldC:
      return g.EntSldCN;
    case kEntSldE:
      return g.EntSldEN;
    case kEntSldO:
      return g.EntSldON;
    case kEntSldG:
      return g.EntSldGN;
    default:
      return -1;
  }
}

}  // namespace test_support

#endif  // TESTS_UNIT_MODELCOUNTS_H
