// The binary memory image of a variable list.
//
// Layout (integers little-endian):
//   list  := count:int32, count entries
//   entry := kind:int16 (1 atom, 2 field), name length:int32 (1 to 255),
//            name bytes, type code:int16, payload, [field part]
//   payload by type code: -500 a nested list, -13 a text length:int32, the
//            text bytes and a NUL byte, -12 a double, -11 one byte (1 true),
//            other codes nothing
//   field part := flag byte, reference length:int32 (0 to 99), reference bytes
//
// The reader checks every length against what is left before it uses it and
// stops at the first damage: it shows the damage as an information message and
// answers false; what it read before the damage stays in the list. An entry
// whose name length is outside 1 to 255 is only left out: it is reported the
// same way, the entries after it are read, and the answer is false. Nesting is
// bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TVar_Col;
class TAtom;

// Nested variable lists deeper than this are damage.
constexpr int32_t MaxLispImageDepth = 64;

// The image size of List.
size_t LispImageSize(const TVar_Col& List);
size_t LispImageSize(const TAtom& Atom);
// The image of List.
std::vector<uint8_t> WriteLispImage(const TVar_Col& List);
// Reads an image into List (added to what it holds); false at damage.
bool ReadLispImage(const uint8_t* Data, size_t Size, TVar_Col& List);
bool ReadLispImage(const std::vector<uint8_t>& Image, TVar_Col& List);
// The names of the lists being loaded (the load's name stack), outermost first.
const std::vector<std::string>& LispImageNameStack();
