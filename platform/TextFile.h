#ifndef PLATFORM_TEXTFILE_H
#define PLATFORM_TEXTFILE_H

// Text files as lists of lines. Loading decodes the whole file once, choosing the encoding by its
// byte-order mark (UTF-8, UTF-16 LE or BE; without a mark the legacy code page: the system's ANSI
// code page on Windows, code page 932 elsewhere). Undecodable bytes become U+FFFD; a NUL ends the
// text. Saving writes UTF-8 with its mark or the legacy code page ("?" for what it cannot hold),
// CR LF after every line, through a temporary file that replaces the target only when complete.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

enum class TextEncoding { Legacy, Utf8, Utf16LE, Utf16BE };

struct LoadedText {
  std::u16string text;  // the whole decoded text, without the mark, cut at the first NUL
  TextEncoding encoding = TextEncoding::Legacy;
};

// The decoded text of the file at path; nullopt when it cannot be opened or read.
std::optional<LoadedText> LoadText(const std::u16string& path);

// Decodes the bytes of a whole file as LoadText does.
LoadedText DecodeText(std::string_view bytes);

// Calls fn(std::u16string_view line) for every line of text: a line ends at CR, LF or CR LF; a
// last line without an end counts; an end at the very end of the text adds no empty line.
// The views point into text and are valid while text is unchanged.
template <class Fn>
void ForEachLine(std::u16string_view text, Fn&& fn) {
  std::size_t start = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      fn(text.substr(start, i - start));
      i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) fn(text.substr(start));
}

// The lines of a whole file's bytes, decoded as DecodeText decodes them and split as ForEachLine
// splits them, one block at a time: only the block being split is held decoded, so a large file
// costs little memory beyond its bytes. The bytes must outlive the reader. Should memory for a
// block run out, the lines end there.
class TextLineReader {
 public:
  explicit TextLineReader(std::string_view bytes);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // The encoding chosen by the byte-order mark, as DecodeText chooses it.
  TextEncoding encoding() const { return encoding_; }

  // The number of bytes not decoded yet: how far reading has come, to within a block.
  std::size_t BytesLeft() const { return rest_.size(); }

  // Sets line to the next line and returns true; false after the last one. The view points into
  // the reader's buffer and is valid until the next call.
  bool Next(std::u16string_view& line);

 private:
  // Decodes the next block of bytes behind the unfinished line; false when no bytes are left.
  bool Refill();

  TextEncoding encoding_ = TextEncoding::Legacy;
  std::string_view rest_;  // the bytes not decoded yet
  std::u16string buffer_;  // decoded text; the lines from pos_ on are not handed out yet
  std::size_t pos_ = 0;
  std::size_t scanned_ = 0;  // buffer_[pos_, scanned_) holds no line end
};

// The lines of the file at path (see ForEachLine); nullopt when it cannot be read.
std::optional<std::vector<std::u16string>> LoadLines(const std::u16string& path);

enum class SaveEncoding { Utf8WithMark, Legacy };

// Encodes lines[0..count) with CR LF after each one.
std::string EncodeLines(const std::u16string* lines, std::size_t count, SaveEncoding encoding);

// Writes lines[0..count) to path, replacing it only once the new contents are complete; true when
// the file was written in full. On failure the old file is untouched and no temporary is left.
// durability as for WriteFileAtomically.
bool SaveLines(const std::u16string& path, const std::u16string* lines, std::size_t count,
               SaveEncoding encoding, Durability durability = Durability::Flushed);

}  // namespace platform

#endif  // PLATFORM_TEXTFILE_H
