// The baseline of a whole run of the tool: a trivial C++ program, built and linked as k715 is,
// that starts, touches the standard library and ends.

#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> params(argv, argv + argc);
  return params.size() > 100 ? 1 : 0;
}
