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

#include "TJGdata/JwwGaibu.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace JwwGaibu;

void Move(double& x, double& y, double dx, double dy) {
  x += dx;
  y += dy;
}

void MoveAll(TJGdata& m, double dx, double dy) {
  for (int i = 0; i < m.EntN; ++i) {
    const TJwwEntNo e = m.EntNo[static_cast<std::size_t>(i)];
    const auto no = static_cast<std::size_t>(e.no);
    switch (e.yn) {
      case kEntLine: {
        TJwwEntLine& r = m.EntLine[no];
        Move(r.x1, r.y1, dx, dy);
        Move(r.x2, r.y2, dx, dy);
        break;
      }
      case kEntCircle:
        Move(m.EntCirc[no].cx, m.EntCirc[no].cy, dx, dy);
        break;
      case kEntArc:
        Move(m.EntArc[no].cx, m.EntArc[no].cy, dx, dy);
        break;
      case kEntText:
        Move(m.EntText[no].x1, m.EntText[no].y1, dx, dy);
        break;
      case kEntPnt:
        Move(m.EntPnt[no].px, m.EntPnt[no].py, dx, dy);
        break;
      case kEntMark:
        Move(m.EntMark[no].px, m.EntMark[no].py, dx, dy);
        break;
      case kEntDim: {
        TJwwEntDim& r = m.EntDim[no];
        Move(r.lin.x1, r.lin.y1, dx, dy);
        Move(r.lin.x2, r.lin.y2, dx, dy);
        Move(r.txt.x1, r.txt.y1, dx, dy);
        break;
      }
      case kEntSld2: {
        TJwwEntSld2& r = m.EntSld2[no];
        Move(r.x1, r.y1, dx, dy);
        Move(r.x2, r.y2, dx, dy);
        break;
      }
      case kEntSld3: {
        TJwwEntSld3& r = m.EntSld3[no];
        Move(r.x1, r.y1, dx, dy);
        Move(r.x2, r.y2, dx, dy);
        Move(r.x3, r.y3, dx, dy);
        break;
      }
      case kEntSld4: {
        TJwwEntSld4& r = m.EntSld4[no];
        Move(r.x1, r.y1, dx, dy);
        Move(r.x2, r.y2, dx, dy);
        Move(r.x3, r.y3, dx, dy);
        Move(r.x4, r.y4, dx, dy);
        break;
      }
      case kEntSldC:
        Move(m.EntSldC[no].cx, m.EntSldC[no].cy, dx, dy);
        break;
      case kEntSldE:
        Move(m.EntSldE[no].cx, m.EntSldE[no].cy, dx, dy);
        break;
      case kEntSldO:
        Move(m.EntSldO[no].cx, m.EntSldO[no].cy, dx, dy);
        break;
      case kEntSldG:
        Move(m.EntSldG[no].cx, m.EntSldG[no].cy, dx, dy);
        break;
      default:
        break;  // blocks never go back
    }
  }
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

  const int counts[][2] = {
      {answer.EntLineN, original.EntLineN}, {answer.EntCircN, original.EntCircN},
      {answer.EntArcN, original.EntArcN},   {answer.EntTextN, original.EntTextN},
      {answer.EntPntN, original.EntPntN},   {answer.EntMarkN, original.EntMarkN},
      {answer.EntDimN, original.EntDimN},   {answer.EntBlkN, 0},
      {answer.EntSld2N, original.EntSld2N}, {answer.EntSld3N, original.EntSld3N},
      {answer.EntSld4N, original.EntSld4N}, {answer.EntSldCN, original.EntSldCN},
      {answer.EntSldEN, original.EntSldEN}, {answer.EntSldON, original.EntSldON},
      {answer.EntSldGN, original.EntSldGN},
  };
  for (int k = 0; k < 15; ++k) {
    Expect(counts[k][0] == counts[k][1], "kind " + std::to_string(k + 1) + ": " +
                                             std::to_string(counts[k][0]) + " in the answer, " +
                                             std::to_string(counts[k][1]) + " selected");
  }
  if (failures == 0) std::printf("offset_check: %d entities moved and handed back\n", answer.EntN);
  return failures == 0 ? 0 : 1;
}
