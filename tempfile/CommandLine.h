#ifndef TEMPFILE_COMMANDLINE_H
#define TEMPFILE_COMMANDLINE_H

// Building one output command line in a reusable scratch text, in the number forms the host
// reads back: decimal integers, upper-case hexadecimal (32-bit two's complement for negatives)
// and reals in the general form. Fields are separated by single blanks; the line has no leading
// or trailing blank of its own. Internal to the library.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"

namespace JwwGaibu::detail {

// Appends n in upper-case hexadecimal without leading zeros; a negative n as its 32-bit two's
// complement (-1 gives FFFFFFFF).
inline void AppendHexText(std::u16string& out, int n) {
  const std::uint32_t v = static_cast<std::uint32_t>(n);
  char16_t digits[8];
  int count = 0;
  std::uint32_t rest = v;
  do {
    const std::uint32_t d = rest & 0xFu;
    digits[count++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'A' + (d - 10));
    rest >>= 4;
  } while (rest != 0);
  while (count > 0) out.push_back(digits[--count]);
}

// True when RemoveBlanks leaves something of s. RemoveBlanks drops code units one by one, so a
// single kept unit decides; testing unit by unit keeps every intermediate text short.
inline bool HasVisibleText(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!MyFunc::RemoveBlanks(s.substr(i, 1)).empty()) return true;
  }
  return false;
}

// One command line under construction. The scratch text keeps its capacity from line to line,
// so building a line allocates nothing once the scratch has grown to the longest line.
class CommandLine {
 public:
  // Starts the line with head ("" for a line of numbers only); the scratch's old text is dropped.
  CommandLine(std::u16string& scratch, std::u16string_view head) : out_(scratch) {
    out_.assign(head);
  }

  // A real field, preceded by one blank unless it is the first thing on the line. An infinity or
  // a NaN makes the line no command the host can carry out (see Finite).
  CommandLine& Real(double x) {
    Separate();
    MyFunc::AppendFloatText(out_, x);
    finite_ = finite_ && std::isfinite(x);
    return *this;
  }
  // A decimal integer field, preceded by one blank unless it is the first thing on the line.
  CommandLine& Int(int n) {
    Separate();
    MyFunc::AppendIntText(out_, n);
    return *this;
  }
  // A decimal integer directly after what is there ("lc" 5 gives "lc5").
  CommandLine& Dec(int n) {
    MyFunc::AppendIntText(out_, n);
    return *this;
  }
  // A hexadecimal integer directly after what is there ("lg" 10 gives "lgA").
  CommandLine& Hex(int n) {
    AppendHexText(out_, n);
    return *this;
  }
  // Text directly after what is there, unaltered.
  CommandLine& Text(std::u16string_view s) {
    out_.append(s);
    return *this;
  }

  // The line built so far; points into the scratch text and is valid until it is next changed.
  std::u16string_view View() const { return out_; }

  // Whether every real field is a finite number. The host reads an infinity or a NaN as 0, so a
  // line holding one would be drawn elsewhere than asked.
  bool Finite() const { return finite_; }

 private:
  void Separate() {
    if (!out_.empty()) out_.push_back(u' ');
  }

  std::u16string& out_;
  bool finite_ = true;
};

// Appends line to g's output buffer unless a real field of it is not finite; whether it was
// appended. Every command that sends coordinates or sizes goes through here: a coordinate that
// overflowed or came out of a NaN sends nothing, as degenerate geometry does.
inline bool SendFinite(TJGdata& g, const CommandLine& line) {
  if (!line.Finite()) return false;
  g.SendMem(line.View());
  return true;
}

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_COMMANDLINE_H
