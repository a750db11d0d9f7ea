#include "frontend/number_words.h"

#include <array>

namespace {

// How a language counts: its words below twenty, its tens, and how a ten and
// a unit (both above nought) make one number.
struct Counting {
  std::string_view language;
  std::array<const char*, 20> small;
  std::array<const char*, 10> tens;
  std::string (*join)(const Counting& c, int ten, int unit);
  /// The round tens that are not simply `tens[ten]`; null where none is.
  const char* (*roundTen)(int ten);
};

std::string joinEnglish(const Counting& c, int ten, int unit) {
  return std::string(c.tens[ten]) + "-" + c.small[unit];
}

// "einundzwanzig": the one loses its s before "und".
std::string joinGerman(const Counting& c, int ten, int unit) {
  return std::string(unit == 1 ? "ein" : c.small[unit]) + "und" + c.tens[ten];
}

// Seventy and ninety count on from sixty and eighty: soixante-douze,
// quatre-vingt-dix-sept; "et" before un and onze but for eighty and ninety.
std::string joinFrench(const Counting& c, int ten, int unit) {
  int rest = ten == 7 || ten == 9 ? unit + 10 : unit;
  const char* sep = (rest == 1 || rest == 11) && ten != 8 && ten != 9 ? " et " : "-";
  return std::string(c.tens[ten]) + sep + c.small[rest];
}

const char* frenchRoundTen(int ten) {
  if (ten == 7) return "soixante-dix";
  if (ten == 8) return "quatre-vingts";
  if (ten == 9) return "quatre-vingt-dix";
  return nullptr;
}

// Twenty and a unit are one word, its accent where the word ends stressed.
std::string joinSpanish(const Counting& c, int ten, int unit) {
  static constexpr std::array<const char*, 10> twenties = {
      "",           "veintiuno",   "veintidós",  "veintitrés", "veinticuatro", "veinticinco",
      "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
  if (ten == 2) return twenties[unit];
  return std::string(c.tens[ten]) + " y " + c.small[unit];
}

const char* noRoundTen(int) { return nullptr; }

constexpr std::array<Counting, 4> kCountings = {{
    {"en",
     {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
      "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
      "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"},
     {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"},
     joinEnglish,
     noRoundTen},
    {"de",
     {"null",     "eins",     "zwei",     "drei",     "vier",     "fünf",    "sechs",
      "sieben",   "acht",     "neun",     "zehn",     "elf",      "zwölf",   "dreizehn",
      "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"},
     {"", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"},
     joinGerman,
     noRoundTen},
    {"fr",
     {"zéro", "un",   "deux",  "trois",  "quatre",   "cinq",   "six",   "sept",     "huit",     "neuf",
      "dix",  "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"},
     {"", "", "vingt", "trente", "quarante", "cinquante", "soixante", "soixante", "quatre-vingt",
      "quatre-vingt"},
     joinFrench,
     frenchRoundTen},
    {"es",
     {"cero",    "uno",    "dos",       "tres",       "cuatro",    "cinco",     "seis",
      "siete",   "ocho",   "nueve",     "diez",       "once",      "doce",      "trece",
      "catorce", "quince", "dieciséis", "diecisiete", "dieciocho", "diecinueve"},
     {"", "", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"},
     joinSpanish,
     noRoundTen},
}};

}  // namespace

std::string numberInWords(int n, std::string_view language) {
  if (n < 0 || n > 99) return std::to_string(n);
  const Counting* c = &kCountings[0];  // English for a language it does not know
  for (const Counting& k : kCountings)
    if (k.language == language) c = &k;
  if (n < 20) return c->small[n];
  int ten = n / 10, unit = n % 10;
  if (unit != 0) return c->join(*c, ten, unit);
  const char* round = c->roundTen(ten);
  return round ? round : c->tens[ten];
}
