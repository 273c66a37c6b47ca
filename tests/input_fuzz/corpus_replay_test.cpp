// Replays the fuzz corpora of the inputs read from outside (seeds of each kind, and any input that once broke a
// promise) in every test run, each through what its fuzzer does with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "exercise_inputs.h"

namespace {

void replay(const std::string& kind, bool (*exercise)(const std::uint8_t*, std::size_t)) {
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QUODL_FUZZ_CORPUS_DIR) + "/" + kind)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_TRUE(exercise(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ++files;
  }
  EXPECT_GT(files, 0u);
}

TEST(InputFuzzCorpus, EveryInputIsReadOrRefusedCleanly) {
  replay("xml", fuzzinputs::exerciseXml);
  replay("json", fuzzinputs::exerciseJson);
  replay("pdf", fuzzinputs::exercisePdf);
  replay("pending_job", fuzzinputs::exercisePendingJob);
}

// The seeds are read, not only refused: the fuzzers start from inputs that reach past the first check.
TEST(InputFuzzCorpus, TheSeedsAreRead) {
  const auto bytes = [](const std::string& name) {
    std::ifstream in(std::string(QUODL_FUZZ_CORPUS_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_TRUE(foundation::parseXml(bytes("xml/package.xml")));
  EXPECT_TRUE(foundation::parseJson(bytes("json/object.json")));
  const std::filesystem::path pdf = std::filesystem::path(QUODL_FUZZ_CORPUS_DIR) / "pdf/one-page.pdf";
  std::string error;
  const auto document = graphics::PdfDocument::open(pdf, &error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->pageCount(), 1u);
  VexBatchPrintPendingJob job;
  ASSERT_TRUE(fuzzinputs::loadPendingJob(bytes("pending_job/split-running.json"), job));
  EXPECT_EQ(job.pages.size(), 2u);
  // Its journal says a page is done, and no PDF of it is on disk: the job is refused, never resumed on a guess.
  EXPECT_FALSE(fuzzinputs::loadPendingJob(bytes("pending_job/with-journal"), job));
}

}  // namespace
