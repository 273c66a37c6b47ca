// The floor under a plot's cost per drawn item: writing the items' PDF operators once into a buffer, as plain
// text with two decimals, and nothing else (no drawing list, no cairo, no compression, no file).
//
//     bench_pdf_operators KIND COUNT
//
// KIND is line ("x y m x y l S"), circle (a move and four curves, then S), vertex (" x y l" of a long
// polyline), curve (" x y x y x y c", a spline's piece), character (a glyph's two hex bytes in a TJ array) or dash (a line of its own, as a hatch dash is).
// Prints the nanoseconds and bytes an item takes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Appends a number as a PDF writes it: at most two decimals, no trailing zeros.
void number(std::string& out, double v) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "%.2f", v);
  while (n > 0 && text[n - 1] == '0') --n;
  if (n > 0 && text[n - 1] == '.') --n;
  out.append(text, static_cast<std::size_t>(n));
  out += ' ';
}

void item(std::string& out, const std::string& kind, long k) {
  const double x = static_cast<double>(k % 1000) * 1.19, y = static_cast<double>(k / 1000 % 1000) * 0.84;
  if (kind == "line" || kind == "dash") {
    number(out, x), number(out, y), out += "m ";
    number(out, x + 0.7), number(out, y + 0.7), out += "l S\n";
  } else if (kind == "circle") {
    number(out, x + 0.4), number(out, y), out += "m ";
    for (int quarter = 0; quarter < 4; ++quarter) {
      for (int point = 0; point < 3; ++point) number(out, x + 0.1 * point), number(out, y + 0.1 * quarter);
      out += "c ";
    }
    out += "S\n";
  } else if (kind == "vertex") {
    number(out, x), number(out, y), out += "l\n";
  } else if (kind == "curve") {
    for (int point = 0; point < 3; ++point) number(out, x + 0.1 * point), number(out, y + 0.2 * point);
    out += "c\n";
  } else {
    static const char kHex[] = "0123456789abcdef";
    out += '<';
    out += kHex[(k >> 4) & 15];
    out += kHex[k & 15];
    out += '>';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s line|circle|vertex|curve|character|dash COUNT\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  const long count = std::atol(argv[2]);
  if (count <= 0) return 2;
  const auto start = std::chrono::steady_clock::now();
  std::string out;
  for (long k = 0; k < count; ++k) item(out, kind, k);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f ns %.1f bytes\n", seconds * 1e9 / static_cast<double>(count),
              static_cast<double>(out.size()) / static_cast<double>(count));
  return 0;
}
