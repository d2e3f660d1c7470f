#pragma once

#include <cstdint>
#include <string_view>

namespace koveta::reference {

// The run-time error messages as the program must show them, typed in here
// independently of the product table: the model's reports and the tests of
// the product's table both read them from here. Numbers not listed are
// "Unprintable error".
struct ExpectedMessage {
  std::uint8_t number;
  std::string_view text;
};

inline constexpr ExpectedMessage expectedRunErrorMessages[] = {
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {25, "Device fault"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {255, "Unprintable error"},
};

}  // namespace koveta::reference
