// Parsing a generated 50 MB JSON file with JsonDocument.parse_text and walking every node,
// against Python's json.loads (python3 as a subprocess timing itself) and simdjson's DOM parse
// on the same file. The summary at the end gives the speed ratios; goals: at least 2x Python
// and at least 0.25x simdjson.
// links: toolbox_regexjson simdjson
#include "bench_json_sample.h"
#include "regexjson/json_document.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// 50 MiB, that is 52,428,800 bytes.
const std::size_t kTargetBytes = 50u << 20;

std::string generate() {
    return bench_json_sample(kTargetBytes);
}

const std::string& file_path() {
    // Writes the file once per process, replacing one left by an earlier run. The temporary stream
    // is closed at the end of its statement, so the file is complete when the path is handed out.
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "bench_json_50mb.json").string();
        std::ofstream(p, std::ios::binary) << generate();
        return p;
    }();
    return path;
}

const std::string& file_text() {
    // Read back from the file, so the two in-process parsers get the same bytes that Python opens
    // by path.
    static const std::string text = [] {
        std::ifstream in(file_path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }();
    return text;
}

// Filled by note and read by main, so the key strings must be the same in both places.
std::map<std::string, double> g_best; // seconds per parse, best iteration

void note(const std::string& name, double seconds) {
    // Uses find because operator[] would insert 0 for a new name, and no measured time could be
    // lower than that.
    auto it = g_best.find(name);
    if (it == g_best.end() || seconds < it->second) g_best[name] = seconds;
}

// Every node once: containers through their lists, scalars by their bytes.
std::size_t walk(const JsonDocument& d) {
    // The sum has no meaning of its own; it depends on every value visited, so the compiler can't
    // drop the walk. Key indexes, element lists and nodes are all numbered from 1.
    std::size_t sum = 0;
    for (int k = 1; k <= d.key_index_count(); ++k)
        for (const auto& e : d.key_index(k).entries())
            sum += e.name.size() + std::size_t(e.node);
    for (int a = 1; a <= d.element_list_count(); ++a)
        for (int n : d.element_list(a).nodes())
            sum += std::size_t(n);
    for (int n = 1; n <= d.node_count(); ++n) {
        const JsonNode& nd = d.node(n);
        sum += std::size_t(nd.type + (nd.end - nd.start));
    }
    return sum;
}

void BM_JsonDocument_parse_text_walk(benchmark::State& state) {
    const std::string& text = file_text();
    // One document is reused for all iterations, just as the simdjson benchmark reuses its parser.
    JsonDocument d;
    for (auto _ : state) {
        // The clock covers the parse and the walk; the check for failure comes after it has
        // stopped.
        auto t0 = std::chrono::steady_clock::now();
        bool ok = d.parse_text(text);
        std::size_t sum = walk(d);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!ok) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(s);
        note("JsonDocument", s);
    }
    state.counters["nodes"] = d.node_count();
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

std::size_t walk_simd(simdjson::dom::element e) {
    // Recurses into containers, adding 1 per array element and the key length per object field.
    // For [1,"ab"] the number gives 1 + 1 and the string 1 + 2, in total 5.
    std::size_t sum = 0;
    switch (e.type()) {
    case simdjson::dom::element_type::ARRAY:
        for (auto c : simdjson::dom::array(e))
            sum += 1 + walk_simd(c);
        break;
    case simdjson::dom::element_type::OBJECT:
        for (auto f : simdjson::dom::object(e))
            sum += f.key.size() + walk_simd(f.value);
        break;
    case simdjson::dom::element_type::STRING:
        sum += std::string_view(e).size();
        break;
    // Numbers, booleans and null.
    default:
        sum += 1;
    }
    return sum;
}

void BM_simdjson_dom_parse_walk(benchmark::State& state) {
    // simdjson reads in blocks that may run past the end of the text, so it needs this padded
    // copy, made before the timing starts.
    simdjson::padded_string text(file_text());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The element refers to memory of the parser, so it must be walked before the next parse
        // replaces the document.
        simdjson::dom::element root;
        auto err = parser.parse(text).get(root);
        // After an error root refers to no document and must not be walked.
        std::size_t sum = err ? 0 : walk_simd(root);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (err) state.SkipWithError("simdjson failed");
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(s);
        note("simdjson", s);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

// python3 times json.loads itself; the subprocess start is not counted.
void BM_python_json_loads(benchmark::State& state) {
    // The shell sees the script in double quotes, so the Python code itself uses single quotes.
    // The path arrives as sys.argv[1], and the file is read before the clock starts, leaving only
    // json.loads in the printed time.
    const std::string cmd = "python3 -c \"import json,sys,time\n"
                            "b=open(sys.argv[1],'rb').read()\n"
                            "t=time.perf_counter(); o=json.loads(b); print(time.perf_counter()-t)\" " +
                            file_path();
    for (auto _ : state) {
        // Stays 0 if the process can't be started or prints no number, and the check below treats
        // that as failure.
        double s = 0;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%lf", &s) != 1) s = 0;
            pclose(p);
        }
        if (s <= 0) {
            state.SkipWithError("python3 did not run");
            // Leaves before note is called, since a time of 0 would stay the best and spoil the
            // ratio in the summary.
            break;
        }
        state.SetIterationTime(s);
        note("python", s);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * file_text().size()));
}

// With manual time the library uses the seconds given to SetIterationTime instead of its own
// clock.
BENCHMARK(BM_JsonDocument_parse_text_walk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_simdjson_dom_parse_walk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_python_json_loads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Takes the benchmark flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    file_text(); // generate outside the timings
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter on the command line may leave some benchmarks out, so each ratio is printed only
    // when both of its times exist.
    if (g_best.count("JsonDocument")) {
        double ours = g_best["JsonDocument"];
        std::printf("\nJsonDocument %.1f ms on %.1f MB\n", ours * 1e3,
                    double(file_text().size()) / (1 << 20));
        // The other time divided by ours, so above 1 means JsonDocument is faster: 300 ms against
        // 100 ms prints 3.00x. The Python time covers json.loads alone, while ours includes the
        // walk.
        if (g_best.count("python"))
            std::printf("  vs python json.loads: %.2fx as fast (goal >= 2)\n", g_best["python"] / ours);
        if (g_best.count("simdjson"))
            std::printf("  vs simdjson DOM:      %.2fx as fast (goal >= 0.25)\n", g_best["simdjson"] / ours);
    }
    return 0;
}
