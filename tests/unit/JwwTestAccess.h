#ifndef TESTS_UNIT_JWWTESTACCESS_H
#define TESTS_UNIT_JWWTESTACCESS_H

// Unit tests' view of TJGdata's private working state and private operations.

#include <cstddef>
#include <string>
#include <string_view>

#include "TJGdata/JwwGaibu.h"
#include "platform/TextFile.h"
#include "tempfile/JwwInternals.h"

namespace JwwGaibu {

// The working attributes and the private operations, through the library's own access
// (tempfile/JwwInternals.h), and a load of bytes in pieces.
struct TJGdataTestAccess : detail::Internals {
  // Loads a file's bytes as OpenTempFile does, in pieces of pieceBytes with workers threads.
  static void LoadBytes(TJGdata& g, std::string_view bytes, std::size_t pieceBytes,
                        unsigned workers) {
    const platform::TextPieces pieces(bytes, pieceBytes);
    g.MojiCode = pieces.encoding() == platform::TextEncoding::Utf8;
    LoadPieces(g, pieces, workers);
  }
  // Loads a file's bytes the plainest way, as the reference for the others: the whole text
  // decoded at once, then each line read in turn.
  static void LoadLineByLine(TJGdata& g, std::string_view bytes) {
    const platform::LoadedText loaded = platform::DecodeText(bytes);
    g.MojiCode = loaded.encoding == platform::TextEncoding::Utf8;
    platform::ForEachLine(loaded.text, [&](std::u16string_view line) { ParseLine(g, line); });
  }
};

}  // namespace JwwGaibu

#endif  // TESTS_UNIT_JWWTESTACCESS_H
