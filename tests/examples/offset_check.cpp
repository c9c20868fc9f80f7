// offset_check ORIGINAL ANSWER DX DY: checks the answer that "offset DX DY" gave for the host's
// file ORIGINAL. The original is loaded, every entity moved here by (DX, DY) on its own (a text
// by its base point only), written back with every attribute kept and polylines as polylines,
// and loaded again; the answer, loaded, must be that model exactly: every entity with every field,
// in the same order. Nothing may be lost on the way either: each kind but the block references
// must come back as many times as the original holds it. Exit status 0 when all holds.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>

#include "TJGdata/JwwGaibu.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace JwwGaibu;

// Every point of an entity that offset moves: a text's base point but not its direction, a
// dimension's line and its text's base point; blocks never go back.
void MoveAll(TJGdata& m, double dx, double dy) {
  const auto move = [&](double& x, double& y) {
    x += dx;
    y += dy;
  };
  ForEachEntity(m, [&](auto& r, int) {
    using R = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<R, TJwwEntLine> || std::is_same_v<R, TJwwEntSld2>) {
      move(r.x1, r.y1);
      move(r.x2, r.y2);
    } else if constexpr (std::is_same_v<R, TJwwEntSld3>) {
      move(r.x1, r.y1);
      move(r.x2, r.y2);
      move(r.x3, r.y3);
    } else if constexpr (std::is_same_v<R, TJwwEntSld4>) {
      move(r.x1, r.y1);
      move(r.x2, r.y2);
      move(r.x3, r.y3);
      move(r.x4, r.y4);
    } else if constexpr (std::is_same_v<R, TJwwEntText>) {
      move(r.x1, r.y1);
    } else if constexpr (std::is_same_v<R, TJwwEntDim>) {
      move(r.lin.x1, r.lin.y1);
      move(r.lin.x2, r.lin.y2);
      move(r.txt.x1, r.txt.y1);
    } else if constexpr (std::is_same_v<R, TJwwEntPnt> || std::is_same_v<R, TJwwEntMark>) {
      move(r.px, r.py);
    } else if constexpr (!std::is_same_v<R, TJwwEntBlk>) {
      move(r.cx, r.cy);  // circles, arcs, circular solids
    }
  });
}

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "offset_check: %s\n", what.c_str());
    ++failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: offset_check ORIGINAL ANSWER DX DY\n");
    return 2;
  }
  const double dx = std::strtod(argv[3], nullptr), dy = std::strtod(argv[4], nullptr);

  TJGdata original;
  Expect(original.OpenTempFile(std::filesystem::path(argv[1]).u16string()), "original not read");
  TJGdata moved;
  moved.OpenTempFile(std::filesystem::path(argv[1]).u16string());
  MoveAll(moved, dx, dy);
  moved.S_Init();
  moved.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  const fuzz_support::ScratchFile scratch("offset_check");
  Expect(moved.SaveTempFile(scratch.Path()), "expected answer not written");
  TJGdata expected;
  expected.OpenTempFile(scratch.Path());

  TJGdata answer;
  Expect(answer.OpenTempFile(std::filesystem::path(argv[2]).u16string()), "answer not read");
  Expect(answer.MojiCode == original.MojiCode, "the answer is not in the host's encoding");
  Expect(answer.EntN > 0, "the answer holds no entity");

  const std::vector<fuzz_support::Entity> want = fuzz_support::Entities(expected);
  const std::vector<fuzz_support::Entity> got = fuzz_support::Entities(answer);
  Expect(got.size() == want.size(), "the answer holds " + std::to_string(got.size()) +
                                        " entities, the moved model " +
                                        std::to_string(want.size()));
  for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
    Expect(fuzz_support::SameEntity(got[i], want[i]),
           "entity " + std::to_string(i) + " of the answer is not the moved one");
  }
  Expect(fuzz_support::SameModel(answer, expected), "the answer's model differs");

  ForEachKind([&](auto kind) {
    using Kind = decltype(kind);
    const int got = answer.*Kind::kCount;
    const int want = Kind::kNumber == kEntBlk ? 0 : original.*Kind::kCount;
    Expect(got == want, "kind " + std::to_string(Kind::kNumber) + ": " + std::to_string(got) +
                            " in the answer, " + std::to_string(want) + " expected");
  });
  if (failures == 0) std::printf("offset_check: %d entities moved and handed back\n", answer.EntN);
  return failures == 0 ? 0 : 1;
}
