// Loading the host's file from arbitrary bytes: every encoding (the byte-order marks and the
// legacy code page), the line ends, the tokenizer and every line form. The model that comes out
// keeps its structure whatever went in, and the same bytes cut into small pieces and read by
// worker threads give the same model, which is also the one that decoding the whole text and
// reading it line by line gives (the plain lines read straight from the bytes change nothing).

#include <cstddef>
#include <cstdint>

#include "TJGdata/JwwGaibu.h"
#include "fuzz/FuzzSupport.h"
#include "tests/unit/JwwTestAccess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFile file("load");
  const std::string_view bytes = fuzz_support::Bytes(data, size);
  file.Write(bytes);
  JwwGaibu::TJGdata g;
  g.OpenTempFile(file.Path());
  fuzz_support::CheckModel(g);

  // Pieces of 1 to 61 bytes, so that a short input is cut at many of its line ends.
  JwwGaibu::TJGdata pieces;
  JwwGaibu::TJGdataTestAccess::LoadBytes(pieces, bytes, 1 + size % 61, 2);
  fuzz_support::Require(fuzz_support::SameModel(g, pieces), "pieces on workers read alike");

  JwwGaibu::TJGdata lines;
  JwwGaibu::TJGdataTestAccess::LoadLineByLine(lines, bytes);
  fuzz_support::Require(fuzz_support::SameModel(g, lines),
                        "the whole text line by line reads alike");
  return 0;
}
