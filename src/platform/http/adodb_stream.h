// Adodb.Stream stand-in, the part the fetch routines use: write bytes, switch to text and read
// them back decoded by a named character set (ICU converters; GBK names use Windows' table).
#pragma once
#include "platform/text.h"

#include <memory>
#include <string>

namespace adodb {

constexpr int adTypeBinary = 1;
constexpr int adTypeText = 2;
constexpr int adModeReadWrite = 3;

class Stream {
  public:
    int Type = adTypeBinary;
    int Mode = 0;
    long Position = 0;
    Text Charset = "unicode";

    void Open() { open_ = true; }
    void Write(const ByteSet& bytes);
    // The bytes from Position on, decoded by Charset, as GBK text ('?' for what GBK lacks).
    // An unknown character set gives the empty text.
    Text ReadText();
    void Close();

  private:
    bool open_ = false;
    ByteSet data_;
};

// "Adodb.Stream" (any case) gives a stream; anything else null.
std::unique_ptr<Stream> create_object(const Text& progid);

// Bytes in a named character set to UTF-16; false when the name is unknown.
bool decode_charset(const ByteSet& bytes, const std::string& charset, std::u16string* out);

} // namespace adodb
