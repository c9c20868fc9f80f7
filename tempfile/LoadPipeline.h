#ifndef TEMPFILE_LOADPIPELINE_H
#define TEMPFILE_LOADPIPELINE_H

// Loading a large exchange file on several threads. Internal to the library (the reader and the
// tests). Worker threads decode the file's pieces, split them into lines and prepare each line as
// far as it can be without the reading state; the calling thread takes the pieces in their order
// and builds the model line by line, exactly as one thread alone would. Only a few pieces are
// held at a time, and a file's pieces are read from it one by one as they are started on, so
// memory stays bounded however large the file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "tempfile/LineTokenizer.h"
#include "tempfile/NumberList.h"

namespace JwwGaibu::detail {

// A piece decoded and its lines cut and read as far as they can be without the reading state:
// the plain four-number lines read (ReadPlainFourNumbers) and kept in runs, the other lines
// tokenized and matched with their line form, the numbers that their form reads ahead read and, on
// a worker thread, the tokens that their records keep (KeptToken: texts, block names) built as
// strings of their own, for the records to take. Lines that fit no form are left out: they change
// nothing.
struct PreparedPiece {
  // Four: a run of consecutive plain lines, its numbers four by four; Tokens: one other line.
  enum class Kind : std::uint8_t { Four, Tokens };
  struct Line {
    Kind kind = Kind::Four;
    std::uint8_t form = 0;    // Tokens: the index of its form in kLineForms
    std::uint16_t count = 0;  // Four: the lines of the run (1 to kMaxRun); Tokens: its token count
  };
  // The most lines of one run: a longer one goes on in the next.
  static constexpr std::uint16_t kMaxRun = 65535;
  // One token: where it is, in text or in scratch.
  using Token = TokenPlace;
  static constexpr std::size_t kMaxSplitText = (std::size_t{1} << 31) - 1;

  std::u16string text;        // the piece decoded
  bool split = false;         // lines holds its lines; false for a text beyond kMaxSplitText,
                              // which the taker reads line by line itself
  std::vector<Line> lines;    // the lines that fit a form, in order
  std::vector<Token> tokens;  // the tokens of the Tokens lines, count by count, in order
  std::u16string scratch;     // the tokens that are no contiguous part of their line
  NumberList numbers;         // four for each Four line, and for each Tokens line those of the
                              // tokens its form reads ahead (LineForm::Ahead), in order
  bool byWorker = false;      // a worker thread prepared it: strings holds the kept tokens, and the
                              // piece lies in another processor's cache
  // When byWorker: the kept token of each Tokens line whose form keeps one, in order, each for its
  // record to take (and leave empty); else none.
  std::vector<std::u16string> strings;
  bool last = false;  // the text ends within this piece
};

// The bytes of a piece: small enough for a piece and its lines to stay in a core's cache.
inline constexpr std::size_t kPieceBytes = 128 * 1024;

// The most worker threads a load starts: beyond them the calling thread, building the model, is
// the slower side.
inline constexpr std::size_t kMaxLoadWorkers = 7;

// From this many workers on, a load also faults in the room of the record arrays on a thread of
// its own (PageWarmer): one more thread to find a processor for.
inline constexpr unsigned kWarmingWorkers = 2;

// The number of worker threads worth starting for a file of the given count of pieces on the
// processors this process may use (one fewer than them): none for a small file, where starting a
// thread would cost more than it saves, and none where one processor is all there is.
unsigned LoadWorkers(std::size_t pieceCount);

// The most pieces a load with workers threads holds at once, each in a slot of its own: the
// piece the caller takes and those prepared or being prepared ahead of it. Two for the caller
// alone; with workers, two more than the workers, and never fewer than with the most workers.
std::size_t LoadSlots(unsigned workers);

// Where the pieces of a load come from, one after the other. Called by one thread at a time.
class PieceSource {
 public:
  enum class Got { Piece, End, Failed };
  virtual ~PieceSource() = default;
  virtual platform::TextEncoding encoding() const = 0;
  // The bytes of the text without its mark, as far as known beforehand: for sizing the workers
  // and the room reserved ahead.
  virtual std::size_t bytes() const = 0;
  // Sets piece to the next piece's bytes, either the source's own or read into buffer (whose
  // contents it may replace, and whose length, kept as room for the pieces after, may be more
  // than the piece's): Piece; End after the last; Failed when the file could not be read on.
  // After End or Failed, the same for every later call. Throws std::bad_alloc.
  virtual Got Next(std::string& buffer, std::string_view& piece) = 0;
};

// The pieces of a whole text's bytes, cut before.
class BytePieces final : public PieceSource {
 public:
  explicit BytePieces(const platform::TextPieces& pieces);
  platform::TextEncoding encoding() const override { return pieces_.encoding(); }
  std::size_t bytes() const override { return bytes_; }
  Got Next(std::string& buffer, std::string_view& piece) override;

 private:
  const platform::TextPieces& pieces_;
  std::size_t bytes_ = 0;
  std::size_t next_ = 0;
};

// The pieces of a file, each read when it is asked for: the file is never held whole.
class FileTextPieces final : public PieceSource {
 public:
  // file must outlive this object. Throws std::bad_alloc.
  explicit FileTextPieces(const platform::FileReader& file);
  platform::TextEncoding encoding() const override { return pieces_.encoding(); }
  std::size_t bytes() const override { return bytes_; }
  Got Next(std::string& buffer, std::string_view& piece) override;

 private:
  platform::FilePieces pieces_;
  std::size_t bytes_ = 0;
};

// Calls take(piece, before, bytes) for every piece of source in order, before being the bytes of
// the pieces ahead of it and bytes its own, with workers threads preparing the pieces ahead (none:
// the calling thread prepares each piece itself); take may move out the strings of a piece that a
// worker prepared. Where the calling thread and the workers take up every processor the process
// may use, each keeps to one of its own meanwhile (platform::ProcessorPin). Ends after the piece
// in which the text ends. Should memory run out for a piece, or no thread start, the calling
// thread carries on alone as far as it can: a piece that it cannot prepare either ends the lines
// there. False when the source failed (a read of the file failed): the pieces before were taken,
// no more. An exception from take stops the workers and passes on.
bool LoadPieces(PieceSource& source, unsigned workers,
                const std::function<void(PreparedPiece&, std::size_t, std::size_t)>& take);

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_LOADPIPELINE_H
