#pragma once
// Private to the PDF library: content streams whose coordinates carry only the digits a plot resolves.

#include <qpdf/Pipeline.hh>

#include <cstddef>
#include <string>
#include <vector>

namespace graphics {

// Passes content on to the next stage with the operands of path construction (m l c v y re), line widths and
// the text matrix's origin written to 0.01 point on the page (a third of 0.01 mm), whatever "cm" scales the
// space by; every other byte passes as it came. Reads the content as it streams through, holding no more than
// the operator it is in.
class CoordinateRounding final : public Pipeline {
 public:
  explicit CoordinateRounding(Pipeline* next);
  void write(unsigned char const* data, std::size_t length) override;
  void finish() override;

 private:
  struct Number {
    std::size_t begin, end;
    bool real;
  };
  // Writes each complete operator with its operands; at the end, the rest as it is.
  void consume(bool atEnd);
  void writeOperation(std::size_t begin, std::size_t end, std::string_view op);
  void concat();
  void scaleChanged();
  void flush();

  std::string input_;   // from the start of the operator being read
  std::string output_;  // written on in large pieces
  std::vector<Number> numbers_;
  bool imageData_ = false;  // the next operands are an inline image's bytes
  double scale_ = 1;
  int decimals_ = 2;
  std::vector<double> saved_;
};

}  // namespace graphics
