// The yardstick of the start-up benchmark: a C++ program that prints one line through
// iostream, linked as a program is by default (libstdc++ and the C library shared).
#include <iostream>

int main() {
  std::cout << "hello\n";
  return 0;
}
