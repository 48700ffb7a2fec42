/*
 * Prints one fixed line and returns 0.
 */
#include <cstdio>

int main() {
  std::puts("orbenta");
  return 0;
}
