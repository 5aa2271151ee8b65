// links: toolbox_codec toolbox_script
// One click of "加密": build the CryptoJS script, a new ScriptEngine, run the script, call the
// encrypt procedure (goal: at most 20 ms).
#include "codec/cryptojs.h"
#include "script/script_engine.h"

#include <benchmark/benchmark.h>

namespace {

void click(benchmark::State& state,
           Text (*build)(const Text&, const Text&, const Text&, const Text&, const Text&, const Text&,
                         const Text&, int),
           const char* procedure, const char* key, const char* iv) {
    for (auto _ : state) {
        ScriptEngine engine;
        Text script = build(key, iv, "Hex", "Utf8", "CBC", "Pkcs7", "Hex", 0);
        engine.execute_statement(script);
        Text r = engine.run(procedure, "一段待加密的文本 with some ASCII");
        if (r.empty()) state.SkipWithError("the encryption gave nothing");
        benchmark::DoNotOptimize(r);
    }
}

void BM_EncryptClickAes(benchmark::State& state) {
    click(state, cipher_cryptojs_aes_code, "AES_Encrypt", "000102030405060708090a0b0c0d0e0f",
          "zkxjclvbnmqaplso");
}
void BM_EncryptClickTripleDes(benchmark::State& state) {
    click(state, cipher_cryptojs_tripledes_code, "TripleDES_Encrypt",
          "0123456789abcdeffedcba987654321089abcdef01234567", "12345678");
}

} // namespace

BENCHMARK(BM_EncryptClickAes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptClickTripleDes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
