#pragma once
// Text of a DXF file to host text: UTF-8 from R2007 on, the drawing's code page before, and the \U+XXXX and
// \M+NXXXX escapes in any version; a text entity's contents also their control characters, which DXF writes as
// a caret and a letter. Internal to the DXF reader.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cad/db/names.h"

struct UConverter;

namespace cad::dxf {

// Text is cut to this many bytes as it is decoded: a text's contents many times what any text draws (the renderer
// draws kMostTextCharacters of it and says so), so that a cut text still says it was cut; about what the host's
// own text editing holds; and far past any name, which the reader refuses long before (kLongestName).
inline constexpr std::size_t kMostTextBytes = std::size_t{1} << 20;

class TextDecoder {
 public:
  TextDecoder() = default;
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // From the header's $ACADVER ("AC1032") and $DWGCODEPAGE ("ANSI_936"); either may be empty.
  void configure(std::string_view acadVersion, std::string_view codePage);
  std::wstring decode(std::string_view raw);
  // The contents of a text, multiline text or attribute: decoded, and ^I (a tab), ^J (a line feed), ^M and the
  // other control characters read, "^ " a caret.
  std::wstring contents(std::string_view raw);
  // A name many objects repeat (a text style), decoded once and pooled. Without a pool: the shared one.
  Name name(std::string_view raw);
  void poolNamesIn(NamePool& pool) { pool_ = &pool; }
  // Before the raw texts names were looked up by go away.
  void forgetNames() { names_.clear(); }

 private:
  enum class Mode { kUtf8, kCodePage, kLatin1, kGuess };
  std::wstring bytesToWide(std::string_view raw);
  void decodeEscapes(std::wstring& text);
  UConverter* converterFor(const std::string& icuName);
  UConverter* codePageConverter(std::string_view codePage);
  Mode mode_ = Mode::kGuess;
  UConverter* pageConverter_ = nullptr;  // owned by converters_
  std::string utf8FilePage_;             // a UTF-8 file's declared page, until text needs it
  std::map<std::string, UConverter*> converters_;
  NamePool* pool_ = nullptr;
  std::unordered_map<std::string_view, Name> names_;  // raw text (in the file, which outlives this) → name
};

}  // namespace cad::dxf
