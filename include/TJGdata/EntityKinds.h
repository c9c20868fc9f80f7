#ifndef TJGDATA_ENTITYKINDS_H
#define TJGDATA_ENTITYKINDS_H

// The entity kinds of the model, written down once: for each kind number (TJwwEntNo::yn) its
// record type, its array and its count in TJGdata, and the visitor that walks the model by them.
// Every per-kind walk (the write-back, the model's lifecycle, the tests, tools built on the
// library) goes through this table instead of a switch of its own.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "TJGdata/JwwGaibu.h"

namespace JwwGaibu {

// One row of the table of kinds.
template <int Number, class R, std::vector<R> TJGdata::*Array, int TJGdata::*Count>
struct EntityKindRow {
  static constexpr int kNumber = Number;  // the kind number (TJwwEntNo::yn)
  using Record = R;                       // the record type
  static constexpr auto kArray = Array;   // the kind's array, std::vector<Record> TJGdata::*
  static constexpr auto kCount = Count;   // the kind's count of valid records, int TJGdata::*
};

// The kind with number Kind (1 to 15): kNumber, Record, kArray and kCount.
template <int Kind>
struct EntityKind;

// clang-format off
template <> struct EntityKind<kEntLine> : EntityKindRow<kEntLine, TJwwEntLine, &TJGdata::EntLine, &TJGdata::EntLineN> {};
template <> struct EntityKind<kEntCircle> : EntityKindRow<kEntCircle, TJwwEntCircle, &TJGdata::EntCirc, &TJGdata::EntCircN> {};
template <> struct EntityKind<kEntArc> : EntityKindRow<kEntArc, TJwwEntArc, &TJGdata::EntArc, &TJGdata::EntArcN> {};
template <> struct EntityKind<kEntText> : EntityKindRow<kEntText, TJwwEntText, &TJGdata::EntText, &TJGdata::EntTextN> {};
template <> struct EntityKind<kEntPnt> : EntityKindRow<kEntPnt, TJwwEntPnt, &TJGdata::EntPnt, &TJGdata::EntPntN> {};
template <> struct EntityKind<kEntMark> : EntityKindRow<kEntMark, TJwwEntMark, &TJGdata::EntMark, &TJGdata::EntMarkN> {};
template <> struct EntityKind<kEntDim> : EntityKindRow<kEntDim, TJwwEntDim, &TJGdata::EntDim, &TJGdata::EntDimN> {};
template <> struct EntityKind<kEntBlk> : EntityKindRow<kEntBlk, TJwwEntBlk, &TJGdata::EntBlk, &TJGdata::EntBlkN> {};
template <> struct EntityKind<kEntSld2> : EntityKindRow<kEntSld2, TJwwEntSld2, &TJGdata::EntSld2, &TJGdata::EntSld2N> {};
template <> struct EntityKind<kEntSld3> : EntityKindRow<kEntSld3, TJwwEntSld3, &TJGdata::EntSld3, &TJGdata::EntSld3N> {};
template <> struct EntityKind<kEntSld4> : EntityKindRow<kEntSld4, TJwwEntSld4, &TJGdata::EntSld4, &TJGdata::EntSld4N> {};
template <> struct EntityKind<kEntSldC> : EntityKindRow<kEntSldC, TJwwEntSldC, &TJGdata::EntSldC, &TJGdata::EntSldCN> {};
template <> struct EntityKind<kEntSldE> : EntityKindRow<kEntSldE, TJwwEntSldC, &TJGdata::EntSldE, &TJGdata::EntSldEN> {};
template <> struct EntityKind<kEntSldO> : EntityKindRow<kEntSldO, TJwwEntSldD, &TJGdata::EntSldO, &TJGdata::EntSldON> {};
template <> struct EntityKind<kEntSldG> : EntityKindRow<kEntSldG, TJwwEntSldD, &TJGdata::EntSldG, &TJGdata::EntSldGN> {};
// clang-format on

// The number of kinds: they are numbered 1 to kEntityKinds.
inline constexpr int kEntityKinds = kEntSldG;

namespace detail {
template <class F, int... I>
constexpr void ForEachKindIn(F& f, std::integer_sequence<int, I...>) {
  (f(EntityKind<I + 1>{}), ...);
}
}  // namespace detail

// Calls f(EntityKind<k>{}) for k = 1 to 15, in kind order.
template <class F>
constexpr void ForEachKind(F&& f) {
  detail::ForEachKindIn(f, std::make_integer_sequence<int, kEntityKinds>{});
}

// The record at position no of kind Kind in d (TJGdata or const TJGdata), or nullptr when no is
// not a valid position: below the kind's count and within its array (both are public, so a
// position is checked rather than trusted).
template <int Kind, class Model>
auto* RecordAt(Model& d, int no) {
  auto& arr = d.*EntityKind<Kind>::kArray;
  using Ptr = decltype(&arr[0]);
  if (no < 0 || no >= d.*EntityKind<Kind>::kCount || static_cast<std::size_t>(no) >= arr.size()) {
    return static_cast<Ptr>(nullptr);
  }
  return &arr[static_cast<std::size_t>(no)];
}

// For a valid entry e of d (kind 1 to 15, a valid position of that kind) calls f(record, e.yn)
// and returns true; otherwise calls nothing and returns false. f takes every record type.
template <class Model, class F>
bool VisitEntity(Model& d, TJwwEntNo e, F&& f) {
  bool visited = false;
  ForEachKind([&](auto kind) {
    if (visited || e.yn != decltype(kind)::kNumber) return;
    if (auto* rec = RecordAt<decltype(kind)::kNumber>(d, e.no)) {
      f(*rec, e.yn);
      visited = true;
    }
  });
  return visited;
}

// The number of index entries that may be walked: EntN, within the length of EntNo (both are
// public fields: a walk goes no further than both allow).
template <class Model>
std::size_t IndexLength(const Model& d) {
  return d.EntN <= 0 ? 0 : std::min(static_cast<std::size_t>(d.EntN), d.EntNo.size());
}

// VisitEntity for every index entry 0 to IndexLength(d) - 1, in index order.
template <class Model, class F>
void ForEachEntity(Model& d, F&& f) {
  const std::size_t n = IndexLength(d);
  for (std::size_t i = 0; i < n; ++i) VisitEntity(d, d.EntNo[i], f);
}

}  // namespace JwwGaibu

#endif  // TJGDATA_ENTITYKINDS_H
