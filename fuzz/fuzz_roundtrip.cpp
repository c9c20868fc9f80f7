// Writing the stored entities back and reading them again. The bytes are loaded, every entity
// goes out through S_EntAll (or S_EntAllp), SaveTempFile writes the file, and the file is loaded
// again, over and over:
//   - every entity of the second load stands, in order, for one of the first, with the same kind
//     and the same coordinates to 15 significant digits (blocks and degenerate entities are not
//     written, and solids may lose a repeated corner, so those are not followed), and every line,
//     circle, point and mark of the first that is not degenerate is there;
//   - once written twice (the second writing refuses what became degenerate with 15 digits), a
//     further trip brings back exactly the same entities, every field of them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "fuzz/FuzzSupport.h"

namespace {

using fuzz_support::Entities;
using fuzz_support::Entity;
using fuzz_support::Require;

// Kinds that the write-back never turns into another kind.
bool KeepsItsKind(int kind) {
  return kind != JwwGaibu::kEntBlk && kind != JwwGaibu::kEntSld2 && kind != JwwGaibu::kEntSld3 &&
         kind != JwwGaibu::kEntSld4;
}

// Loads file, writes every entity back into it and returns the entities that were loaded.
std::vector<Entity> Trip(const fuzz_support::ScratchFile& file, bool polylines) {
  JwwGaibu::TJGdata g;
  g.OpenTempFile(file.Path());
  fuzz_support::CheckModel(g);
  std::vector<Entity> loaded = Entities(g);
  g.S_Init();
  if (polylines) {
    g.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  } else {
    g.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  }
  Require(g.SaveTempFile(file.Path()), "SaveTempFile writes a scratch file");
  return loaded;
}

// Kinds whose refusal by the write-back is simple enough to restate here: lines (both ends
// within 1e-10), circles (a radius of 1e-10 or less), points and marks (never refused).
bool Followed(const Entity& e) {
  return e.kind == JwwGaibu::kEntLine || e.kind == JwwGaibu::kEntCircle ||
         e.kind == JwwGaibu::kEntPnt || e.kind == JwwGaibu::kEntMark;
}
bool Refused(const Entity& e) {
  const std::vector<double>& v = e.geometry;
  if (e.kind == JwwGaibu::kEntLine) {
    return v[0] - v[2] < 1e-10 && v[0] - v[2] > -1e-10 && v[1] - v[3] < 1e-10 &&
           v[1] - v[3] > -1e-10;
  }
  return e.kind == JwwGaibu::kEntCircle && v[2] <= 1e-10;
}

// Whether later holds exactly the followed entities of earlier that are not refused, in order.
bool NoneLost(const std::vector<Entity>& earlier, const std::vector<Entity>& later) {
  std::vector<const Entity*> expected, got;
  for (const Entity& e : earlier) {
    if (Followed(e) && !Refused(e)) expected.push_back(&e);
  }
  for (const Entity& e : later) {
    if (Followed(e)) got.push_back(&e);
  }
  if (expected.size() != got.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (!fuzz_support::SameGeometry(*expected[i], *got[i])) return false;
  }
  return true;
}

// Whether the entities of later that keep their kind appear in earlier, in order.
bool CarriedOver(const std::vector<Entity>& earlier, const std::vector<Entity>& later) {
  std::size_t i = 0;
  for (const Entity& e : later) {
    if (!KeepsItsKind(e.kind)) continue;
    while (i < earlier.size() && !fuzz_support::SameGeometry(earlier[i], e)) ++i;
    if (i == earlier.size()) return false;
    ++i;
  }
  return true;
}

bool Same(const std::vector<Entity>& a, const std::vector<Entity>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!fuzz_support::SameEntity(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFile file("roundtrip");

  file.Write(fuzz_support::Bytes(data, size));
  const std::vector<Entity> first = Trip(file, false);
  const std::vector<Entity> second = Trip(file, false);
  Require(CarriedOver(first, second), "written entities come back with their coordinates");
  Require(NoneLost(first, second), "no line, circle, point or mark is lost on the way");
  const std::vector<Entity> third = Trip(file, false);
  Require(Same(third, Trip(file, false)), "a written file reads back as the same entities");

  // S_EntAllp moves the polyline members behind the other entities, and an attribute line
  // between two members ends the polyline for the reader: the order settles one trip later.
  file.Write(fuzz_support::Bytes(data, size));
  for (int trip = 0; trip < 3; ++trip) Trip(file, true);
  const std::vector<Entity> settled = Trip(file, true);
  Require(Same(settled, Trip(file, true)), "a written file with polylines reads back the same");
  return 0;
}
