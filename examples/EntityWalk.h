/*
 * Joins the entity index, whose entries hold a kind number yn and a position no, with the record
 * vectors, one per kind. ForEachEntity reads an entry, its switch picks the vector and count for
 * that kind, and VisitAt checks the position before calling f. The record reaches f by reference,
 * so changes made there stay in the model. The callable must accept the record type of each vector
 * in the switch, as a generic lambda does.
 */
#ifndef EXAMPLES_ENTITYWALK_H
#define EXAMPLES_ENTITYWALK_H

// Every valid entry of the entity index, in index order: f(record, kind number).

#include <cstddef>
#include <vector>

#include <TJGdata/JwwGaibu.h>

// A position outside the stored count or the vector's real size is passed over without a call.
template <class T, class F>
void VisitAt(std::vector<T>& arr, int count, int no, int yn, F& f) {
  if (no >= 0 && no < count && static_cast<std::size_t>(no) < arr.size()) {
    f(arr[static_cast<std::size_t>(no)], yn);
  }
}

template <class F>
void ForEachEntity(JwwGaibu::TJGdata& d, F&& f) {
  using namespace JwwGaibu;
  for (int i = 0; i < d.EntN && static_cast<std::size_t>(i) < d.EntNo.size(); ++i) {
    // A copy, so e.no and e.yn hold even if f alters EntNo.
    const TJwwEntNo e = d.EntNo[static_cast<std::size_t>(i)];
    switch (e.yn) {
      case kEntLine:
        VisitAt(d.EntLine, d.EntLineN, e.no, e.yn, f);
        break;
      case kEntCircle:
        VisitAt(d.EntCirc, d.EntCircN, e.no, e.yn, f);
        break;
      case kEntArc:
        VisitAt(d.EntArc, d.EntArcN, e.no, e.yn, f);
        break;
      case kEntText:
        VisitAt(d.EntText, d.EntTextN, e.no, e.yn, f);
        break;
      case kEntPnt:
        VisitAt(d.EntPnt, d.EntPntN, e.no, e.yn, f);
        break;
      case kEntMark:
        VisitAt(d.EntMark, d.EntMarkN, e.no, e.yn, f);
        break;
      case kEntDim:
        VisitAt(d.EntDim, d.EntDimN, e.no, e.yn, f);
        break;
      case kEntBlk:
        VisitAt(d.EntBlk, d.EntBlkN, e.no, e.yn, f);
        break;
      case kEntSld2:
        VisitAt(d.EntSld2, d.EntSld2N, e.no, e.yn, f);
        break;
      case kEntSld3:
        VisitAt(d.EntSld3, d.EntSld3N, e.no, e.yn, f);
        break;
      case kEntSld4:
        VisitAt(d.EntSld4, d.EntSld4N, e.no, e.yn, f);
        break;
      case kEntSldC:
        VisitAt(d.EntSldC, d.EntSldCN, e.no, e.yn, f);
        break;
      case kEntSldE:
        VisitAt(d.EntSldE, d.EntSldEN, e.no, e.yn, f);
        break;
      case kEntSldO:
        VisitAt(d.EntSldO, d.EntSldON, e.no, e.yn, f);
        break;
      case kEntSldG:
        VisitAt(d.EntSldG, d.EntSldGN, e.no, e.yn, f);
        break;
      default:
        break;
    }
  }
}

#endif  // EXAMPLES_ENTITYWALK_H
