#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <new>
#include <type_traits>

#include <iconv.h>

#include "platform/LegacyCodePage.h"
#include "platform/Utf.h"

// Code page 932 through iconv ("CP932"). The callers hand over only the non-ASCII runs of a text,
// a text's runs through one LegacyConverters, and the converters are opened once and reused. Where
// iconv has no CP932, every non-ASCII byte decodes to U+FFFD and every non-ASCII character encodes
// to "?".

namespace platform::detail {
namespace {

// The code units in the machine's order as UCS-2: code page 932 holds only characters of the Basic
// Multilingual Plane, so nothing is lost against UTF-16, and iconv has UCS-2 built in, where
// UTF-16 is a module of its own to be loaded at the first use. A surrogate (a character beyond
// the plane, or a lone one) is refused by the encoder as a character the code page cannot hold.
constexpr const char* kNativeUtf16 =
    std::endian::native == std::endian::big ? "UCS-2BE" : "UCS-2LE";

// The decoder gives the C library's wide characters, UCS-4 in the machine's order: iconv turns
// code page 932 into them in one step, where UCS-2 takes a second one after it, and for the short
// runs of a text (a line's Japanese text, a name) the steps' setting up is most of a call's cost.
static_assert(sizeof(wchar_t) == 4, "wide characters hold any character");
constexpr const char* kWide = "WCHAR_T";

// What iconv_open gives when it fails.
inline iconv_t NoConverter() {
  return reinterpret_cast<iconv_t>(-1);
}

// The opened converters of one direction, kept for reuse by the process rather than by each
// thread: an object of the thread registers its destructor at its first use, which takes memory,
// and the C library ends the process when that registration fails. The pool itself is trivially
// destructible, so it registers nothing either; converters kept at the exit are the system's to
// release.
class ConverterPool {
 public:
  ConverterPool(const char* to, const char* from) : to_(to), from_(from) {}
  ConverterPool(const ConverterPool&) = delete;
  ConverterPool& operator=(const ConverterPool&) = delete;

  // A converter in its initial state, or NoConverter() where iconv has no such conversion.
  // Throws std::bad_alloc when none can be opened for lack of memory.
  iconv_t Take() {
    if (missing_.load(std::memory_order_relaxed)) return NoConverter();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (count_ > 0) return kept_[--count_];
    }
    const iconv_t cd = iconv_open(to_, from_);
    if (cd == NoConverter()) {
      if (errno == ENOMEM) throw std::bad_alloc();
      if (errno == EINVAL) missing_ = true;
    }
    return cd;
  }

  // Takes back a converter from Take.
  void Give(iconv_t cd) {
    if (cd == NoConverter()) return;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (count_ < kKept) {
        kept_[count_++] = cd;
        return;
      }
    }
    iconv_close(cd);
  }

 private:
  static constexpr int kKept = 64;  // more than the threads that convert at once
  const char* to_;
  const char* from_;
  std::atomic<bool> missing_{false};
  std::mutex mutex_;
  iconv_t kept_[kKept] = {};
  int count_ = 0;
};
static_assert(std::is_trivially_destructible_v<ConverterPool>);

ConverterPool& Decoders() {
  static ConverterPool pool(kWide, "CP932");
  return pool;
}

ConverterPool& Encoders() {
  static ConverterPool pool("CP932", kNativeUtf16);
  return pool;
}

// A converter of a text's LegacyConverters: taken from the pool at its first use.
class Converter {
 public:
  Converter(ConverterPool& pool, void*& cd, bool& taken) : cd_(Had(pool, cd, taken)) {}

  bool ok() const { return cd_ != NoConverter(); }
  iconv_t get() const { return cd_; }
  void Reset() const { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  // cd, taken from the pool first when it has not been; taken is set only when that succeeded.
  static iconv_t Had(ConverterPool& pool, void*& cd, bool& taken) {
    if (!taken) {
      cd = pool.Take();
      taken = true;
    }
    return cd;
  }

  iconv_t cd_;
};

}  // namespace

// The pool's converters are handed over as iconv_t, the system's pointer type.
static_assert(std::is_same_v<iconv_t, void*>);

namespace {

// The characters decoded, kept for a text's runs: a slot for each of kDecodedSlots, chosen by the
// character's bytes, holds those bytes (one, or a lead byte and the next as lead * 256 + next) in
// its high half and the code unit in its low half; 0 while empty (no run holds a NUL). A text's
// Japanese runs are short (a word or two between ASCII), and an iconv call costs some hundreds of
// instructions whatever its length, while a text uses few distinct characters: each is decoded by
// iconv once, on its own, and then looked up.
constexpr std::size_t kDecodedSlots = 1024;

// A lead byte of a double-byte character of code page 932.
constexpr bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::size_t SlotOf(std::uint32_t key) {
  return static_cast<std::uint32_t>(key * 2654435761u) >> (32 - std::countr_zero(kDecodedSlots));
}

// The code unit of the character of the bytes at p (one, or two from a lead byte), decoded by conv
// on its own the first time: false when iconv does not decode those bytes alone to one character
// of the Basic Multilingual Plane (a byte that code page 932 does not hold, a lead byte without a
// valid second one), or when they are another segmentation than the lead bytes tell.
bool DecodedCharacter(std::uint32_t* slots, iconv_t conv, const char* p, std::size_t length,
                      std::uint32_t key, char16_t& unit) {
  std::uint32_t& slot = slots[SlotOf(key)];
  if ((slot >> 16) == key) {
    unit = static_cast<char16_t>(slot & 0xFFFF);
    return true;
  }
  char32_t wide[2];
  char* in = const_cast<char*>(p);  // iconv does not write through its input
  std::size_t inLeft = length;
  char* o = reinterpret_cast<char*>(wide);
  std::size_t outLeft = sizeof(wide);
  const std::size_t r = iconv(conv, &in, &inLeft, &o, &outLeft);
  if (r == static_cast<std::size_t>(-1)) {
    iconv(conv, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  if (inLeft != 0 || outLeft != sizeof(wide) - sizeof(wide[0]) || wide[0] >= 0x10000) return false;
  unit = static_cast<char16_t>(wide[0]);
  slot = key << 16 | unit;
  return true;
}

// Appends the decoding of bytes to out character by character from slots, as iconv decodes the
// whole run; false, with out as it was, when a character is not one that DecodedCharacter takes.
bool AppendDecodedCharacters(std::uint32_t* slots, iconv_t conv, std::u16string& out,
                             std::string_view bytes) {
  // The units go through a buffer of the stack, appended when it is full and at the end.
  const std::size_t from = out.size();
  const char* const p = bytes.data();
  const std::size_t n = bytes.size();
  char16_t units[64];
  std::size_t m = 0;
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(p[i]);
    const std::size_t length = IsLeadByte(b) ? 2 : 1;
    char16_t unit = 0;
    const bool decoded =
        b != 0 && n - i >= length &&
        DecodedCharacter(
            slots, conv, p + i, length,
            length == 1 ? b : std::uint32_t{b} << 8 | static_cast<unsigned char>(p[i + 1]), unit);
    if (!decoded) {
      out.resize(from);
      return false;
    }
    if (m == std::size(units)) {
      out.append(units, m);
      m = 0;
    }
    units[m++] = unit;
    i += length;
  }
  out.append(units, m);
  return true;
}

}  // namespace

struct LegacyConvertersAccess {
  static std::uint32_t* Decoded(LegacyConverters& c) {
    if (!c.decoded_) c.decoded_.reset(new std::uint32_t[kDecodedSlots]());
    return c.decoded_.get();
  }
  static Converter Decoder(LegacyConverters& c) {
    return Converter(Decoders(), c.decoder_, c.hasDecoder_);
  }
  static Converter Encoder(LegacyConverters& c) {
    return Converter(Encoders(), c.encoder_, c.hasEncoder_);
  }
  static void GiveBack(LegacyConverters& c) {
    if (c.hasDecoder_) Decoders().Give(c.decoder_);
    if (c.hasEncoder_) Encoders().Give(c.encoder_);
  }
};

LegacyConverters::~LegacyConverters() {
  LegacyConvertersAccess::GiveBack(*this);
}

void AppendDecodedLegacy(LegacyConverters& converters, std::u16string& out,
                         std::string_view bytes) {
  const Converter conv = LegacyConvertersAccess::Decoder(converters);
  if (!conv.ok()) {
    for (const char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      out.push_back(u < 0x80 ? u : char16_t{0xFFFD});
    }
    return;
  }
  if (AppendDecodedCharacters(LegacyConvertersAccess::Decoded(converters), conv.get(), out,
                              bytes)) {
    return;
  }
  // One byte never gives more than one character, and code page 932 has none beyond the Basic
  // Multilingual Plane; the characters come through a buffer of the stack, as many at a time as
  // it holds.
  out.reserve(out.size() + bytes.size());
  char32_t wide[256];
  char16_t units[2 * std::size(wide)];
  char* in = const_cast<char*>(bytes.data());  // iconv does not write through its input
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* o = reinterpret_cast<char*>(wide);
    std::size_t outLeft = sizeof(wide);
    const std::size_t r = iconv(conv.get(), &in, &inLeft, &o, &outLeft);
    const auto got = static_cast<std::size_t>(o - reinterpret_cast<char*>(wide)) / sizeof(wide[0]);
    std::size_t m = 0;
    for (std::size_t k = 0; k < got; ++k) {
      const char32_t c = wide[k];
      if (c < 0x10000) {
        units[m++] = static_cast<char16_t>(c);
      } else {
        units[m++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        units[m++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
    }
    out.append(units, m);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;  // the buffer is full: on with the rest
    // EILSEQ (no character of the code page) or EINVAL (a double-byte character cut at the end):
    // that byte becomes U+FFFD and decoding resumes with the next one.
    conv.Reset();
    out.push_back(0xFFFD);
    ++in;
    --inLeft;
  }
}

void AppendEncodedLegacy(LegacyConverters& converters, std::string& out, std::u16string_view text) {
  const Converter conv = LegacyConvertersAccess::Encoder(converters);
  if (!conv.ok()) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] < 0x80) {
        out.push_back(static_cast<char>(text[i]));
      } else {
        out.push_back('?');
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
      }
    }
    return;
  }
  // Code page 932 needs at most two bytes per code unit.
  std::size_t w = out.size();
  out.resize(w + 2 * text.size());
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  std::size_t inLeft = text.size() * sizeof(char16_t);
  while (inLeft > 0) {
    char* o = out.data() + w;
    std::size_t outLeft = out.size() - w;
    const std::size_t r = iconv(conv.get(), &in, &inLeft, &o, &outLeft);
    w = static_cast<std::size_t>(o - out.data());
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() + inLeft + 8);
      continue;
    }
    // A character the code page cannot hold (EILSEQ), or a lone surrogate (EILSEQ, or EINVAL at
    // the end): one "?" for the whole character, a surrogate pair included.
    conv.Reset();
    const std::size_t at = text.size() - inLeft / sizeof(char16_t);
    std::size_t units = 1;
    if (IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]))
      units = 2;
    if (w == out.size()) out.resize(out.size() + inLeft + 8);
    out[w++] = '?';
    in += units * sizeof(char16_t);
    inLeft -= units * sizeof(char16_t);
  }
  out.resize(w);
}

}  // namespace platform::detail
