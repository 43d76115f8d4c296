// The command line of vortanx (filled in as the program's commands land).
#include <cstdio>

int main() {
  std::puts("vortanx 2.0.0");
  return 0;
}
