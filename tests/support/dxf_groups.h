// DXF text written a group at a time, for tests that build a drawing by hand.
#pragma once

#include <string>

namespace dxftest {

// DXF group pairs, code and value, one a line each.
class Groups {
 public:
  Groups& operator()(int code, const std::string& value) {
    text_ += std::to_string(code) + "\n" + value + "\n";
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace dxftest
