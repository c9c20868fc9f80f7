// Every allocation failing in turn: a whole mode run of the line tool, the dialog's close, and the
// library as a tool author uses it, each run again and again with its N-th request of memory
// failing (N = 1, 2, 3, ... until a run reaches no failure), once and then with every request
// from the N-th on. After each run the rules hold: the host's file is a complete answer or
// absent, never the host's own input; the settings file is the old one byte for byte or the
// complete new one (and the new one only with the answer delivered); a library call that fails
// says so and leaves the model usable, and a later save writes a complete file or none; nothing
// is leaked. Each sweep prints how many allocation points it covered.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "tests/unit/CountingHeap.h"
#include "tests/unit/TestSupport.h"
#include "tool/Unit1.h"

namespace {

namespace fs = std::filesystem;
using test_support::AllocationFault;
using test_support::Heap;
using test_support::ReadBytes;
using test_support::WriteBytes;

// A sweep makes at most this many runs of each kind in an ordinary build, spread evenly over the
// allocation points; the fuzz build sweeps every point.
#ifdef K715_FULL_ALLOCATION_SWEEP
constexpr std::size_t kMostRuns = static_cast<std::size_t>(-1);
#else
constexpr std::size_t kMostRuns = 400;
#endif

// One sweep: prepare() sets a run up, operate() is the run with memory failing, check(n) looks
// at what it left (n: the failing request) and ends what prepare() began, so that the heap is
// then as before prepare(). Returns the allocation points of a fault-free run.
std::size_t Sweep(const char* what, const std::function<void()>& prepare,
                  const std::function<void()>& operate,
                  const std::function<void(std::size_t)>& check) {
  std::size_t points = 0;
  {
    prepare();
    AllocationFault none(static_cast<std::size_t>(-1), false);
    operate();
    points = none.requests();
  }
  const std::size_t stride = std::max<std::size_t>(1, points / std::min(points + 1, kMostRuns));
  std::size_t runs = 0;
  for (const bool from : {false, true}) {
    for (std::size_t n = 1;; n += stride) {
      SCOPED_TRACE(testing::Message() << "request " << n << (from ? " and on" : "") << " failing");
      const std::size_t liveBefore = Heap().live;
      prepare();
      bool reached = false;
      {
        AllocationFault fault(n, from);
        operate();
        fault.Disarm();
        reached = fault.reached();
      }
      ++runs;
      check(n);
      // A failure reported keeps its message on the heap: the heap is compared while there is none.
      if (!testing::Test::HasFailure()) {
        EXPECT_LE(Heap().live, liveBefore) << "memory leaked";
      }
      if (!reached || testing::Test::HasFatalFailure()) break;
    }
  }
  std::printf("[  SWEEP   ] %s: %zu allocation points, %zu runs (stride %zu)\n", what, points, runs,
              stride);
  return points;
}

class AllocationSweepTest : public ::testing::Test {
 protected:
  AllocationSweepTest() : dir_(test_support::ScratchPath("k715_sweep")) {
    fs::create_directories(dir_);
  }
  ~AllocationSweepTest() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path File(const char* name) const { return dir_ / name; }
  std::optional<std::string> Bytes(const char* name) const {
    if (!fs::exists(File(name))) return std::nullopt;
    return ReadBytes(File(name));
  }
  RunContext Context(std::vector<std::u16string> params) const {
    RunContext context;
    context.executableFolder = dir_.u16string() + u"/";
    context.executablePath = context.executableFolder + u"k715";
    context.params = std::move(params);
    return context;
  }
  void Clear() {
    std::error_code ignored;
    for (const char* name : {"JWC_TEMP.TXT", "k715.dat", "k715.lck", "out.txt"}) {
      fs::remove(File(name), ignored);
    }
  }

  fs::path dir_;
};

// The host's file: points, a line, and a text in code page 932 (the host's own encoding).
const std::string kHost =
    "hk 0\r\nlc2\r\nhp1 1 2\r\nhp2 3 4\r\nhp3 5 6\r\n0 0 9 9\r\n"
    "ch 0 0 1 0 \"\x93\xfa\x96\x7b\r\n";
const std::string kDat =
    "\xEF\xBB\xBF"
    "10\r\n20\r\n7.5\r\n-8.5\r\n3\r\n4\r\n25\r\n1\r\nC=3 L=4 W=25\r\n";

// ---- A whole mode run ----

TEST_F(AllocationSweepTest, AModeRunKeepsTheRulesWhereverMemoryFails) {
  // The complete answers: of the whole run, of a load that failed (the chain draws nothing), of
  // settings that could not be read, and of both.
  std::optional<TForm1> form;
  const auto run = [&](bool host, bool dat) {
    Clear();
    if (host) WriteBytes(File("JWC_TEMP.TXT"), kHost);
    if (dat) WriteBytes(File("k715.dat"), kDat);
    TForm1(Context({u"/R1"})).Show();
    return Bytes("JWC_TEMP.TXT");
  };
  const std::optional<std::string> answer = run(true, true);
  const std::optional<std::string> newDat = Bytes("k715.dat");
  ASSERT_TRUE(answer && newDat);
  ASSERT_NE(answer->find("3 4 5 6"), std::string::npos);
  ASSERT_NE(*newDat, kDat);
  const std::vector<std::optional<std::string>> fallbacks = {run(false, true), run(true, false),
                                                             run(false, false)};

  const std::size_t points = Sweep(
      "a /R1 mode run",
      [&] {
        Clear();
        WriteBytes(File("JWC_TEMP.TXT"), kHost);
        WriteBytes(File("k715.dat"), kDat);
        form.emplace(Context({u"/R1"}));
      },
      [&] {
        try {
          form->Show();
        } catch (...) {
          // Would end in main's failure path: noted below as a rule broken.
          form.reset();
        }
      },
      [&](std::size_t) {
        const bool closed = form.has_value();
        form.reset();
        EXPECT_TRUE(closed) << "a failure escaped the run";
        const std::optional<std::string> temp = Bytes("JWC_TEMP.TXT");
        const std::optional<std::string> dat = Bytes("k715.dat");
        ASSERT_TRUE(dat) << "the settings file is gone";
        if (temp == answer) {
          EXPECT_TRUE(*dat == kDat || dat == newDat) << "neither the old nor the new settings";
          return;
        }
        if (temp) {
          EXPECT_NE(*temp, kHost) << "the host's own input left";
          EXPECT_NE(std::find(fallbacks.begin(), fallbacks.end(), temp), fallbacks.end())
              << "not a complete answer";
        }
        EXPECT_EQ(*dat, kDat) << "the settings changed though no line was delivered";
      });
  EXPECT_GT(points, 50u);
}

// ---- The dialog's close ----

TEST_F(AllocationSweepTest, TheDialogsCloseKeepsTheRulesWhereverMemoryFails) {
  std::optional<TForm1> form;
  const auto prepare = [&] {
    Clear();
    WriteBytes(File("JWC_TEMP.TXT"), kHost);
    WriteBytes(File("k715.dat"), kDat);
    form.emplace(Context({}));
  };
  // Shows the dialog, registers a preset (when register_), chooses colour 5 and closes with OK;
  // a handler that fails for lack of memory leaves the dialog open, as the user found it.
  const auto operate = [&](bool register_) {
    form->Show();
    try {
      if (register_) form->Button3Click();
    } catch (const std::bad_alloc&) {
    }
    try {
      form->ComboBox1.UserSelect(5);
      form->Button1Click();
    } catch (const std::bad_alloc&) {
    }
  };
  prepare();
  operate(true);
  form.reset();
  const std::optional<std::string> withPreset = Bytes("k715.dat");
  prepare();
  operate(false);
  form.reset();
  const std::optional<std::string> withoutPreset = Bytes("k715.dat");
  ASSERT_TRUE(withPreset && withoutPreset);
  ASSERT_NE(*withPreset, *withoutPreset);

  const std::size_t points = Sweep(
      "the dialog: reading the settings, a preset, OK", prepare, [&] { operate(true); },
      [&](std::size_t) {
        form.reset();
        EXPECT_EQ(Bytes("JWC_TEMP.TXT"), kHost) << "the dialog leaves the host's file alone";
        const std::optional<std::string> dat = Bytes("k715.dat");
        ASSERT_TRUE(dat) << "the settings file is gone";
        EXPECT_TRUE(*dat == kDat || dat == withPreset || dat == withoutPreset)
            << "neither the old nor a complete new settings file: " << *dat;
      });
  EXPECT_GT(points, 50u);
}

// ---- The library for a tool author ----

TEST_F(AllocationSweepTest, TheLibraryReportsEveryFailureAndStaysUsable) {
  const fs::path model = fs::path(K715_TEST_DATA) / "writeback_model.txt";
  std::optional<JwwGaibu::TJGdata> g;
  bool loaded = false;
  bool saved = false;
  // The names are had before memory fails: a tool author's own allocations are not swept.
  const std::u16string in = model.u16string();
  const std::u16string out = File("out.txt").u16string();
  const auto write = [&](JwwGaibu::TJGdata& data) {
    data.S_Init();
    data.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    data.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    return data.SaveTempFile(out);
  };
  // The complete answers: of the model, and of the model as a failed load leaves it.
  std::optional<std::string> whole;
  std::optional<std::string> initial;
  {
    JwwGaibu::TJGdata data;
    ASSERT_TRUE(data.OpenTempFile(in));
    ASSERT_TRUE(write(data));
    whole = Bytes("out.txt");
    JwwGaibu::TJGdata empty;
    ASSERT_TRUE(write(empty));
    initial = Bytes("out.txt");
  }
  ASSERT_TRUE(whole && initial && whole->size() > initial->size() + 500);
  const auto complete = [&](const std::optional<std::string>& bytes) {
    return bytes == whole || bytes == initial;
  };

  const std::size_t points = Sweep(
      "OpenTempFile, S_EntAll, S_EntAllp, SaveTempFile of every entity kind",
      [&] {
        Clear();
        g.emplace();
        loaded = saved = false;
      },
      [&] {
        try {
          loaded = g->OpenTempFile(in);
        } catch (const std::bad_alloc&) {
          // Documented: not even the initial model could be had.
        }
        try {
          saved = write(*g);
        } catch (const std::bad_alloc&) {
          saved = false;
        }
      },
      [&](std::size_t) {
        if (saved) {
          EXPECT_TRUE(complete(Bytes("out.txt")))
              << "a save said true of an incomplete file: " << Bytes("out.txt").value_or("");
        } else {
          EXPECT_FALSE(fs::exists(File("out.txt"))) << "a failed save left its file";
        }
        if (!loaded) {
          EXPECT_EQ(g->EntN, 0) << "a failed load left part of the model";
        }
        // Usable still: a later save writes a complete file or none, and a new answer is whole.
        fs::remove(File("out.txt"));
        if (g->SaveTempFile(out)) {
          EXPECT_TRUE(complete(Bytes("out.txt")))
              << "a later save wrote an incomplete file: " << Bytes("out.txt").value_or("");
        }
        g->StopJwwGaibu();
        EXPECT_TRUE(write(*g));
        EXPECT_TRUE(complete(Bytes("out.txt")))
            << (loaded ? "loaded: " : "not loaded: ") << Bytes("out.txt").value_or("");
        g.reset();
      });
  EXPECT_GT(points, 50u);
}

}  // namespace
