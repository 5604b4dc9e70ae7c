#include <cstdio>

#include "lib/run.hpp"

namespace depot {

int run(int, char**) {
  std::fputs("Depot One desktop failed: the window shell is not built yet\n", stderr);
  return 1;
}

}  // namespace depot
