// Stand-in for the COM object "WinHttp.WinHttpRequest.5.1": its methods and properties under
// their COM names. Texts are GBK as the automation layer hands them over; a string body goes
// out as UTF-8 and ResponseText decodes by the response's charset (UTF-8 when none), as the
// object does. A failing call returns normally; LastErrorNumber/LastErrorText tell why.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <map>
#include <memory>
#include <variant>

namespace winhttp_com {

using HRESULT = std::int32_t;

// WinHttpRequestOption indexes.
constexpr int WinHttpRequestOption_UserAgentString = 0;
constexpr int WinHttpRequestOption_URL = 1;
constexpr int WinHttpRequestOption_SslErrorIgnoreFlags = 4;
constexpr int WinHttpRequestOption_EnableRedirects = 6;
constexpr int WinHttpRequestOption_MaxAutomaticRedirects = 13;

constexpr int HTTPREQUEST_PROXYSETTING_DEFAULT = 0;
constexpr int HTTPREQUEST_PROXYSETTING_DIRECT = 1;
constexpr int HTTPREQUEST_PROXYSETTING_PROXY = 2;
constexpr int HTTPREQUEST_SETCREDENTIALS_FOR_SERVER = 0;
constexpr int HTTPREQUEST_SETCREDENTIALS_FOR_PROXY = 1;

// An Option value or a header value as the automation layer passes it.
using Variant = std::variant<std::monostate, long, bool, Text, ByteSet>;

class WinHttpRequest {
  public:
    WinHttpRequest();
    ~WinHttpRequest();

    void Open(const Text& method, const Text& url, bool async = false);
    void SetRequestHeader(const Text& name, const Variant& value);
    void Send();
    void Send(const Text& body);
    void Send(const ByteSet& body);
    bool WaitForResponse(long seconds = -1);
    void Abort();
    void SetTimeouts(long resolve, long connect, long send, long receive);
    void SetProxy(int setting, const Text& server = {}, const Text& bypass = {});
    void SetCredentials(const Text& user, const Text& password, int flags);
    void SetClientCertificate(const Text& name);
    void SetAutoLogonPolicy(int policy);
    Text GetAllResponseHeaders();
    Text GetResponseHeader(const Text& name);

    Variant Option(int index) const;
    void set_Option(int index, const Variant& value);
    // The body as the object holds it, until the next Open or Send.
    const ByteSet& ResponseBody() const;
    Text ResponseText();
    ByteSet ResponseStream();
    long Status();
    Text StatusText();

    HRESULT LastErrorNumber() const { return hr_; }
    Text LastErrorText() const { return error_text_; }

  private:
    struct State;
    void send_body(const ByteSet& body);
    void fail(HRESULT hr);
    std::unique_ptr<State> s_;
    HRESULT hr_ = 0;
    Text error_text_;
};

using WinHttpRequestPtr = std::shared_ptr<WinHttpRequest>;

// "WinHttp.WinHttpRequest.5.1" (any case) gives a new object; any other ProgID null.
WinHttpRequestPtr create_object(const Text& progid);

// The apartment calls the object's clients make; nothing to set up here.
inline HRESULT CoInitialize(void*) {
    return 0;
}
inline void CoUninitialize() {}

} // namespace winhttp_com
