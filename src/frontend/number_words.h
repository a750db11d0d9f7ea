// Numbers from 0 to 99 written out in the words of a shipped language, for
// the grown-ups' gate: a sum in words is read by a grown-up at once and by a
// small child not at all.
#pragma once
#include <string>
#include <string_view>

/// `n` (0 .. 99) in words: "forty-seven", "siebenundvierzig",
/// "quarante-sept", "cuarenta y siete". An unknown language gets English;
/// a number out of range its digits.
std::string numberInWords(int n, std::string_view language);
