#include "tempfile/LoadPipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/MyFunc.h"
#include "platform/Cores.h"
#include "platform/Utf.h"
#include "tempfile/Handoff.h"
#include "tempfile/LineForms.h"
#include "tempfile/LineTokenizer.h"
#include "tempfile/PlainNumbers.h"

namespace JwwGaibu::detail {

namespace {

static_assert(kLineForms.size() <= 256 && kMaxTokens <= 65535,
              "a prepared line's fields hold these");

// The bytes of the pieces held at once, being prepared, ready or being taken: a few for each
// worker.
constexpr std::size_t kHeldBytes = 2 * (kMaxLoadWorkers + 2) * kPieceBytes;

// Counts lines more plain four-number lines in out's lines: more lines of the run of plain lines
// that they end with, and new runs after it as needed.
void CountPlainLinesInRuns(PreparedPiece& out, std::size_t lines) {
  while (lines > 0) {
    if (out.lines.empty() || out.lines.back().kind != PreparedPiece::Kind::Four ||
        out.lines.back().count == PreparedPiece::kMaxRun) {
      out.lines.push_back({PreparedPiece::Kind::Four, 0, 0});
    }
    PreparedPiece::Line& run = out.lines.back();
    const auto added = static_cast<std::uint16_t>(
        std::min<std::size_t>(lines, PreparedPiece::kMaxRun - run.count));
    run.count = static_cast<std::uint16_t>(run.count + added);
    lines -= added;
  }
}

// The same, the common case first: most runs follow a line of another kind, and all but very few
// are shorter than the longest, so they make one new run. No lines make none.
inline void CountPlainLines(PreparedPiece& out, std::size_t lines) {
  if ((out.lines.empty() || out.lines.back().kind != PreparedPiece::Kind::Four) && lines > 0 &&
      lines <= PreparedPiece::kMaxRun) {
    out.lines.push_back({PreparedPiece::Kind::Four, 0, static_cast<std::uint16_t>(lines)});
    return;
  }
  CountPlainLinesInRuns(out, lines);
}

// The place after the end of line at end in bytes (a CR, an LF, a CR LF, or the end of bytes).
std::size_t AfterLineEnd(std::string_view bytes, std::size_t end) {
  return end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
}

// Appends a plain four-number line to out, its numbers v.
void AppendPlainLine(PreparedPiece& out, const double (&v)[4]) {
  std::copy_n(v, 4, out.numbers.Room());
  out.numbers.Take(4);
  CountPlainLines(out, 1);
}

// Appends to out the line (a view into out.text) prepared as a line that is not a plain
// four-number line: tokenized, matched with its line form, its tokens recorded and the numbers
// that its form reads ahead read, and on a worker its kept token built as a string of its own;
// nothing when it fits no form. bytes, when given, are the line's ASCII bytes, one for each of
// its code units, of which readable may be read: the numbers of the common shape are read from
// them.
void PrepareTokens(std::u16string_view line, PreparedPiece& out, LineTokenizer& tokenizer,
                   const char* bytes = nullptr, std::size_t readable = 0) {
  const int n =
      bytes != nullptr ? tokenizer.TokenizeAscii(line, bytes, readable) : tokenizer.Tokenize(line);
  const LineForm* form = n == 0 ? nullptr : FindLineForm(tokenizer.Token(0), n);
  if (form == nullptr) return;
  const char16_t* const begin = out.text.data();
  const char16_t* const end = begin + out.text.size();
  out.lines.push_back({PreparedPiece::Kind::Tokens,
                       static_cast<std::uint8_t>(form - kLineForms.data()),
                       static_cast<std::uint16_t>(n)});
  // A worker builds the record's string, so that its allocation, the page faults of fresh memory
  // and the copying fall on the worker rather than on the thread that builds the model. A piece
  // that the calling thread prepares itself leaves the copy to the record, which is no slower.
  if (const int kept = KeptToken(*form); kept >= 0 && out.byWorker) {
    out.strings.emplace_back(tokenizer.Token(kept));
  }
  // The places of the line's tokens. A view into the line lies within the text (the offset of its
  // first byte from the text's is at most the text's bytes); any other, an empty token's
  // included, into the tokenizer's buffer.
  const std::size_t firstToken = out.tokens.size();
  const std::u16string_view* const views = tokenizer.Tokens();
  const auto textAt = reinterpret_cast<std::uintptr_t>(begin);
  const auto textBytes = reinterpret_cast<std::uintptr_t>(end) - textAt;
  for (int k = 0; k < n; ++k) {
    const std::u16string_view t = views[k];
    const auto length = static_cast<std::uint32_t>(t.size());
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(t.data()) - textAt;
    if (offset <= textBytes) {
      out.tokens.emplace_back(static_cast<std::uint32_t>(offset / sizeof(char16_t)), length, 0);
    } else {
      out.tokens.emplace_back(static_cast<std::uint32_t>(out.scratch.size()), length, 1);
      out.scratch.append(t);
    }
  }
  // Only the numbers that the form's handler reads: a keyword, a text or a whole number is never
  // read as one. A token of the line's own (in the text, where the line is) stands at the same
  // place in its bytes.
  const TokenRange ahead = form->Ahead(n);
  const auto lineStart = static_cast<std::size_t>(line.data() - begin);
  const PreparedPiece::Token* const places = out.tokens.data() + firstToken;
  for (int k = ahead.first; k < ahead.end; ++k) {
    const PreparedPiece::Token place = places[k];
    double number = 0;
    if (bytes == nullptr || place.InScratch() ||
        place.start - lineStart + kShortNumberWindow > readable ||
        !ReadShortNumber(bytes + (place.start - lineStart), place.Length(), number)) {
      number = MyFunc::TextToFloat(views[k]);
    }
    out.numbers.push_back(number);
  }
}

// Appends to out the lines of text (a decoded part of the piece, the end of out.text), prepared
// the general way: the plain four-number lines read, the others tokenized and matched with
// their line form, with the piece's tokenizer.
void PrepareDecoded(std::u16string_view text, PreparedPiece& out, LineTokenizer& tokenizer) {
  double v[4];
  platform::ForEachLine(text, [&](std::u16string_view line) {
    if (ReadPlainFourNumbers(line, v)) {
      AppendPlainLine(out, v);
      return;
    }
    PrepareTokens(line, out, tokenizer);
  });
}

// Appends the ASCII bytes of the line at the start of rest (length of them) to out.text, each
// byte the code unit of its value (as both encodings decode it), and prepares it as a line that is
// not a plain four-number line, its numbers read from the bytes where they may be.
void PrepareAsciiLine(std::string_view rest, std::size_t length, PreparedPiece& out,
                      LineTokenizer& tokenizer) {
  const std::size_t from = out.text.size();
  out.text.resize(from + length);  // within the room reserved for the piece: never moves
  char16_t* const units = out.text.data() + from;
  // The bytes are all ASCII: the widening of an ASCII prefix takes them all.
  for (std::size_t i = platform::detail::WidenAsciiPrefix(rest.data(), length, units); i < length;
       ++i) {
    units[i] = static_cast<char16_t>(rest[i]);
  }
  PrepareTokens(std::u16string_view(units, length), out, tokenizer, rest.data(), rest.size());
}

// Decodes bytes (a part of the piece that begins and ends where it may be cut) to the end of
// out.text with the piece's decoder and prepares its lines; false when the text ends there.
bool DecodeAndPrepare(platform::PieceDecoder& decoder, std::string_view bytes, PreparedPiece& out,
                      LineTokenizer& tokenizer) {
  const std::size_t from = out.text.size();
  const bool more = decoder.Decode(out.text, bytes);
  PrepareDecoded(std::u16string_view(out.text).substr(from), out, tokenizer);
  return more;
}

// Decodes piece into out and prepares its lines; false when memory ran out. In UTF-8 and the
// legacy code page the lines of ASCII bytes, most of a large selection, are taken straight from
// the bytes where the piece may be cut before them (the plain four-number lines read there, the
// others widened), and only the runs of other lines between them are decoded: the same lines,
// in the same order, as decoding the whole piece gives. byWorker: a worker thread prepares it.
bool Prepare(platform::TextEncoding encoding, std::string_view piece, PreparedPiece& out,
             bool byWorker) {
  try {
    out.text.clear();
    out.lines.clear();
    out.tokens.clear();
    out.scratch.clear();
    out.numbers.clear();
    out.strings.clear();
    out.byWorker = byWorker;
    // No encoding gives more code units than bytes (UTF-16: half as many, and one for an odd
    // byte): the text is allocated once for the largest piece its slot has held, and the
    // decoded parts never move.
    out.text.reserve(piece.size());
    // Room for lines of some 32 bytes, as the host writes them; shorter ones grow the lists. A
    // piece much longer than the usual is one of very long lines, which need no more room.
    const std::size_t usual = std::min(piece.size(), 2 * kPieceBytes);
    out.lines.reserve(usual / 32 + 1);
    out.numbers.reserve(usual / 8 + 4);
    out.tokens.reserve(usual / 16 + 16);
    // One tokenizer for the piece: an object of the thread's own would register its destructor
    // at the first use, which needs memory and ends the process when there is none.
    LineTokenizer tokenizer;
    // One decoder for the parts of the piece: its runs of Japanese text lines take the system's
    // converters once, not once for each run.
    platform::PieceDecoder decoder(encoding);
    out.split = piece.size() <= PreparedPiece::kMaxSplitText;
    if (!out.split || !platform::PieceCutsAfresh(encoding, piece, 0)) {
      // UTF-16, or a text too long to split: decoded whole.
      out.last = !decoder.Decode(out.text, piece);
      out.split = out.text.size() <= PreparedPiece::kMaxSplitText;
      if (out.split) PrepareDecoded(out.text, out, tokenizer);
      return true;
    }
    const std::size_t n = piece.size();
    std::size_t pending = 0;  // the bytes from here to the line being looked at are to be decoded
    std::size_t start = 0;
    // The lines of ASCII bytes are taken straight from the bytes, where the piece may be cut
    // before them: a plain line is read in the pass that finds its end, its numbers written in
    // place at the end of the piece's; any other is widened to the text as it stands and
    // prepared there. Only the runs of other lines are decoded. readPlain: the length of the
    // line at start when it is a plain line and the piece may be cut before it, its numbers
    // written in place at the end of the piece's; npos otherwise.
    const auto readPlain = [&](bool cut) {
      return cut ? ReadPlainFourNumbersLine(std::string_view(piece.data() + start, n - start),
                                            out.numbers.Room())
                 : std::string_view::npos;
    };
    bool fresh = true;  // the piece may be cut at start
    std::size_t length = readPlain(fresh);
    while (start < n) {
      if (length != std::string_view::npos && pending == start) {
        // A run of plain lines with nothing to decode before them: their numbers are taken in
        // where they were read, and the lines are counted once for the run. After each the
        // piece may be cut again.
        std::size_t lines = 0;
        do {
          out.numbers.Take(4);
          ++lines;
          start = AfterLineEnd(piece, start + length);
          length = start < n ? readPlain(true) : std::string_view::npos;
        } while (length != std::string_view::npos);
        CountPlainLines(out, lines);
        pending = std::min(start, n);
        continue;
      }
      const bool plain = length != std::string_view::npos;
      platform::detail::LineEnd found{start + length, true};
      if (!plain) found = platform::detail::FindAsciiLineEnd(piece, start);
      const std::size_t end = found.end;
      const std::size_t next = AfterLineEnd(piece, end);
      if (plain || (fresh && found.ascii)) {
        // The bytes before the line taken straight from them are decoded and prepared first,
        // their numbers where a plain line's are: those are kept aside meanwhile.
        double v[4];
        if (plain) std::copy_n(out.numbers.Room(), 4, v);
        if (pending < start &&
            !DecodeAndPrepare(decoder, piece.substr(pending, start - pending), out, tokenizer)) {
          out.last = true;  // a NUL before this line ended the text
          return true;
        }
        if (plain) {
          AppendPlainLine(out, v);
        } else {
          PrepareAsciiLine(piece.substr(start), end - start, out, tokenizer);
        }
        pending = std::min(next, n);
      }
      // After a line of ASCII bytes the piece may be cut again: the byte before the next line's
      // end of line is ASCII (the CR of a CR LF, the line's last byte, or the end of the line
      // before an empty one).
      fresh = plain || found.ascii || platform::PieceCutsAfresh(encoding, piece, next);
      start = next;
      length = start < n ? readPlain(fresh) : std::string_view::npos;
    }
    out.last = pending < n && !DecodeAndPrepare(decoder, piece.substr(pending), out, tokenizer);
    return true;
  } catch (const std::exception&) {
    out = PreparedPiece();
    return false;
  }
}

// From this many workers on, the caller waits for the piece it takes next rather than prepare one
// ahead meanwhile: they prepare the pieces faster than it takes them, and a piece it prepared
// would hold up all those after it.
constexpr unsigned kWorkersAhead = 3;

// The pieces in a ring of slots: piece i goes to slot i % slots. A thread starts on the next
// piece once the piece before it in its slot has been taken by the caller and the pieces held
// leave room for it: holding the start lock, it takes the piece's number and reads its bytes from
// the source (so the pieces are read in their order, with no turn to wait for), then prepares it
// without the lock and publishes it in its slot. The caller takes the pieces in order and reads
// and prepares one itself when no worker has started on it yet. The state that the threads share
// is atomic; the ones that wait spin a little before they sleep (Handoff), so that a piece ready
// or room freed soon after is taken without a wake-up.
class Pipeline {
 public:
  using Got = PieceSource::Got;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // What the caller gets of piece i.
  struct Slot {
    PreparedPiece piece;
    std::string buffer;      // the bytes read, for a source that reads them
    std::string_view bytes;  // the piece's bytes
    Got got = Got::End;
    bool ok = false;                        // the piece was prepared
    std::atomic<std::size_t> index{kNone};  // the piece read and prepared in it, set last
  };

  Pipeline(PieceSource& source, unsigned workers) : source_(source), slots_(LoadSlots(workers)) {
    const unsigned cores = workers > 0 ? platform::UsableCores() : 1;
    // Whether the process may run all the threads of the load at once.
    const bool ownProcessors = workers > 0 && cores >= ThreadsOfLoad(workers);
    // Whether the caller and the workers take up every processor the process may use: each then
    // keeps to one of its own, the caller to the first.
    const bool pin = workers > 0 && cores == workers + 1;
    spin_ = SpinFor(workers, ownProcessors);
    try {
      threads_.reserve(workers);
      for (unsigned k = 0; k < workers; ++k) {
        threads_.emplace_back([this, pin, k] {
          const std::optional<platform::ProcessorPin> own =
              pin ? std::optional<platform::ProcessorPin>(std::in_place, k + 1) : std::nullopt;
          Work();
        });
      }
    } catch (const std::exception&) {
      // Fewer threads than asked for (none at worst): the caller prepares what they leave.
    }
    // Once they started: a thread starts with the processors of the one that starts it.
    if (pin) callerPin_.emplace(0);
    // The caller's way of waiting goes by the workers that did start.
    prepareAhead_ = threads_.size() < kWorkersAhead;
    callerSpin_ = SpinFor(threads_.size(), ownProcessors);
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  ~Pipeline() {
    stop_ = true;
    room_.NotifyAll();
    for (std::thread& t : threads_) t.join();
  }

  // Piece i read and prepared (if it could be), i being the piece after the last one finished.
  // While a worker is still on piece i, the caller prepares the next piece that may start rather
  // than wait: with few workers the preparing is the larger part of the work, and the caller
  // would otherwise stand idle for most of it.
  Slot& Get(std::size_t i) {
    Slot& slot = slots_[i % slots_.size()];
    while (slot.index != i) {
      // Until a thread starts on piece i, next_ is i; once started, it only waits to be ready.
      if (next_ == i || (prepareAhead_ && MayStart(next_))) {
        std::unique_lock<std::mutex> lock(startMutex_);
        if (next_ != i && !(prepareAhead_ && MayStart(next_))) continue;
        const std::size_t j = next_;
        Slot& started = slots_[j % slots_.size()];
        Read(j, started);
        lock.unlock();
        PrepareAndPublish(j, started, false);
        if (j == i) return slot;
        continue;
      }
      // Only the caller makes room for a piece to start (Finished): waiting, it waits for i.
      ready_.Wait([&] { return slot.index == i; }, callerSpin_);
    }
    // A worker that ran out of memory may have met other pieces holding it: one more try here.
    if (slot.got == Got::Piece && !slot.ok) {
      slot.ok = Prepare(source_.encoding(), slot.bytes, slot.piece, false);
    }
    return slot;
  }

  // The caller is done with piece i: its slot may take the piece after the ring's length.
  void Finished(std::size_t i) {
    // A slot that held a long piece gives its memory back rather than keeping it for the pieces
    // it takes next.
    Slot& slot = slots_[i % slots_.size()];
    const std::size_t bytes = slot.bytes.size();
    if (slot.piece.text.capacity() > 4 * kPieceBytes) slot.piece = PreparedPiece();
    if (slot.buffer.capacity() > 4 * kPieceBytes) std::string().swap(slot.buffer);
    slot.bytes = std::string_view();
    held_ -= bytes;
    finished_ = i + 1;
    room_.NotifyOne();  // one more piece may be started
  }

 private:
  // How long a waiting thread spins before it sleeps, with kWorkersAhead workers or more, or
  // with fewer where every thread has a processor of its own. The caller, waiting for the piece
  // it takes next, is on the load's critical path. A worker waiting for room spins for about as
  // long as the caller takes for a few pieces: most such waits end within it, so the caller that
  // makes the room seldom has a sleeper to wake, and the worker's processor stays awake for the
  // next piece. A sleeping worker would be woken some tens of microseconds after the room came,
  // on a processor slowed by its idleness, and meanwhile the caller, finding its next piece not
  // ready, would prepare the piece that the worker was to start: with one worker it took on two
  // pieces in five that way, on top of building the model. Where the threads share processors,
  // few workers do not spin: a spinner would take the processor from the thread it waits for.
  static constexpr std::chrono::microseconds kSpin{1000};

  // How long a thread of a load on workers waits spinning: kSpin with kWorkersAhead workers or
  // more, or where every thread has a processor of its own; else not at all.
  static std::chrono::microseconds SpinFor(std::size_t workers, bool ownProcessors) {
    return workers >= kWorkersAhead || ownProcessors ? kSpin : std::chrono::microseconds(0);
  }

  // The threads busy with a load on workers: the caller, the workers and, with enough of them,
  // the thread that faults in the records' room.
  static unsigned ThreadsOfLoad(unsigned workers) {
    return workers + 1 + (workers >= kWarmingWorkers ? 1 : 0);
  }

  void Work() {
    for (;;) {
      room_.Wait([&] { return stop_ || next_ >= count_ || MayStart(next_); }, spin_);
      std::unique_lock<std::mutex> lock(startMutex_);
      if (stop_ || next_ >= count_) return;
      if (!MayStart(next_)) continue;  // another thread took the room
      const std::size_t i = next_;
      Slot& slot = slots_[i % slots_.size()];
      Read(i, slot);
      const bool more = MayStart(next_);
      lock.unlock();
      if (more) room_.NotifyOne();  // room for more: pass it on
      PrepareAndPublish(i, slot, true);
    }
  }

  // Starts on piece i, the next one, and reads it into slot (under the start lock). Its bytes
  // count as held from now on; a piece that is none ends the pieces there.
  void Read(std::size_t i, Slot& slot) {
    next_ = i + 1;
    try {
      slot.got = source_.Next(slot.buffer, slot.bytes);
    } catch (const std::exception&) {
      slot.got = Got::Failed;  // no memory for the piece's bytes: the file cannot be read whole
    }
    if (slot.got != Got::Piece) {
      slot.bytes = std::string_view();
      count_ = i + 1;
    }
    held_ += slot.bytes.size();
  }

  // Prepares piece i, read into slot, and makes it the caller's to take.
  void PrepareAndPublish(std::size_t i, Slot& slot, bool byWorker) {
    slot.ok =
        slot.got == Got::Piece && Prepare(source_.encoding(), slot.bytes, slot.piece, byWorker);
    slot.index = i;
    ready_.NotifyOne();  // only the caller waits for pieces
  }

  // Whether a thread may start on piece i now: its slot is free, and the bytes of the pieces
  // started and not finished stay within the budget. While a long piece (of very long lines)
  // takes the budget, no other starts until it is the only one.
  bool MayStart(std::size_t i) const {
    const std::size_t finished = finished_;
    if (i >= count_ || i >= finished + slots_.size()) return false;
    return i == finished || held_ + kPieceBytes <= kHeldBytes;
  }

  PieceSource& source_;
  // The caller kept on the first processor for the load, where the caller and the workers take up
  // every processor that the process may use: left to itself, the scheduler at times puts two of
  // them on one processor while another stands idle, and a second processor then gains a
  // fraction of what it can.
  std::optional<platform::ProcessorPin> callerPin_;
  std::vector<Slot> slots_;
  std::chrono::microseconds spin_{0};        // how long a waiting worker spins before it sleeps
  bool prepareAhead_ = true;                 // the caller prepares pieces ahead while it waits
  std::chrono::microseconds callerSpin_{0};  // how long the waiting caller spins
  std::vector<std::thread> threads_;
  std::mutex startMutex_;  // held while the next piece is started on and read
  // Written under startMutex_: the next piece nobody has started on, the pieces up to the end
  // once met, the bytes of the pieces started and not finished (less those, by the caller).
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> count_{kNone};
  std::atomic<std::size_t> held_{0};
  std::atomic<std::size_t> finished_{0};  // the pieces the caller is done with
  std::atomic<bool> stop_{false};
  Handoff ready_;  // a slot got its piece: the caller waits here
  Handoff room_;   // the caller finished a piece, or the end: the workers wait here
};

}  // namespace

std::size_t LoadSlots(unsigned workers) {
  // The building of the model takes longer for some pieces than for others (those whose records
  // meet fresh memory): meanwhile the workers fill the slots ahead, where a ring of one or two
  // more slots than workers would soon leave one worker waiting (for some 10-25 ms of a 1M-line
  // load) and the caller preparing the pieces it would have prepared. More slots than the most
  // workers have would hold more memory, which the model's later growth does not get back.
  if (workers == 0) return 2;
  return std::size_t{std::max<unsigned>(workers, kMaxLoadWorkers)} + 2;
}

unsigned LoadWorkers(std::size_t pieceCount) {
  if (pieceCount < 4) return 0;
  // The processors this process may use, not the machine's: pinned to one, the calling thread
  // alone does the work; pinned to a few, no more threads than they can run.
  const unsigned cores = platform::UsableCores();
  if (cores < 2) return 0;
  return static_cast<unsigned>(std::min<std::size_t>({cores - 1, kMaxLoadWorkers, pieceCount / 2}));
}

BytePieces::BytePieces(const platform::TextPieces& pieces) : pieces_(pieces) {
  const std::vector<std::string_view>& all = pieces.pieces();
  if (!all.empty()) {
    bytes_ = static_cast<std::size_t>(all.back().data() + all.back().size() - all.front().data());
  }
}

PieceSource::Got BytePieces::Next(std::string&, std::string_view& piece) {
  if (next_ >= pieces_.pieces().size()) return Got::End;
  piece = pieces_.pieces()[next_++];
  return Got::Piece;
}

FileTextPieces::FileTextPieces(const platform::FileReader& file)
    : pieces_(file, kPieceBytes), bytes_(file.size()) {
  if (pieces_.encoding() == platform::TextEncoding::Utf8) {
    bytes_ -= std::min<std::size_t>(bytes_, 3);
  } else if (pieces_.encoding() != platform::TextEncoding::Legacy) {
    bytes_ -= std::min<std::size_t>(bytes_, 2);
  }
}

PieceSource::Got FileTextPieces::Next(std::string& buffer, std::string_view& piece) {
  switch (pieces_.Next(buffer, piece)) {
    case platform::FilePieces::Got::Piece:
      return Got::Piece;
    case platform::FilePieces::Got::End:
      return Got::End;
    case platform::FilePieces::Got::Failed:
      break;
  }
  return Got::Failed;
}

bool LoadPieces(PieceSource& source, unsigned workers,
                const std::function<void(PreparedPiece&, std::size_t, std::size_t)>& take) {
  Pipeline pipeline(source, workers);
  std::size_t done = 0;
  for (std::size_t i = 0;; ++i) {
    Pipeline::Slot& slot = pipeline.Get(i);
    if (slot.got != PieceSource::Got::Piece) return slot.got == PieceSource::Got::End;
    if (!slot.ok) return true;  // no memory for the piece: the lines end here
    const std::size_t bytes = slot.bytes.size();
    take(slot.piece, done, bytes);
    done += bytes;
    if (slot.piece.last) return true;
    pipeline.Finished(i);
  }
}

}  // namespace JwwGaibu::detail
