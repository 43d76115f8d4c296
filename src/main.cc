// The vortanx program: its command line is the cli library (cli/command.h).
#include <string>
#include <vector>

#include "cli/dispatch.h"

int main(int argc, char** argv) {
  return vortanx::cli::Main(std::vector<std::string>(argv + 1, argv + argc));
}
