#pragma once
// What a script line's arguments mean, as `planar16 run --help` lists them: each
// operation's parameters by their names in the OperationTable, and after a parameter
// whose name does not say it all, a short note in parentheses:
//
//   thick_line x1 y1 x2 y2 width mode (0 outline, 1 square ends, 2 round ends)
//
// The notes are the runner's own: the driver, in whatever form, carries none of them.
#include <span>
#include <string>
#include <string_view>

#include "planar16/entry/operation_table.hpp"

namespace planar16::runner {

struct ArgumentNote {
  std::string_view operation;
  std::string_view parameter;  // a written parameter of the operation; empty: after them all
  std::string_view note;
};

// Every operation with written parameters has one note at least.
extern const std::span<const ArgumentNote> kArgumentNotes;

// "  thick_line x1 y1 x2 y2 width mode (0 outline, ...)", and after "->" the fields its
// line prints; "<name>" is a far address. Ends with a newline.
std::string operation_help(const OperationInfo& op);

}  // namespace planar16::runner
