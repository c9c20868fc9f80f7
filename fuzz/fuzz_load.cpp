// Loading the host's file from arbitrary bytes: every encoding (the byte-order marks and the
// legacy code page), the line ends, the tokenizer and every line form. The model that comes out
// keeps its structure whatever went in.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "tempfile/JwwGaibu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFile file("load");
  file.Write(fuzz_support::Bytes(data, size));
  JwwGaibu::TJGdata g;
  g.OpenTempFile(file.Path());
  fuzz_support::CheckModel(g);
  return 0;
}
