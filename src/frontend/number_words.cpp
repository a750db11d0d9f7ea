#include "frontend/number_words.h"

#include <array>

namespace {
using Words = std::array<const char*, 20>;
using Tens = std::array<const char*, 10>;

std::string english(int n) {
  static constexpr Words small = {"zero",    "one",     "two",       "three",    "four",
                                  "five",    "six",     "seven",     "eight",    "nine",
                                  "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                  "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static constexpr Tens tens = {"",      "",      "twenty",  "thirty", "forty",
                                "fifty", "sixty", "seventy", "eighty", "ninety"};
  if (n < 20) return small[n];
  return std::string(tens[n / 10]) + (n % 10 ? std::string("-") + small[n % 10] : "");
}

std::string german(int n) {
  static constexpr Words small = {"null",     "eins",     "zwei",     "drei",     "vier",
                                  "fünf",     "sechs",    "sieben",   "acht",     "neun",
                                  "zehn",     "elf",      "zwölf",    "dreizehn", "vierzehn",
                                  "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
  static constexpr Tens tens = {"",        "",        "zwanzig", "dreißig", "vierzig",
                                "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
  if (n < 20) return small[n];
  if (n % 10 == 0) return tens[n / 10];
  // "einundzwanzig": the one loses its s before "und".
  std::string unit = n % 10 == 1 ? "ein" : small[n % 10];
  return unit + "und" + tens[n / 10];
}

std::string french(int n) {
  static constexpr Words small = {"zéro",     "un",     "deux",  "trois",    "quatre",   "cinq",    "six",
                                  "sept",     "huit",   "neuf",  "dix",      "onze",     "douze",   "treize",
                                  "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
  static constexpr Tens tens = {"",          "",         "vingt",    "trente",       "quarante",
                                "cinquante", "soixante", "soixante", "quatre-vingt", "quatre-vingt"};
  if (n < 20) return small[n];
  int t = n / 10, rest = n % 10;
  // Seventy and ninety count on from sixty and eighty: soixante-douze, quatre-vingt-dix-sept.
  if (t == 7 || t == 9) rest += 10;
  if (rest == 0) return t == 8 ? "quatre-vingts" : tens[t];
  if ((rest == 1 || rest == 11) && t != 8 && t != 9) return std::string(tens[t]) + " et " + small[rest];
  return std::string(tens[t]) + "-" + small[rest];
}

std::string spanish(int n) {
  static constexpr Words small = {"cero",   "uno",       "dos",        "tres",      "cuatro",
                                  "cinco",  "seis",      "siete",      "ocho",      "nueve",
                                  "diez",   "once",      "doce",       "trece",     "catorce",
                                  "quince", "dieciséis", "diecisiete", "dieciocho", "diecinueve"};
  static constexpr Words twenties = {"veinte",
                                     "veintiuno",
                                     "veintidós",
                                     "veintitrés",
                                     "veinticuatro",
                                     "veinticinco",
                                     "veintiséis",
                                     "veintisiete",
                                     "veintiocho",
                                     "veintinueve",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     ""};
  static constexpr Tens tens = {"",          "",        "veinte",  "treinta", "cuarenta",
                                "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
  if (n < 20) return small[n];
  if (n < 30) return twenties[n - 20];
  return std::string(tens[n / 10]) + (n % 10 ? std::string(" y ") + small[n % 10] : "");
}
}  // namespace

std::string numberInWords(int n, std::string_view language) {
  if (n < 0 || n > 99) return std::to_string(n);
  if (language == "de") return german(n);
  if (language == "fr") return french(n);
  if (language == "es") return spanish(n);
  return english(n);
}
