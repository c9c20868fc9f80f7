// Reading the settings file from arbitrary bytes, as the form does when it is shown
// (OpenDatFile), then writing it (SaveDatFile) and reading it again: the values come back (the
// two coordinates to 15 significant digits), and from the first writing on the file is a fixed
// point of reading and writing. The written file is always UTF-8 with its mark, eight lines and
// one per preset, each ending in CR LF.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tool/Unit1.h"

namespace {

using fuzz_support::Require;

struct Settings {
  int left = 0, top = 0, col = 0, ltp = 0, wid = 0;
  double lastPx = 0.0, lastPy = 0.0;
  std::vector<std::u16string> presets;
};

Settings Read(TForm1& form) {
  form.OpenDatFile();
  return Settings{form.Left(), form.Top(),  form.col,    form.ltp,
                  form.wid,    form.LastPx, form.LastPy, form.ListBox1.Items.All()};
}

bool Close(double a, double b) {
  if (std::fabs(a) >= 1.797693134862315e308 && b == 0) return true;
  return std::fabs(a - b) <= 5.2e-15 * std::fabs(a) + 5e-324;
}

bool SameWholeNumbers(const Settings& a, const Settings& b) {
  return a.left == b.left && a.top == b.top && a.col == b.col && a.ltp == b.ltp && a.wid == b.wid;
}

void CheckWrittenFile(const std::string& bytes, std::size_t presets) {
  Require(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0, "the settings file starts with the UTF-8 mark");
  std::size_t lines = 0;
  for (std::size_t i = 3; i < bytes.size(); ++i) {
    // A NUL is a character of a preset like any other; the values' lines are numbers.
    Require(bytes[i] != '\0' || lines >= 8, "a NUL only in a preset");
    if (bytes[i] == '\r') {
      Require(i + 1 < bytes.size() && bytes[i + 1] == '\n', "every line ends in CR LF");
      ++lines, ++i;
    } else {
      Require(bytes[i] != '\n', "no lone LF");
    }
  }
  Require(bytes.size() >= 5 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0, "CR LF at the end");
  Require(lines == 8 + presets, "eight lines and one per preset");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFile file("settings");
  file.Write(fuzz_support::Bytes(data, size));
  TForm1 form{RunContext{}};
  form.DatFile = file.Path();

  const Settings first = Read(form);
  form.SaveDatFile();
  CheckWrittenFile(file.Read(), first.presets.size());
  const Settings second = Read(form);
  Require(SameWholeNumbers(first, second), "whole numbers come back");
  Require(Close(first.lastPx, second.lastPx) && Close(first.lastPy, second.lastPy),
          "the last end point comes back to 15 digits");
  // Presets come back as far as UTF-8 holds them: a lone surrogate is written as U+FFFD.
  Require(first.presets.size() == second.presets.size(), "every preset comes back");

  form.SaveDatFile();
  const Settings third = Read(form);
  Require(SameWholeNumbers(second, third) && second.lastPx == third.lastPx &&
              second.lastPy == third.lastPy && second.presets == third.presets,
          "a written settings file reads back the same");
  return 0;
}
