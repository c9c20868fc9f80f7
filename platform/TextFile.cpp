#include "platform/TextFile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/LegacyCodePage.h"
#include "platform/Utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Decoding makes one pass over the bytes into an output sized once. Files of the host are mostly
// ASCII numbers, so ASCII runs are widened here directly and only the other runs go to the legacy
// code page's converter.

namespace platform {
namespace {

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.size() >= mark.size() && bytes.compare(0, mark.size(), mark) == 0;
}

// The bytes before the first NUL: a NUL ends the text. In UTF-8 and in the legacy code pages
// (whose trail bytes are never 0) a zero byte is always the character NUL.
std::string_view BeforeNul(std::string_view bytes) {
  if (bytes.empty()) return bytes;  // its data may be null, which memchr must not be given
  const void* nul = std::memchr(bytes.data(), 0, bytes.size());
  if (nul == nullptr) return bytes;
  return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
}

// Appends the decoding of bytes to out; false when a NUL ended the text there (only when
// nulEnds; otherwise a NUL is a character like any other).
bool DecodeUtf16(std::u16string& out, std::string_view bytes, bool bigEndian, bool nulEnds = true) {
  const std::size_t units = bytes.size() / 2;
  const std::size_t start = out.size();
  out.resize(start + units + (bytes.size() % 2));
  char16_t* const o = out.data() + start;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const int high = bigEndian ? 0 : 1;
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(p[2 * i + high] << 8 | p[2 * i + 1 - high]);
    if (c == 0 && nulEnds) {
      out.resize(start + i);
      return false;
    }
    o[i] = c;  // lone surrogates are kept as they stand
  }
  if (bytes.size() % 2 != 0) o[units] = 0xFFFD;  // an odd byte at the end
  return true;
}

// Decodes bytes of the legacy code page to the end of out, converters being the ones kept for the
// text's runs of other than ASCII bytes.
void DecodeLegacy(detail::LegacyConverters& converters, std::u16string& out,
                  std::string_view bytes) {
  // ASCII is widened through a small buffer appended in pieces, so that the output is written
  // once (no zero-filling of a sized string first); the converter's runs are appended to out
  // straight, within the room reserved here. No legacy code page gives more than one code unit
  // per byte.
  constexpr std::size_t kChunk = 4096;
  char16_t chunk[kChunk];
  std::size_t used = 0;
  const char* const data = bytes.data();
  const std::size_t n = bytes.size();
  out.reserve(out.size() + n);
  std::size_t i = 0;
  while (i < n) {
    for (;;) {
      const std::size_t room = std::min(kChunk - used, n - i);
      const std::size_t ascii = detail::WidenAsciiPrefix(data + i, room, chunk + used);
      used += ascii;
      i += ascii;
      if (used == kChunk) {
        out.append(chunk, used);
        used = 0;
      }
      if (ascii < room || i == n) break;
    }
    if (i == n) break;
    // A non-ASCII run reaches up to the first ASCII byte that follows another ASCII byte. A trail
    // byte of a double-byte character may lie in the ASCII range (0x40 to 0x7E), but a byte below
    // 0x80 always ends a character, so the place after it is a character boundary.
    std::size_t end = i + 1;
    while (end < n && !(static_cast<unsigned char>(data[end]) < 0x80 &&
                        static_cast<unsigned char>(data[end - 1]) < 0x80)) {
      ++end;
    }
    out.append(chunk, used);
    used = 0;
    detail::AppendDecodedLegacy(converters, out, bytes.substr(i, end - i));
    i = end;
  }
  out.append(chunk, used);
}

void DecodeLegacy(std::u16string& out, std::string_view bytes) {
  detail::LegacyConverters converters;
  DecodeLegacy(converters, out, bytes);
}

void EncodeLegacy(std::string& out, std::u16string_view text) {
  detail::LegacyConverters converters;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t ascii = detail::AsciiPrefixLength(text.data() + i, n - i);
    const std::size_t w = out.size();
    out.resize(w + ascii);
    detail::NarrowAscii(text.data() + i, ascii, out.data() + w);
    i += ascii;
    if (i == n) break;
    // Every boundary between ASCII and other code units is a character boundary.
    std::size_t end = i + 1;
    while (end < n && text[end] >= 0x80) ++end;
    detail::AppendEncodedLegacy(converters, out, text.substr(i, end - i));
    i = end;
  }
}

// The first place after bytes[from - 1] where a piece may end: just after a line end at which
// every decoder starts afresh; bytes.size() when there is none. A piece always starts at such a
// place (or at the start of the text), so the search never looks before it.
std::size_t PieceEnd(std::string_view bytes, std::size_t from, TextEncoding encoding) {
  const std::size_t n = bytes.size();
  const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
  if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
    // After the unit LF: a whole unit, and no surrogate pair spans it.
    const unsigned low = encoding == TextEncoding::Utf16LE ? 0 : 1;
    for (std::size_t end = from + (from % 2) + 2; end <= n; end += 2) {
      if (d[end - 2 + low] == 0x0A && d[end - 1 - low] == 0x00) return end;
    }
    return n;
  }
  std::size_t i = from;
  while (i < n) {
    const void* lf = std::memchr(d + i, '\n', n - i);
    if (lf == nullptr) return n;
    const std::size_t end = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - d) + 1;
    if (encoding == TextEncoding::Utf8) {
      // Before a byte that is no continuation byte: no sequence, well-formed or not, spans it.
      if (end == n || (d[end] & 0xC0) != 0x80) return end;
    } else {
      // After two ASCII bytes: the second ends a character, and DecodeLegacy runs no converter
      // call across it.
      if (end >= 2 && d[end - 2] < 0x80) return end;
    }
    i = end;
  }
  return n;
}

}  // namespace

std::size_t detail::FindLineEnd(std::u16string_view text, std::size_t i) {
  const char16_t* const p = text.data();
  const std::size_t n = text.size();
#if defined(__SSE2__)
  // Eight code units at a time, compared with CR and LF: each unit gives two bits of the mask.
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  for (; n - i >= 8; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const int ends =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(c, cr), _mm_cmpeq_epi16(c, lf)));
    if (ends != 0)
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(ends))) / 2;
  }
#else
  // Eight code units at a time are passed over while none of them is below 14 (CR and LF are); a
  // tab or another control code only sends the search to the exact test unit by unit, which finds
  // the same place.
  constexpr std::uint64_t kOnes = 0x0001000100010001u;
  constexpr std::uint64_t kHigh = 0x8000800080008000u;
  constexpr std::uint64_t kBelow = kOnes * 14;
  for (; n - i >= 8; i += 8) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, p + i, 8);
    std::memcpy(&b, p + i + 4, 8);
    if ((((a - kBelow) & ~a) | ((b - kBelow) & ~b)) & kHigh) break;  // a unit may be below 14
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == u'\r' || p[i] == u'\n') return i;
  }
  return n;
}

detail::LineEnd detail::FindAsciiLineEnd(std::string_view bytes, std::size_t i) {
  const auto* const d = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time: the line ends, and the bytes from 0x80 on (their high bit) or NUL.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  bool ascii = true;
  for (; n - i >= 16; i += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const auto ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(c, lf))));
    const auto other =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(c, _mm_cmpeq_epi8(c, nul))));
    if (ends != 0) {
      const auto at = static_cast<unsigned>(std::countr_zero(ends));
      const unsigned before = (1u << at) - 1;
      return {i + at, ascii && (other & before) == 0};
    }
    ascii = ascii && other == 0;
  }
#else
  bool ascii = true;
#endif
  for (; i < n; ++i) {
    if (d[i] == '\n' || d[i] == '\r') return {i, ascii};
    ascii = ascii && d[i] != 0 && d[i] < 0x80;
  }
  return {n, ascii};
}

namespace {

// The encoding that the byte-order mark at the start of bytes gives, and the length of the mark.
std::pair<TextEncoding, std::size_t> MarkOf(std::string_view bytes) {
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return {TextEncoding::Utf8, 3};
  if (StartsWith(bytes, "\xFF\xFE")) return {TextEncoding::Utf16LE, 2};
  if (StartsWith(bytes, "\xFE\xFF")) return {TextEncoding::Utf16BE, 2};
  return {TextEncoding::Legacy, 0};
}

}  // namespace

TextPieces::TextPieces(std::string_view bytes, std::size_t pieceBytes) {
  const auto [encoding, mark] = MarkOf(bytes);
  encoding_ = encoding;
  const std::string_view body = bytes.substr(mark);
  // A NUL, which ends the text, is looked for piece by piece as each is decoded: the pieces
  // after it are cut all the same, and go unread.
  const std::size_t least = std::max<std::size_t>(pieceBytes, 1);
  pieces_.reserve(body.size() / least + 1);
  std::size_t start = 0;
  while (start < body.size()) {
    const std::size_t from = least < body.size() - start ? start + least : body.size();
    const std::size_t end = from == body.size() ? from : PieceEnd(body, from, encoding_);
    pieces_.push_back(body.substr(start, end - start));
    start = end;
  }
}

bool TextPieces::Decode(std::u16string& out, std::string_view piece) const {
  return DecodePiece(encoding_, out, piece);
}

bool TextPieces::CutsAfresh(std::string_view piece, std::size_t at) const {
  return PieceCutsAfresh(encoding_, piece, at);
}

bool DecodePiece(TextEncoding encoding, std::u16string& out, std::string_view piece) {
  return PieceDecoder(encoding).Decode(out, piece);
}

PieceDecoder::PieceDecoder(TextEncoding encoding) : encoding_(encoding) {}

PieceDecoder::~PieceDecoder() = default;

bool PieceDecoder::Decode(std::u16string& out, std::string_view piece) {
  if (encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf16BE) {
    return DecodeUtf16(out, piece, encoding_ == TextEncoding::Utf16BE);
  }
  // A piece starts where decoding starts afresh, so its bytes up to a NUL decode as they do in
  // the whole text.
  const std::string_view text = BeforeNul(piece);
  if (encoding_ == TextEncoding::Utf8) {
    detail::AppendUtf8Decoded(out, text);
  } else {
    if (!converters_) converters_ = std::make_unique<detail::LegacyConverters>();
    DecodeLegacy(*converters_, out, text);
  }
  return text.size() == piece.size();
}

namespace {

// What a piece's read asks for beyond its least: a few lines more, in which its end is most often
// found.
constexpr std::size_t kPieceAhead = 4096;

}  // namespace

FilePieces::FilePieces(const FileReader& file, std::size_t pieceBytes)
    : file_(file), least_(std::max<std::size_t>(pieceBytes, 1)) {
  // The mark is the file's first bytes: read in one with the first piece's (a small file's whole
  // text), and left out of it. It stands once its bytes are read, whatever a later read gives.
  std::size_t used = 0;
  const bool read = Fill(carry_, used, least_ + kPieceAhead);
  carry_.resize(used);
  if (!read && used < 3) return;
  const auto [encoding, mark] = MarkOf(carry_);
  encoding_ = encoding;
  carry_.erase(0, mark);
}

bool FilePieces::Fill(std::string& room, std::size_t& used, std::size_t want) {
  // Room is asked for no further than the file's size and a little more (to see its end, or what
  // it grew by): room that the buffer lacks is zero-filled before the read, and a small file would
  // otherwise pay for a whole piece of fresh pages. Room the buffer has is read into as it is.
  constexpr std::size_t kBeyondSize = 4096;
  while (!ended_ && used < want) {
    const std::size_t left = offset_ < file_.size() ? file_.size() - offset_ : 0;
    const std::size_t ask = std::min(want - used, left + kBeyondSize);
    if (room.size() < used + ask) room.resize(used + ask);
    const long long got = file_.ReadAt(offset_, room.data() + used, ask);
    if (got < 0) {
      failed_ = true;
      return false;
    }
    if (got == 0) ended_ = true;
    used += static_cast<std::size_t>(got);
    offset_ += static_cast<std::size_t>(got);
  }
  return true;
}

FilePieces::Got FilePieces::Next(std::string& buffer, std::string_view& piece) {
  if (failed_) return Got::Failed;
  // A piece's least and a few lines more, after the bytes read beyond the piece before.
  std::size_t used = carry_.size();
  if (buffer.size() < used) buffer.resize(used);
  if (used != 0) std::memcpy(buffer.data(), carry_.data(), used);
  carry_.clear();
  if (!Fill(buffer, used, least_ + kPieceAhead)) return Got::Failed;
  if (used == 0) return Got::End;
  std::string_view bytes(buffer.data(), used);
  if (used <= least_) {  // the rest of the text, read to its end
    piece = bytes;
    return Got::Piece;
  }
  // The first place where a piece may end after its least, as TextPieces finds it in the whole
  // text: a place found before the end of what has been read stands whatever follows, and at that
  // end the search goes on once more has been read (twice as much, so that a text without such
  // places is searched in a time of the order of its length).
  for (;;) {
    const std::size_t end = PieceEnd(bytes, least_, encoding_);
    if (end < used || ended_) {
      carry_.assign(bytes.substr(end));
      piece = bytes.substr(0, end);
      return Got::Piece;
    }
    if (!Fill(buffer, used, 2 * used)) return Got::Failed;
    bytes = std::string_view(buffer.data(), used);
  }
}

LoadedText DecodeText(std::string_view bytes, Nul nul) {
  LoadedText result;
  const bool ends = nul == Nul::EndsText;
  if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    result.encoding = TextEncoding::Utf8;
    detail::AppendUtf8Decoded(result.text, ends ? BeforeNul(bytes.substr(3)) : bytes.substr(3));
  } else if (StartsWith(bytes, "\xFF\xFE")) {
    result.encoding = TextEncoding::Utf16LE;
    DecodeUtf16(result.text, bytes.substr(2), false, ends);
  } else if (StartsWith(bytes, "\xFE\xFF")) {
    result.encoding = TextEncoding::Utf16BE;
    DecodeUtf16(result.text, bytes.substr(2), true, ends);
  } else {
    DecodeLegacy(result.text, ends ? BeforeNul(bytes) : bytes);
  }
  return result;
}

std::optional<LoadedText> LoadText(const std::u16string& path, Nul nul) {
  try {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return DecodeText(*bytes, nul);
  } catch (const std::exception&) {
    return std::nullopt;  // out of memory: the file could not be read whole
  }
}

std::optional<std::vector<std::u16string>> LoadLines(const std::u16string& path, Nul nul,
                                                     std::string* bytes) {
  try {
    std::optional<std::string> read = ReadWholeFile(path);
    if (!read) return std::nullopt;
    const LoadedText loaded = DecodeText(*read, nul);
    std::vector<std::u16string> lines;
    ForEachLine(loaded.text, [&](std::u16string_view line) { lines.emplace_back(line); });
    if (bytes != nullptr) *bytes = std::move(*read);
    return lines;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

namespace {

// Appends the encoding of one line and its CR LF to out.
void AppendEncodedLine(std::string& out, std::u16string_view line, SaveEncoding encoding) {
  if (encoding == SaveEncoding::Utf8WithMark) {
    detail::AppendUtf8Encoded(out, line);
  } else {
    EncodeLegacy(out, line);
  }
  out += "\r\n";
}

// Strings as a LineSource.
class StringLines final : public LineSource {
 public:
  StringLines(const std::u16string* lines, std::size_t count) : lines_(lines), count_(count) {}
  std::size_t Count() const override { return count_; }
  SourceLine Line(std::size_t i) const override {
    SourceLine line;
    line.wide = lines_[i].data();
    line.count = lines_[i].size();
    return line;
  }

 private:
  const std::u16string* lines_;
  std::size_t count_;
};

// The encoded file a piece of about kPieceBytes at a time, through one reused buffer: saving a
// large file touches no more fresh memory than that, and the pieces stay in the cache on their
// way to the system. ASCII lines are copied as they stand, for both encodings agree with ASCII.
class EncodedLines final : public ByteSource {
 public:
  EncodedLines(const LineSource& lines, SaveEncoding encoding)
      : lines_(lines), count_(lines.Count()), encoding_(encoding) {}

  bool Next(std::string_view& piece) override {
    buffer_.clear();
    if (!started_) {
      started_ = true;
      buffer_.reserve(FirstPieceRoom());
      if (encoding_ == SaveEncoding::Utf8WithMark) buffer_ += "\xEF\xBB\xBF";
    }
    while (next_ < count_ && buffer_.size() < kPieceBytes) {
      const SourceLine line = lines_.Line(next_++);
      if (line.wide != nullptr) {
        AppendEncodedLine(buffer_, std::u16string_view(line.wide, line.count), encoding_);
      } else {
        if (line.count != 0) buffer_.append(line.ascii, line.count);
        buffer_ += "\r\n";
      }
    }
    piece = buffer_;
    return !buffer_.empty();
  }

 private:
  static constexpr std::size_t kPieceBytes = 256 * 1024;
  static constexpr std::size_t kPieceRoom = kPieceBytes + 4096;

  // Room for the first piece: a whole piece's for a large file, about the file's own size for a
  // small one (the answer of a mode run is a few kilobytes), which then takes no fresh pages of
  // its own. A wide line may encode longer than its count; the buffer grows then as any string.
  std::size_t FirstPieceRoom() const {
    std::size_t room = 3;  // the byte-order mark
    for (std::size_t i = 0; i < count_ && room < kPieceRoom; ++i) room += lines_.Line(i).count + 2;
    return std::min(room, kPieceRoom);
  }

  const LineSource& lines_;
  std::size_t count_;
  SaveEncoding encoding_;
  std::size_t next_ = 0;
  bool started_ = false;
  std::string buffer_;
};

}  // namespace

std::string EncodeLines(const std::u16string* lines, std::size_t count, SaveEncoding encoding) {
  std::string out;
  std::size_t estimate = 3;
  for (std::size_t i = 0; i < count; ++i) estimate += lines[i].size() + 2;
  out.reserve(estimate);
  if (encoding == SaveEncoding::Utf8WithMark) out += "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < count; ++i) AppendEncodedLine(out, lines[i], encoding);
  return out;
}

bool SaveLines(const std::u16string& path, const std::u16string* lines, std::size_t count,
               SaveEncoding encoding, Durability durability, Fallback fallback) {
  return SaveLines(path, StringLines(lines, count), encoding, durability, fallback);
}

bool SaveLines(const std::u16string& path, const LineSource& lines, SaveEncoding encoding,
               Durability durability, Fallback fallback) {
  try {
    EncodedLines source(lines, encoding);
    return WriteFileAtomically(path, source, durability, fallback);
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveLinesIfChanged(const std::u16string& path, const std::u16string* lines, std::size_t count,
                        SaveEncoding encoding, Durability durability) {
  try {
    return SaveLinesIfChanged(path, lines, count, encoding, ReadWholeFile(path), durability);
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveLinesIfChanged(const std::u16string& path, const std::u16string* lines, std::size_t count,
                        SaveEncoding encoding, const std::optional<std::string>& old,
                        Durability durability) {
  try {
    const std::string bytes = EncodeLines(lines, count, encoding);
    if (old && *old == bytes) return true;
    return WriteFileAtomically(path, bytes, durability);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace platform
