#ifndef TESTS_UNIT_OUTPUTSCENARIOS_H
#define TESTS_UNIT_OUTPUTSCENARIOS_H

// The output commands' tests as scenarios: what a caller does right after S_Init, and the lines it
// must leave buffered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TJGdata/JwwGaibu.h"

namespace JwwGaibu::output_test {

using Lines = std::vector<std::u16string>;

// The buffered lines t_Mem[0..t_MemN).
inline Lines SentLines(const TJGdata& g) {
  return Lines(g.t_Mem.begin(), g.t_Mem.begin() + g.t_MemN);
}

struct Scenario {
  const char* name;
  void (*act)(TJGdata&);
  Lines want;
};

inline void RunScenarios(const std::vector<Scenario>& cases) {
  for (const Scenario& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata g;
    g.S_Init();
    c.act(g);
    EXPECT_EQ(SentLines(g), c.want);
  }
}

}  // namespace JwwGaibu::output_test

#endif  // TESTS_UNIT_OUTPUTSCENARIOS_H
