#ifndef PLATFORM_TEXTFILE_H
#define PLATFORM_TEXTFILE_H

// Text files as lists of lines. Loading decodes the whole file once, choosing the encoding by its
// byte-order mark (UTF-8, UTF-16 LE or BE; without a mark the legacy code page: the system's ANSI
// code page on Windows, code page 932 elsewhere). Undecodable bytes become U+FFFD; a NUL ends the
// text of the host's files and is a character of the program's own. Saving writes UTF-8 with its
// mark or the legacy code page ("?" for what it cannot hold), CR LF after every line, through a
// temporary file that replaces the target only when complete.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

namespace detail {
class LegacyConverters;
}

enum class TextEncoding { Legacy, Utf8, Utf16LE, Utf16BE };

struct LoadedText {
  std::u16string
      text;  // the whole decoded text, without the mark, cut at the first NUL (Nul::EndsText)
  TextEncoding encoding = TextEncoding::Legacy;
};

// What a NUL (a zero byte, or a zero code unit in UTF-16) is: the end of the text, for the host's
// file, whose text ends there; or a character like any other, for a file of the program's own.
enum class Nul { EndsText, IsCharacter };

// The decoded text of the file at path; nullopt when it cannot be opened or read whole, memory
// for its text included.
std::optional<LoadedText> LoadText(const std::u16string& path, Nul nul = Nul::EndsText);

// Decodes the bytes of a whole file as LoadText does. Throws std::bad_alloc when memory runs out.
LoadedText DecodeText(std::string_view bytes, Nul nul = Nul::EndsText);

namespace detail {
// The place of the first CR or LF in text from i on; text.size() when there is none.
std::size_t FindLineEnd(std::u16string_view text, std::size_t i);
// The place of the first CR or LF in bytes of UTF-8 or the legacy code page (whose CR and LF are
// single bytes) from i on, bytes.size() when there is none, and whether every byte before it from
// i on is ASCII other than NUL (1 to 0x7F): such a line, where the piece may be cut before it,
// decodes in UTF-8 and in the legacy code page to the code units of its bytes.
struct LineEnd {
  std::size_t end = 0;
  bool ascii = false;
};
LineEnd FindAsciiLineEnd(std::string_view bytes, std::size_t i);
}  // namespace detail

// Calls fn(std::u16string_view line) for every line of text: a line ends at CR, LF or CR LF; a
// last line without an end counts; an end at the very end of the text adds no empty line.
// The views point into text and are valid while text is unchanged.
template <class Fn>
void ForEachLine(std::u16string_view text, Fn&& fn) {
  const std::size_t n = text.size();
  std::size_t start = 0;
  while (start < n) {
    const std::size_t end = detail::FindLineEnd(text, start);
    if (end == n) {
      fn(text.substr(start));
      return;
    }
    fn(text.substr(start, end - start));
    start = end + ((text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ? 2 : 1);
  }
}

// A whole file's bytes as pieces of whole lines, each of which decodes as a text of its own:
// decoding every piece and splitting it as ForEachLine does gives, one piece after the other, the
// lines of the whole text as DecodeText and ForEachLine give them. Every piece but the last ends
// with a line end, so no line and no character spans two pieces, and the pieces may be decoded in
// any order, also by several threads at once. The bytes must outlive the pieces.
class TextPieces {
 public:
  // Cuts bytes into pieces of at least pieceBytes each (the last may be shorter), each reaching
  // on to the next place where a piece may end. A text without such places is one piece.
  TextPieces(std::string_view bytes, std::size_t pieceBytes);

  // The encoding chosen by the byte-order mark, as DecodeText chooses it.
  TextEncoding encoding() const { return encoding_; }

  // The pieces in order; none when the text is empty.
  const std::vector<std::string_view>& pieces() const { return pieces_; }

  // Appends the decoding of piece to out: one of pieces(), or a part of one that begins and ends
  // where the piece may be cut (see CutsAfresh). False when the text ends within the piece (at a
  // NUL): the bytes after it are no part of the text. Throws std::bad_alloc when memory runs out.
  bool Decode(std::u16string& out, std::string_view piece) const;

  // Whether piece (one of pieces()) may be cut before byte at, which is 0 or just after a CR or
  // LF of the piece, for the lines from there on to be read straight from the bytes: the bytes
  // before it then decode on their own to what the whole piece gives before that place (a text
  // that ends with that line end), and every ASCII byte from there up to the next CR or LF is
  // the character of its code. In UTF-8 and the legacy code page true at 0; never in UTF-16,
  // whose bytes are no characters.
  bool CutsAfresh(std::string_view piece, std::size_t at) const;

 private:
  TextEncoding encoding_ = TextEncoding::Legacy;
  std::vector<std::string_view> pieces_;
};

// What TextPieces::Decode and TextPieces::CutsAfresh do, for a piece of a text in encoding cut
// as TextPieces cuts (or as FilePieces reads) it.
bool DecodePiece(TextEncoding encoding, std::u16string& out, std::string_view piece);

// Inline: the reading of a piece asks it at the start of every line.
inline bool PieceCutsAfresh(TextEncoding encoding, std::string_view piece, std::size_t at) {
  if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) return false;
  // UTF-8: a byte below 0x80 is never part of a sequence, so the line end before at is a
  // character of its own and the place after it a boundary. The legacy code page: the line end
  // is widened as ASCII when the byte before it is ASCII too (DecodeLegacy hands no converter
  // run across two ASCII bytes); after a lead byte it would go to the converter with it.
  if (at < 2 || encoding == TextEncoding::Utf8) return true;
  return static_cast<unsigned char>(piece[at - 2]) < 0x80;
}

// Decodes parts of pieces of a text in one encoding, one after another, each as DecodePiece
// decodes it, keeping what one decoding sets up for the next: the system's converters of the
// legacy code page, taken at the first run of bytes that needs them and given back at the end,
// and the scratch of those runs. A part of a piece with many such runs (a line of Japanese text
// between lines of ASCII) then costs no taking of converters, which threads decoding at once
// would otherwise do from one shared store. For one thread at a time.
class PieceDecoder {
 public:
  explicit PieceDecoder(TextEncoding encoding);
  ~PieceDecoder();
  PieceDecoder(const PieceDecoder&) = delete;
  PieceDecoder& operator=(const PieceDecoder&) = delete;

  TextEncoding encoding() const { return encoding_; }
  // What DecodePiece(encoding(), out, piece) does. Throws std::bad_alloc.
  bool Decode(std::u16string& out, std::string_view piece);

 private:
  TextEncoding encoding_;
  std::unique_ptr<detail::LegacyConverters> converters_;  // had at the first legacy decoding
};

// A file's bytes read a piece at a time, in order: the same pieces as TextPieces cuts from the
// whole file's bytes (with pieceBytes alike), each read only when asked for, so that the file is
// never held whole. For one thread at a time.
class FilePieces {
 public:
  // Reads the byte-order mark of file, with the first piece's bytes; file must outlive this
  // object. Throws std::bad_alloc.
  FilePieces(const FileReader& file, std::size_t pieceBytes);
  FilePieces(const FilePieces&) = delete;
  FilePieces& operator=(const FilePieces&) = delete;

  // The encoding chosen by the byte-order mark, as DecodeText chooses it.
  TextEncoding encoding() const { return encoding_; }

  enum class Got { Piece, End, Failed };
  // Reads the next piece into buffer and sets piece to its bytes, the first piece.size() bytes of
  // buffer: Piece; End after the last piece (and for every later call); Failed when a read
  // failed, as a read of the whole file would (and for every later call). buffer is room, whose
  // contents it replaces and whose length it keeps from piece to piece (it only grows it), so that
  // a piece is read into room written before rather than zero-filled again; piece is valid while
  // buffer is unchanged. Throws std::bad_alloc when memory runs out.
  Got Next(std::string& buffer, std::string_view& piece);

 private:
  // Reads on into room after its first used bytes until they are at least want or the file
  // ends, growing room where it is shorter; false when a read failed.
  bool Fill(std::string& room, std::size_t& used, std::size_t want);

  const FileReader& file_;
  std::size_t least_;
  TextEncoding encoding_ = TextEncoding::Legacy;
  std::size_t offset_ = 0;  // where the next read starts
  std::string carry_;       // the bytes read beyond the last piece given
  bool ended_ = false;      // the last read met the end of the file
  bool failed_ = false;
};

// The lines of the file at path (see ForEachLine); nullopt when it cannot be read whole, memory
// for its lines included. bytes, when given, takes the file's bytes as they were read (and is left
// as it was when the file cannot be read whole).
std::optional<std::vector<std::u16string>> LoadLines(const std::u16string& path,
                                                     Nul nul = Nul::EndsText,
                                                     std::string* bytes = nullptr);

enum class SaveEncoding { Utf8WithMark, Legacy };

// Encodes lines[0..count) with CR LF after each one.
std::string EncodeLines(const std::u16string* lines, std::size_t count, SaveEncoding encoding);

// Writes lines[0..count) to path, replacing it only once the new contents are complete; true when
// the file was written in full. On failure the old file is untouched and no temporary is left.
// durability and fallback as for WriteFileAtomically (with Fallback::InPlace a failure may leave
// the file removed or empty instead).
bool SaveLines(const std::u16string& path, const std::u16string* lines, std::size_t count,
               SaveEncoding encoding, Durability durability = Durability::Flushed,
               Fallback fallback = Fallback::None);

// One line of a LineSource: count ASCII bytes (every one below 0x80, written as they are in
// either encoding) at ascii, or else count UTF-16 code units at wide.
struct SourceLine {
  const char* ascii = nullptr;
  const char16_t* wide = nullptr;
  std::size_t count = 0;
};

// Lines to save held other than as strings. Line(i) for i below Count() stays valid while the
// save runs.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual std::size_t Count() const = 0;
  virtual SourceLine Line(std::size_t i) const = 0;
};

// As SaveLines above, for the lines of source in order.
bool SaveLines(const std::u16string& path, const LineSource& source, SaveEncoding encoding,
               Durability durability = Durability::Flushed, Fallback fallback = Fallback::None);

// As SaveLines, for a small file that is often written again unchanged (settings): when the file
// already holds exactly these bytes it is left as it is, unwritten, and true is returned.
bool SaveLinesIfChanged(const std::u16string& path, const std::u16string* lines, std::size_t count,
                        SaveEncoding encoding, Durability durability = Durability::Flushed);

// As SaveLinesIfChanged above, for a caller that knows what the file holds now without a look
// (it read the file, and no one can have written it since: it holds their lock): old, the file's
// bytes, or nullopt where there is no file to read.
bool SaveLinesIfChanged(const std::u16string& path, const std::u16string* lines, std::size_t count,
                        SaveEncoding encoding, const std::optional<std::string>& old,
                        Durability durability = Durability::Flushed);

}  // namespace platform

#endif  // PLATFORM_TEXTFILE_H
