#include <bit>
#include <cerrno>

#include <iconv.h>

#include "platform/LegacyCodePage.h"
#include "platform/Utf.h"

// Code page 932 through iconv ("CP932"). The callers hand over only the non-ASCII runs of a text,
// so the converters are opened once per thread and reused. Where iconv has no CP932, every
// non-ASCII byte decodes to U+FFFD and every non-ASCII character encodes to "?".

namespace platform::detail {
namespace {

// The code units in the machine's order as UCS-2: code page 932 holds only characters of the Basic
// Multilingual Plane, so nothing is lost against UTF-16, and iconv has UCS-2 built in, where
// UTF-16 is a module of its own to be loaded at the first use. A surrogate (a character beyond
// the plane, or a lone one) is refused by the encoder as a character the code page cannot hold.
constexpr const char* kNativeUtf16 =
    std::endian::native == std::endian::big ? "UCS-2BE" : "UCS-2LE";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }
  void Reset() const { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

const Converter& Decoder() {
  thread_local const Converter decoder(kNativeUtf16, "CP932");
  return decoder;
}

const Converter& Encoder() {
  thread_local const Converter encoder("CP932", kNativeUtf16);
  return encoder;
}

}  // namespace

void AppendDecodedLegacy(std::u16string& out, std::string_view bytes) {
  const Converter& conv = Decoder();
  if (!conv.ok()) {
    for (const char b : bytes) {
      const auto u = static_cast<unsigned char>(b);
      out.push_back(u < 0x80 ? u : char16_t{0xFFFD});
    }
    return;
  }
  // One byte never gives more than one code unit; the output still grows if iconv asks for room.
  std::size_t w = out.size();
  out.resize(w + bytes.size());
  char* in = const_cast<char*>(bytes.data());  // iconv does not write through its input
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* o = reinterpret_cast<char*>(out.data() + w);
    std::size_t outLeft = (out.size() - w) * sizeof(char16_t);
    const std::size_t r = iconv(conv.get(), &in, &inLeft, &o, &outLeft);
    w = static_cast<std::size_t>(o - reinterpret_cast<char*>(out.data())) / sizeof(char16_t);
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() + inLeft + 8);
      continue;
    }
    // EILSEQ (no character of the code page) or EINVAL (a double-byte character cut at the end):
    // that byte becomes U+FFFD and decoding resumes with the next one.
    conv.Reset();
    if (w == out.size()) out.resize(out.size() + inLeft + 8);
    out[w++] = 0xFFFD;
    ++in;
    --inLeft;
  }
  out.resize(w);
}

void AppendEncodedLegacy(std::string& out, std::u16string_view text) {
  const Converter& conv = Encoder();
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
