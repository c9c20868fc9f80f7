#include "tempfile/LoadPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/MyFunc.h"
#include "platform/Cores.h"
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

// Appends to out the lines of text (a decoded part of the piece, the end of out.text), prepared
// the general way: the plain four-number lines read, the others tokenized and matched with
// their line form, with the piece's tokenizer.
void PrepareDecoded(std::u16string_view text, PreparedPiece& out, LineTokenizer& tokenizer) {
  const char16_t* const begin = out.text.data();
  const char16_t* const end = begin + out.text.size();
  double v[4];
  platform::ForEachLine(text, [&](std::u16string_view line) {
    if (ReadPlainFourNumbers(line, v)) {
      out.lines.push_back({PreparedPiece::Kind::Four, 0, 0});
      out.numbers.insert(out.numbers.end(), v, v + 4);
      return;
    }
    const int n = tokenizer.Tokenize(line);
    const LineForm* form = n == 0 ? nullptr : FindLineForm(tokenizer.Token(0), n);
    if (form == nullptr) return;
    out.lines.push_back({PreparedPiece::Kind::Tokens,
                         static_cast<std::uint8_t>(form - kLineForms.data()),
                         static_cast<std::uint16_t>(n)});
    for (int k = 0; k < n; ++k) {
      const std::u16string_view t = tokenizer.Token(k);
      PreparedPiece::Token& entry = out.tokens.emplace_back();
      entry.length = static_cast<std::uint32_t>(t.size());
      // A view into the line lies within the text; any other into the tokenizer's buffer.
      if (std::less_equal<>()(begin, t.data()) && std::less_equal<>()(t.data(), end)) {
        entry.start = static_cast<std::uint32_t>(t.data() - begin);
      } else {
        entry.start = static_cast<std::uint32_t>(out.scratch.size());
        entry.inScratch = 1;
        out.scratch.append(t);
      }
      if (k < kNumbersAhead) out.numbers.push_back(MyFunc::TextToFloat(t));
    }
  });
}

// Decodes bytes (a part of the piece that begins and ends where it may be cut) to the end of
// out.text and prepares its lines; false when the text ends there.
bool DecodeAndPrepare(platform::TextEncoding encoding, std::string_view bytes, PreparedPiece& out,
                      LineTokenizer& tokenizer) {
  const std::size_t from = out.text.size();
  const bool more = platform::DecodePiece(encoding, out.text, bytes);
  PrepareDecoded(std::u16string_view(out.text).substr(from), out, tokenizer);
  return more;
}

// Decodes piece into out and prepares its lines; false when memory ran out. In UTF-8 and the
// legacy code page the plain four-number lines, most of a large selection, are read straight
// from the bytes where the piece may be cut before them, and only the bytes between them are
// decoded: the same lines, in the same order, as decoding the whole piece gives.
bool Prepare(platform::TextEncoding encoding, std::string_view piece, PreparedPiece& out) {
  try {
    out.text.clear();
    out.lines.clear();
    out.tokens.clear();
    out.scratch.clear();
    out.numbers.clear();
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
    out.split = piece.size() <= PreparedPiece::kMaxSplitText;
    if (!out.split || !platform::PieceCutsAfresh(encoding, piece, 0)) {
      // UTF-16, or a text too long to split: decoded whole.
      out.last = !platform::DecodePiece(encoding, out.text, piece);
      out.split = out.text.size() <= PreparedPiece::kMaxSplitText;
      if (out.split) PrepareDecoded(out.text, out, tokenizer);
      return true;
    }
    const std::size_t n = piece.size();
    std::size_t pending = 0;  // the bytes from here to the line being looked at are to be decoded
    std::size_t start = 0;
    double v[4];
    while (start < n) {
      // A plain line is read in the pass that finds its end; any other line's end is looked for.
      const std::size_t length = platform::PieceCutsAfresh(encoding, piece, start)
                                     ? ReadPlainFourNumbersLine(piece.substr(start), v)
                                     : std::string_view::npos;
      const bool plain = length != std::string_view::npos;
      const std::size_t end = plain ? start + length : platform::detail::FindLineEnd(piece, start);
      const std::size_t next =
          end + (end + 1 < n && piece[end] == '\r' && piece[end + 1] == '\n' ? 2 : 1);
      if (plain) {
        if (pending < start &&
            !DecodeAndPrepare(encoding, piece.substr(pending, start - pending), out, tokenizer)) {
          out.last = true;  // a NUL before this line ended the text
          return true;
        }
        out.lines.push_back({PreparedPiece::Kind::Four, 0, 0});
        out.numbers.insert(out.numbers.end(), v, v + 4);
        pending = std::min(next, n);
      }
      start = next;
    }
    out.last = pending < n && !DecodeAndPrepare(encoding, piece.substr(pending), out, tokenizer);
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
// leave room for it; it reads the piece from the source (the pieces are read in their order, each
// by the thread that started on it) and prepares it. The caller takes the pieces in order and
// reads and prepares one itself when no worker has started on it yet.
class Pipeline {
 public:
  using Got = PieceSource::Got;

  // What the caller gets of piece i.
  struct Slot {
    PreparedPiece piece;
    std::string buffer;      // the bytes read, for a source that reads them
    std::string_view bytes;  // the piece's bytes
    Got got = Got::End;
    bool ok = false;                                   // the piece was prepared
    std::size_t index = static_cast<std::size_t>(-1);  // the piece read and prepared in it
  };

  Pipeline(PieceSource& source, unsigned workers)
      : source_(source), slots_(std::size_t{workers} + 2), prepareAhead_(workers < kWorkersAhead) {
    try {
      threads_.reserve(workers);
      for (unsigned k = 0; k < workers; ++k) threads_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
      // Fewer threads than asked for (none at worst): the caller prepares what they leave.
    }
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  ~Pipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Piece i read and prepared (if it could be), i being the piece after the last one finished.
  // While a worker is still on piece i, the caller prepares the next piece that may start rather
  // than wait: with few workers the preparing is the larger part of the work, and the caller
  // would otherwise stand idle for most of it.
  const Slot& Get(std::size_t i) {
    Slot& slot = slots_[i % slots_.size()];
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (next_ == i) {
        Start();
        lock.unlock();
        Fill(i, slot);
        lock.lock();
        Publish(i, slot);
        return slot;
      }
      if (slot.index == i) break;
      if (prepareAhead_ && next_ < count_ && MayStart(next_)) {
        const std::size_t j = next_;
        Start();
        Slot& ahead = slots_[j % slots_.size()];
        lock.unlock();
        Fill(j, ahead);
        lock.lock();
        Publish(j, ahead);
        continue;
      }
      // Only the caller makes room for a piece to start (Finished): waiting, it waits for i.
      ready_.wait(lock, [&] { return slot.index == i; });
    }
    lock.unlock();
    // A worker that ran out of memory may have met other pieces holding it: one more try here.
    if (slot.got == Got::Piece && !slot.ok) {
      slot.ok = Prepare(source_.encoding(), slot.bytes, slot.piece);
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
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      finished_ = i + 1;
      held_ -= bytes;
    }
    room_.notify_one();  // one more piece may be started
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      room_.wait(lock, [&] { return stop_ || next_ >= count_ || MayStart(next_); });
      if (stop_ || next_ >= count_) return;
      const std::size_t i = next_;
      Start();
      if (next_ < count_ && MayStart(next_)) room_.notify_one();  // room for more: pass it on
      Slot& slot = slots_[i % slots_.size()];
      lock.unlock();
      Fill(i, slot);
      lock.lock();
      Publish(i, slot);
      ready_.notify_one();  // only the caller waits for pieces
    }
  }

  // Takes the next piece to start on (under the lock); until it is read, it counts as a piece
  // of the usual size.
  void Start() {
    ++next_;
    held_ += kPieceBytes;
  }

  // Reads piece i into slot, in its turn after the pieces before it, and prepares it.
  void Fill(std::size_t i, Slot& slot) {
    {
      std::unique_lock<std::mutex> lock(readMutex_);
      readTurn_.wait(lock, [&] { return read_ == i; });
      try {
        slot.got = source_.Next(slot.buffer, slot.bytes);
      } catch (const std::exception&) {
        slot.got = Got::Failed;  // no memory for the piece's bytes: the file cannot be read whole
      }
      if (slot.got != Got::Piece) slot.bytes = std::string_view();
      ++read_;
    }
    readTurn_.notify_all();
    slot.ok = slot.got == Got::Piece && Prepare(source_.encoding(), slot.bytes, slot.piece);
  }

  // Makes piece i, read and prepared in slot, the caller's to take (under the lock).
  void Publish(std::size_t i, Slot& slot) {
    held_ = held_ - kPieceBytes + slot.bytes.size();
    if (slot.got != Got::Piece) count_ = std::min(count_, i + 1);
    slot.index = i;
  }

  // Whether a thread may start on piece i now: its slot is free, and the bytes of the pieces
  // started and not finished stay within the budget. While a long piece (of very long lines)
  // takes the budget, no other starts until it is the only one.
  bool MayStart(std::size_t i) const {
    if (i >= count_ || i >= finished_ + slots_.size()) return false;
    return i == finished_ || held_ + kPieceBytes <= kHeldBytes;
  }

  PieceSource& source_;
  std::vector<Slot> slots_;
  bool prepareAhead_;  // the caller prepares pieces ahead while it waits
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a slot got its piece
  std::condition_variable room_;   // the caller finished a piece, or the end
  std::size_t next_ = 0;           // the next piece nobody has started on
  std::size_t finished_ = 0;       // the pieces the caller is done with
  std::size_t held_ = 0;           // the bytes of the pieces started and not finished
  std::size_t count_ = static_cast<std::size_t>(-1);  // the pieces up to the end, once met
  bool stop_ = false;
  std::mutex readMutex_;
  std::condition_variable readTurn_;  // a piece was read: the next may be
  std::size_t read_ = 0;              // the next piece to be read
};

}  // namespace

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
  switch (pieces_.Next(buffer)) {
    case platform::FilePieces::Got::Piece:
      piece = buffer;
      return Got::Piece;
    case platform::FilePieces::Got::End:
      return Got::End;
    case platform::FilePieces::Got::Failed:
      break;
  }
  return Got::Failed;
}

bool LoadPieces(PieceSource& source, unsigned workers,
                const std::function<void(const PreparedPiece&, std::size_t, std::size_t)>& take) {
  Pipeline pipeline(source, workers);
  std::size_t done = 0;
  for (std::size_t i = 0;; ++i) {
    const Pipeline::Slot& slot = pipeline.Get(i);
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
