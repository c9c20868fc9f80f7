// Reading the host's exchange file into the model: OpenTempFile and ParseLine.
//
// The exchange file, as the host writes it:
//
//   file    := line*                 lines end at CR, LF or CR LF; a NUL ends the file
//   line    := blank* token (sep token)* blank*
//   sep     := (blank | TAB)+        only while splitting is on
//   token   := any characters but the separators; half-width katakana (U+FF61..U+FF9F) are
//              dropped from every token
//   keyword := the first token t0, a short ASCII word ("hk", "lc5", "hp3-", "ci", "sl"), possibly
//              carrying its value in its tail ("lc5": colour 5, "lg3": group 3, "hp3": point 3)
//   fields  := the tokens after t0: numbers or names
//   number  := blanks, optional sign, digits with "." and an exponent (Double fields), or a
//              decimal or hexadecimal whole number (Integer fields); anything else reads as 0
//   quoted  := a double quote turns splitting off and is dropped; an "=" turns it off and is kept.
//              The rest of the line, blanks and quotes included, then joins the current token:
//              this is how blanks get into a text, a font name and a drawing file:
//                ch 0 0 10 0 "two words      cn"$font name      file=C:\a b.jww
//
// Each line is matched against the table of line forms (LineForms.h) in its order; the first form
// whose key and token count fit decides the line, and a line that fits none is ignored. The row
// of the form names its handler (LineReader.h), which does what the line means. A line of four
// tokens that no keyed form takes is a line entity. Lines reach the handlers by three routes, which
// meet in ReadLine: the short way of a plain four-number line, the tokenizer, and the pieces that
// worker threads prepared, whose runs of plain lines go to the line handler's bulk form.

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TJGdata/EntityKinds.h"
#include "TJGdata/JwwGaibu.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"
#include "platform/TextFile.h"
#include "tempfile/JwwInternals.h"
#include "tempfile/LineForms.h"
#include "tempfile/LineReader.h"
#include "tempfile/LineTokenizer.h"
#include "tempfile/LoadPipeline.h"
#include "tempfile/PageWarmer.h"
#include "tempfile/PlainNumbers.h"

namespace JwwGaibu {

namespace {

// The tokens of a plain line of four numbers: its numbers read, no token text.
detail::LineTokens FourNumbers(const double* v) {
  static constexpr std::u16string_view kNoText[4] = {};
  return detail::LineTokens{kNoText, 4, v};
}

// When ReserveAhead gives an array room: when it has less than a block of 1000 left (NearFull),
// or whenever its room falls short of what the part read tells the whole file will add (Short).
enum class RoomWhen { NearFull, Short };

// Gives the entity index and the record arrays of d room for what the rest of a file of total
// bytes, of which left are still unread, will likely add.
void ReserveAhead(TJGdata& d, std::size_t total, std::size_t left,
                  RoomWhen when = RoomWhen::NearFull) {
  // The part of the file read so far tells how many index entries and records the whole will add;
  // room for those (and half as many again) spares the arrays their repeated doubling on a large
  // file, while a file whose lines hold no entities takes no room for them. At least half as much
  // again as before, so that the arrays still grow geometrically. Only capacity changes: the
  // lengths keep the rule of 1000. Without the room, reading goes on all the same.
  const std::size_t done = total - left;
  const auto ahead = [&](auto& arr, int count) {
    const double likely = done == 0 ? 0.0
                                    : static_cast<double>(count) * static_cast<double>(total) /
                                          static_cast<double>(done);
    if (when == RoomWhen::Short ? static_cast<double>(arr.capacity()) >= likely
                                : arr.capacity() >= arr.size() + 1000) {
      return;
    }
    const double expected = likely * 1.5;
    std::size_t room = arr.capacity() + arr.capacity() / 2;
    room = std::max(room, arr.size() + 2000);
    if (expected > static_cast<double>(room)) room = static_cast<std::size_t>(expected);
    arr.reserve(room);
    // The room is fresh and filled in order: large pages spare most of its page faults.
    platform::AdviseLargeBuffer(arr.data(), arr.capacity() * sizeof(arr[0]));
  };
  try {
    ahead(d.EntNo, d.EntN);
    // Every kind's array by its own count so far; a kind not met yet takes no room.
    ForEachKind([&](auto kind) {
      const int count = d.*kind.kCount;
      if (kind.kNumber == kEntLine || count > 0) ahead(d.*kind.kArray, count);
    });
  } catch (const std::exception&) {
  }
}

// How far the room of one array (the index or a kind's records) has been queued to be faulted in:
// the bytes from the start of its buffer.
struct WarmMark {
  const void* buffer = nullptr;
  std::size_t upto = 0;
};
using WarmMarks = std::array<WarmMark, kEntityKinds + 1>;  // the index, then kinds 1 to 15

// The part of the file ahead of the reading whose records are faulted in beforehand.
constexpr std::size_t kWarmAheadBytes = std::size_t{4} << 20;
// Less than this is left for a later piece: each range queued wakes the warmer's thread.
constexpr std::size_t kLeastWarm = std::size_t{2} << 20;

// Queues the room of the entity index and of the record arrays that the next kWarmAheadBytes of
// a file of total bytes, done of them read, will likely fill, judged by the part read: the
// warmer's thread faults it in while this thread reads on. Only room already reserved is given,
// never beyond an array's capacity, so nothing that the arrays would not have touched anyway.
void WarmAhead(TJGdata& d, detail::PageWarmer& warmer, WarmMarks& marks, std::size_t done,
               std::size_t total) {
  if (!warmer.active() || done == 0 || done >= total) return;
  const double ahead =
      static_cast<double>(std::min(total - done, kWarmAheadBytes)) / static_cast<double>(done);
  const auto warm = [&](auto& arr, int count, WarmMark& mark) {
    if (count <= 0 || arr.capacity() == 0) return;
    const std::size_t record = sizeof(arr[0]);
    const std::size_t target = std::min(
        arr.capacity(), static_cast<std::size_t>(static_cast<double>(count) * (1.0 + ahead)) + 1);
    if (mark.buffer != arr.data()) mark = WarmMark{arr.data(), 0};  // a new buffer
    const std::size_t from = std::max(mark.upto, arr.size() * record);
    const std::size_t to = target * record;
    if (to <= from || to - from < kLeastWarm) return;
    warmer.Warm(reinterpret_cast<char*>(arr.data()) + from, to - from);
    mark.upto = to;
  };
  warm(d.EntNo, d.EntN, marks[0]);
  ForEachKind([&](auto kind) {
    warm(d.*kind.kArray, d.*kind.kCount, marks[static_cast<std::size_t>(kind.kNumber)]);
  });
}

// Fetches the text of a prepared piece into the cache a little ahead of the line being read. The
// piece was prepared on another processor, and its lines' texts are looked at here only here and
// there (a keyword's value, a name): each such look would otherwise wait for the memory.
class TextAhead {
 public:
  explicit TextAhead(std::u16string_view text) : text_(text) {}
  // The line being read begins at code unit at.
  void Reading(std::size_t at) {
    const std::size_t upto = std::min(text_.size(), at + kAhead);
    for (; fetched_ < upto; fetched_ += kUnitsInLine) {
#if defined(__GNUC__)
      __builtin_prefetch(text_.data() + fetched_);
#endif
    }
  }

 private:
  static constexpr std::size_t kUnitsInLine = 64 / sizeof(char16_t);  // a cache line
  static constexpr std::size_t kAhead = 512;                          // code units
  std::u16string_view text_;
  std::size_t fetched_ = 0;
};

// Where every line meets its form: the form's handler takes the line's tokens.
void ReadLine(TJGdata& d, const detail::LineTokens& tokens, const detail::LineForm& form) {
  form.read(d, tokens, form.code);
}

// A line that is not four plain numbers: through the tokenizer and the table of forms.
void ReadTokenizedLine(TJGdata& d, std::u16string_view line) {
  // A tokenizer of the line's own (this path takes only the lines of a piece too long to be
  // split, and the single lines of the tests): one kept by the thread would register its
  // destructor at the first use, which needs memory and ends the process when there is none.
  detail::LineTokenizer tokenizer;
  const int n = tokenizer.Tokenize(line);
  if (n == 0) return;
  const detail::LineForm* form = detail::FindLineForm(tokenizer.Token(0), n);
  if (form == nullptr) return;
  ReadLine(d, detail::LineTokens{tokenizer.Tokens(), n, nullptr}, *form);
}

}  // namespace

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  bool readFailed = false;
  try {
    // The text ends at its first NUL, so a sparse file is read only up to its first hole.
    // A file that is missing, or no file to read (a folder), is not opened: the opening is the
    // look for it.
    const std::unique_ptr<platform::FileReader> file =
        platform::OpenFileReader(fn, platform::Reach::UpToHole);
    if (!file) return false;
    // The file is read a piece at a time, never held whole; a large file's pieces are decoded,
    // split and their lines prepared on worker threads while this thread builds the model from
    // them in their order.
    detail::FileTextPieces pieces(*file);
    MojiCode = pieces.encoding() == platform::TextEncoding::Utf8;
    const std::size_t count = pieces.bytes() / detail::kPieceBytes + 1;
    if (detail::Internals::LoadPieces(*this, pieces, detail::LoadWorkers(count))) return true;
    // A read that failed part of the way: as a file that cannot be read, nothing of it is kept.
    readFailed = true;
  } catch (const std::exception&) {
    // Memory ran out while the model was built: a file that cannot be read, whose model is the
    // one DataInit gives. The partial model is released first, so that its memory serves the
    // empty one and the answer written after.
  }
  // The answer still goes back in the host's encoding when memory ran out; a file that could not
  // be read leaves MojiCode false, as before reading.
  const bool utf8 = MojiCode && !readFailed;
  DataFree();
  DataInit();
  MojiCode = utf8;
  return false;
}

void detail::Internals::LoadPieces(TJGdata& d, const platform::TextPieces& pieces,
                                   unsigned workers) {
  detail::BytePieces source(pieces);
  LoadPieces(d, source, workers);
}

bool detail::Internals::LoadPieces(TJGdata& d, detail::PieceSource& source, unsigned workers) {
  const std::size_t total = source.bytes();
  // With processors to spare beyond the workers, the room of the records is faulted in ahead.
  detail::PageWarmer warmer(workers >= detail::kWarmingWorkers);
  WarmMarks marks{};
  const auto take = [&](detail::PreparedPiece& piece, std::size_t before, std::size_t bytes) {
    // Whether the index and the line array have room for a block of 1000 more.
    const auto roomy = [&] {
      return d.EntNo.capacity() >= d.EntNo.size() + 1000 &&
             d.EntLine.capacity() >= d.EntLine.size() + 1000;
    };
    // Room ahead when the index or the line array lacks it, reading having come done bytes far.
    const auto reserveAt = [&](std::size_t done) {
      if (!roomy()) ReserveAhead(d, total, total - done);
    };
    // After the piece: room for every kind that the part read tells will need it, taken while
    // its records are still few to move (a kind's first room comes from the first few thousand
    // entities, where a kind's share is a poor guess; without this, a kind that outgrows it moves
    // all its records to four times the room, touching their fresh memory once more), and the
    // room ahead faulted in.
    const auto finish = [&] {
      ReserveAhead(d, total, total - (before + bytes), RoomWhen::Short);
      WarmAhead(d, warmer, marks, before + bytes, total);
    };
    if (!piece.split) {
      platform::ForEachLine(piece.text, [&](std::u16string_view line) {
        d.ParseLine(line);
        reserveAt(before);
      });
      finish();
      return;
    }
    // The piece's lines, each of a run of plain lines counting: counted when first asked for.
    std::size_t lines = 0;
    const auto count = [&] {
      if (lines == 0) {
        for (const detail::PreparedPiece::Line& line : piece.lines) {
          lines += line.kind == detail::PreparedPiece::Kind::Four ? line.count : 1;
        }
      }
      return lines;
    };
    // The same after the k-th of the piece's lines, how far reading has come judged by their count.
    const auto reserve = [&](std::size_t k) {
      if (!roomy()) {
        const std::size_t done =
            before + static_cast<std::size_t>(static_cast<double>(bytes) * static_cast<double>(k) /
                                              static_cast<double>(count()));
        ReserveAhead(d, total, total - done);
      }
    };
    const double* v = piece.numbers.data();
    const detail::PreparedPiece::Token* t = piece.tokens.data();
    // The strings built ahead, each taken by the line whose form keeps it, in order.
    std::u16string* kept = piece.strings.data();
    std::u16string* const keptEnd = kept + piece.strings.size();
    TextAhead ahead(piece.text);
    std::size_t k = 0;  // the lines read
    for (const detail::PreparedPiece::Line& line : piece.lines) {
      if (line.kind == detail::PreparedPiece::Kind::Four) {
        // A run of plain lines, taken as far at a time as no block of the index or the line array
        // begins: room is looked for after the line where a block begins, as line by line, and
        // after each line while the room could not be had.
        for (std::size_t left = line.count; left > 0;) {
          const std::size_t m =
              roomy() ? std::min(left, RoomInBlocks(d, d.EntLine, d.EntLineN) + 1) : 1;
          LineReader::Lines(d, v, m);
          v += 4 * m;
          left -= m;
          k += m;
          reserve(k);
        }
        continue;
      }
      const int n = line.count;
      if (piece.byWorker && !t->InScratch()) ahead.Reading(t->start);
      const detail::LineForm& form = detail::kLineForms[line.form];
      // The line's tokens stay places in the piece: a form resolves those it looks at, and takes
      // the string built for the token it keeps.
      const int keptToken = detail::KeptToken(form);
      std::u16string* const string = keptToken >= 0 && kept != keptEnd ? kept++ : nullptr;
      const detail::TokenRange numbers = form.Ahead(n);
      ReadLine(d,
               detail::LineTokens{nullptr, n, v, t, piece.text.data(), piece.scratch.data(), string,
                                  keptToken, numbers.first, numbers.end},
               form);
      t += n;
      v += numbers.end - numbers.first;
      reserve(++k);
    }
    finish();
  };
  return detail::LoadPieces(source, workers, take);
}

void TJGdata::ParseLine(std::u16string_view line) {
  // Most lines of a large selection are plain lines of four numbers: they take a short way.
  double v[4];
  if (detail::ReadPlainFourNumbers(line, v)) {
    ReadLine(*this, FourNumbers(v), detail::kFourNumbersForm);
    return;
  }
  ReadTokenizedLine(*this, line);
}

}  // namespace JwwGaibu
