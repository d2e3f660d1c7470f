#pragma once

namespace koveta {

// Case changes of the 26 ASCII letters only; every other byte stays as it is,
// whatever the host's locale.
constexpr char asciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace koveta
