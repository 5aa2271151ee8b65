#include "platform/http/adodb_stream.h"
#include "platform/codepage.h"
#include "platform/http/http_common.h"

#include <unicode/ucnv.h>

namespace adodb {

bool decode_charset(const ByteSet& bytes, const std::string& charset, std::u16string* out) {
    std::string name = charset;
    // Web pages' GBK family means Windows' code page 936.
    if (http_common::equal_nocase(name, "gbk") || http_common::equal_nocase(name, "gb2312") ||
        http_common::equal_nocase(name, "x-gbk") || http_common::equal_nocase(name, "cp936")) {
        *out = codepage::MultiByteToWideChar(
            936, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return true;
    }
    if (http_common::equal_nocase(name, "big5")) {
        *out = codepage::MultiByteToWideChar(
            950, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return true;
    }
    if (http_common::equal_nocase(name, "unicode")) name = "UTF-16LE";
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(name.c_str(), &err);
    if (U_FAILURE(err) || !conv) return false;
    out->assign(bytes.size() * 2 + 2, u'\0');
    err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out->data()), int32_t(out->size()),
                              reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), &err);
    ucnv_close(conv);
    if (U_FAILURE(err)) return false;
    out->resize(std::size_t(n));
    // A byte-order mark is not part of the text.
    if (!out->empty() && (*out)[0] == u'\uFEFF') out->erase(0, 1);
    return true;
}

void Stream::Write(const ByteSet& bytes) {
    if (!open_) return;
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    Position = long(data_.size());
}

Text Stream::ReadText() {
    if (!open_ || Type != adTypeText) return {};
    std::size_t from = Position < 0 ? 0 : std::min<std::size_t>(std::size_t(Position), data_.size());
    ByteSet rest(data_.begin() + long(from), data_.end());
    std::u16string wide;
    if (!decode_charset(rest, Charset, &wide)) return {};
    Position = long(data_.size());
    return codepage::WideCharToMultiByte(936, wide);
}

void Stream::Close() {
    open_ = false;
    data_.clear();
    Position = 0;
}

std::unique_ptr<Stream> create_object(const Text& progid) {
    if (!http_common::equal_nocase(progid, "Adodb.Stream")) return nullptr;
    return std::make_unique<Stream>();
}

} // namespace adodb
