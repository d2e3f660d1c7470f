// The start-up reference: a minimal C++ program that opens the three files
// an empty run opens and prints its two lines, with the standard library's
// streams. Linked like the converter, so the two differ only in their own work.

#include <fstream>
#include <iostream>

int main() {
  std::fstream receive("KOVETARX.BIN",
                       std::ios::in | std::ios::out | std::ios::app | std::ios::binary);
  std::fstream transmit("KOVETATX.BIN",
                        std::ios::in | std::ios::out | std::ios::app | std::ios::binary);
  std::ifstream list("koveta.chn", std::ios::binary);
  std::cout << "\r\n" << std::flush;
  std::cout << " 0 \r\n" << std::flush;
  return 0;
}
