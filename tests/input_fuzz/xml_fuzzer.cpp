// libFuzzer entry: any bytes through the exercise of exercise_inputs.h for this kind of input.
#include <cstdlib>

#include "exercise_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzzinputs::exerciseXml(data, size)) std::abort();
  return 0;
}
