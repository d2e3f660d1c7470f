#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace koveta::testing {

// The whole file, through C stdio, which every target's library has (the
// wasm32 one has no fstream); empty when it cannot be opened.
inline std::string wholeFile(const char* path) {
  std::string bytes;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  char chunk[4096];
  while (file) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  return bytes;
}

}  // namespace koveta::testing
