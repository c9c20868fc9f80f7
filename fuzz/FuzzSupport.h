#ifndef FUZZ_FUZZSUPPORT_H
#define FUZZ_FUZZSUPPORT_H

// Shared by the fuzz targets: a scratch file per process, the checks of a loaded model, and a
// snapshot of the model's entities for comparing two loads. A broken check aborts the process,
// which the fuzzer and the replay main both count as a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TJGdata/JwwGaibu.h"

namespace fuzz_support {

// The input as bytes; the fuzzer hands it over in a heap buffer of its exact size.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Aborts with what when ok is false.
void Require(bool ok, const char* what);

// A file of this process in the system's temporary folder (TMPDIR), under a random name so that
// concurrent runs never meet; removed when the object goes.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view tag);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::u16string& Path() const { return path_; }
  // Replaces the file's contents with bytes (a plain write: the input, not the code under test).
  void Write(std::string_view bytes) const;
  // The file's bytes; empty when it is missing.
  std::string Read() const;
  void Remove() const;

 private:
  std::string native_;
  std::u16string path_;
};

// The structural rules every model obeys, whatever it was loaded from: counts within their
// arrays, arrays grown in blocks of 1000, the index pointing at valid records of its kinds, the
// fixed tables at their sizes.
void CheckModel(const JwwGaibu::TJGdata& g);

// One entity as a flat record of what the write-back carries of it: kind, the attributes that go
// out with its kind (a point has no line type, a solid's RGB value goes out only in colour 10),
// its numbers and its texts. geometry holds the coordinates, radii and angles that the write-back
// sends unaltered; other the numbers it may replace (text sizes taken from the header's text
// kinds, a mark's magnification).
struct Entity {
  int kind = 0;
  std::vector<double> geometry;
  std::vector<double> other;
  std::vector<int> ints;
  std::u16string text;
};

// The entities in index order.
std::vector<Entity> Entities(const JwwGaibu::TJGdata& g);

// Exact equality of every field, numbers compared by value.
bool SameEntity(const Entity& a, const Entity& b);

// Same kind, and each geometry number of b within what writing it with 15 significant digits and
// reading it back may change of a's.
bool SameGeometry(const Entity& a, const Entity& b);

// Two loads gave the same model: every header value, table, indicated point, count, entity
// (every field, numbers bit for bit) and the pending dimension line.
bool SameModel(const JwwGaibu::TJGdata& a, const JwwGaibu::TJGdata& b);

}  // namespace fuzz_support

#endif  // FUZZ_FUZZSUPPORT_H
