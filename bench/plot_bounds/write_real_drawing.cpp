// Writes one of bench/'s large real drawings for the plot-bounds comparison to plot:
//   bench_write_real_drawing large PATH    a ~52 MB plan of thousands of title-block frames in model space
//   bench_write_real_drawing sheets PATH   100 dense plan sheets side by side in model space
#include <cstdio>
#include <string>

#include "../cad_dxf/large_dxf_writer.h"
#include "../cad_render/sheet_drawing.h"

int main(int argc, char** argv) {
  const std::string kind = argc == 3 ? argv[1] : "";
  bool written = false;
  if (kind == "large") {
    written = writeLargeDxf(argv[2], 52ull * 1000 * 1000) > 0;
  } else if (kind == "sheets") {
    written = writeSheetDrawing(argv[2], 100).bytes > 0;
  } else {
    std::fprintf(stderr, "usage: bench_write_real_drawing large|sheets PATH\n");
    return 2;
  }
  if (!written) std::fprintf(stderr, "could not write %s\n", argv[2]);
  return written ? 0 : 1;
}
