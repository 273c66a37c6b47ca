// libFuzzer entry: any bytes through the binary DXF tokenizer alone.
#include <cstdlib>

#include "exercise_binary_tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!exerciseBinaryTokens(data, size)) std::abort();
  return 0;
}
