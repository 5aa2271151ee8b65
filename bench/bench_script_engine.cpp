// links: toolbox_script
// A new ScriptEngine loading the CryptoJS components (about 120 KB) and one AES-CBC encryption.
// Goal: at most 20 ms per iteration. The components are read from TOOLBOX_CRYPTOJS_DIR (the
// crypto-js package folder of the pinned npm install).
#include "script/script_engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace {

Text load_cryptojs() {
    const char* dir = std::getenv("TOOLBOX_CRYPTOJS_DIR");
    if (!dir) return {};
    const char* parts[] = {
        "core",         "enc-base64",   "md5",          "evpkdf",           "cipher-core",    "aes",
        "tripledes",    "mode-cfb",     "mode-ctr",     "mode-ctr-gladman", "mode-ecb",       "mode-ofb",
        "pad-ansix923", "pad-iso10126", "pad-iso97971", "pad-nopadding",    "pad-zeropadding"};
    Text all;
    for (const char* p : parts) {
        std::ifstream in(std::string(dir) + "/" + p + ".js", std::ios::binary);
        if (!in) return {};
        std::ostringstream s;
        s << in.rdbuf();
        all += s.str() + "\n";
    }
    return all;
}

const char* kEncrypt = "function AES_Encrypt(word){"
                       "var key = CryptoJS.enc.Utf8.parse('1234567890abcdef');"
                       "var iv = CryptoJS.enc.Utf8.parse('abcdef1234567890');"
                       "return CryptoJS.AES.encrypt(CryptoJS.enc.Utf8.parse(word), key,"
                       "{iv: iv, mode: CryptoJS.mode.CBC, padding: CryptoJS.pad.Pkcs7}).toString();}";

void BM_NewEngineCryptoJsAesCbc(benchmark::State& state) {
    static const Text library = load_cryptojs();
    if (library.empty()) {
        state.SkipWithError("set TOOLBOX_CRYPTOJS_DIR to the crypto-js package folder");
        return;
    }
    for (auto _ : state) {
        ScriptEngine engine;
        engine.execute_statement(library + kEncrypt);
        Text out = engine.run("AES_Encrypt", "hello world");
        if (out.empty()) {
            state.SkipWithError("encryption failed");
            return;
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["script_KB"] = static_cast<double>(library.size()) / 1024;
    // Dropped engines must not pile up: the peak stays near one engine's size however many ran.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_NewEngineCryptoJsAesCbc)->Unit(benchmark::kMillisecond);

// The part a fresh realm costs alone.
void BM_NewEngineOnly(benchmark::State& state) {
    for (auto _ : state) {
        ScriptEngine engine;
        benchmark::DoNotOptimize(engine.eval("1"));
    }
}
BENCHMARK(BM_NewEngineOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
