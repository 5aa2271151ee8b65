// links: toolbox_regexjson toolbox_platform_regexp PkgConfig::PCRE2
// Link extraction over 10 MB of GBK HTML: RegexObject (GBK in, texts and byte positions out)
// against raw PCRE2 JIT on the UTF-8 form and against node's RegExp on the same UTF-8 text.
// Goals: RegexObject at least as fast as node, and at least half as fast as raw PCRE2 JIT.
// Then a pattern that backtracks heavily at every match, which the call's budget must stop.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/codepage.h"
#include "regexjson/regex_object.h"

#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char* kPattern = R"re(<a[^>]*href="([^"]*)")re";

const std::string& html_utf8() {
    static const std::string text = [] {
        std::string s;
        const char* words[] = {"新闻", "体育", "财经", "科技", "娱乐", "汽车", "房产", "教育"};
        unsigned n = 0;
        while (s.size() < 10u * 1024 * 1024) {
            ++n;
            s += "<div class=\"item\"><p>第" + std::to_string(n) + "条：" + words[n % 8] +
                 "频道的今日要闻，点击查看详情。</p>\n";
            s += "  <a class=\"link\" target=\"_blank\" href=\"http://www.example.com/" +
                 std::string(words[(n / 8) % 8]) + "/" + std::to_string(n) + ".html\">" + words[n % 8] +
                 "</a> <span>评论(" + std::to_string(n % 97) + ")</span></div>\n";
        }
        return s;
    }();
    return text;
}

const Text& html_gbk() {
    static const Text text = codepage::utf8_to_gbk(html_utf8());
    return text;
}

void BM_RegexObjectGbk(benchmark::State& state) {
    const Text& html = html_gbk();
    Text pattern = codepage::utf8_to_gbk(kPattern);
    std::size_t found = 0;
    for (auto _ : state) {
        RegexObject r;
        r.execute(pattern, html, true, true, true);
        int n = r.match_count();
        for (int i = 1; i <= n; ++i) {
            int pos = 0, sub_pos = 0;
            Text m = r.match_text(i, &pos);
            Text s = r.submatch_text(i, 1, &sub_pos);
            benchmark::DoNotOptimize(m);
            benchmark::DoNotOptimize(s);
        }
        found = std::size_t(n);
    }
    state.counters["matches"] = double(found);
    state.SetBytesProcessed(std::int64_t(state.iterations() * html.size()));
}

void BM_RawPcre2JitUtf8(benchmark::State& state) {
    const std::string& html = html_utf8();
    int err = 0;
    PCRE2_SIZE at = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                                     &err, &at, nullptr);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    auto subject = reinterpret_cast<PCRE2_SPTR>(html.data());
    std::size_t found = 0;
    for (auto _ : state) {
        std::size_t start = 0, n = 0;
        while (pcre2_jit_match(code, subject, html.size(), start, 0, md, nullptr) > 0) {
            const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
            std::string m = html.substr(ov[0], ov[1] - ov[0]);
            std::string s = html.substr(ov[2], ov[3] - ov[2]);
            benchmark::DoNotOptimize(m);
            benchmark::DoNotOptimize(s);
            start = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
            ++n;
        }
        found = n;
    }
    pcre2_match_data_free(md);
    pcre2_code_free(code);
    state.counters["matches"] = double(found);
    state.SetBytesProcessed(std::int64_t(state.iterations() * html.size()));
}

// node reads the same UTF-8 text and times its own exec loop (best of five after a warm-up).
void BM_NodeRegExpUtf8(benchmark::State& state) {
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string text_file = dir + "/bench_regex_html.txt", script_file = dir + "/bench_regex_node.js";
    std::ofstream(text_file, std::ios::binary) << html_utf8();
    std::ofstream(script_file)
        << "const fs = require('fs');\n"
           "const text = fs.readFileSync(process.argv[2], 'utf8');\n"
           "const re = new RegExp(process.argv[3], 'g');\n"
           "let best = Infinity, n = 0;\n"
           "for (let k = 0; k < 6; ++k) {\n"
           "  const t0 = process.hrtime.bigint(); n = 0; re.lastIndex = 0; let m;\n"
           "  while ((m = re.exec(text)) !== null) { const a = m[0], b = m[1], i = m.index;"
           " n += (a.length + b.length + i) > 0 ? 1 : 0; }\n"
           "  const ms = Number(process.hrtime.bigint() - t0) / 1e6; if (k) best = Math.min(best, ms);\n"
           "}\n"
           "console.log(best + ' ' + n);\n";
    std::string cmd = "node " + script_file + " " + text_file + " '" + kPattern + "'";
    double found = 0;
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        double ms = 0, n = 0;
        if (!p || std::fscanf(p, "%lf %lf", &ms, &n) != 2) {
            if (p) pclose(p);
            state.SkipWithError("node did not run");
            return;
        }
        pclose(p);
        found = n;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["matches"] = found;
    state.SetBytesProcessed(std::int64_t(state.iterations() * html_utf8().size()));
}

// A pattern that backtracks heavily at every match, on `blocks` blocks of 22 "a" and one "b"
// (45,000 blocks: 1 MB): the call's backtracking budget stops it. Goal: within 2 s each.
Text hostile_subject(std::int64_t blocks) {
    Text block = Text(22, 'a') + "b", s;
    for (std::int64_t i = 0; i < blocks; ++i)
        s += block;
    return s;
}

void BM_HostileExecute(benchmark::State& state) {
    Text subject = hostile_subject(state.range(0));
    for (auto _ : state) {
        RegexObject r;
        if (r.execute("(a+)+$|b", subject) || !r.stopped_by_limit())
            state.SkipWithError("not stopped by the backtracking limit");
    }
}

// replace searches the subject of the last execute again, under a budget of its own.
void BM_HostileReplace(benchmark::State& state) {
    RegexObject r;
    r.execute("(a+)+$|b", hostile_subject(state.range(0)));
    for (auto _ : state) {
        if (!r.replace("x").empty() || !r.stopped_by_limit())
            state.SkipWithError("not stopped by the backtracking limit");
    }
}

// Large counts on groups: each is matched through a smaller equivalent form or refused for
// the size of its compiled form at once; the last compiles to 45 MB (about 100 MB at its peak,
// with the JIT's). Goal: within 1 s and 256 MB each.
const char* const kCountedGroups[] = {
    "(){0,80078000}",       "(a){100000000}",         "(?:ab){50000000}",      "(){2,78008000}",
    "([a-z]+\\d){9999999}", "(?:(?:ab){2000}){2000}", "(?:(?:ab){1000}){1400}"};

void BM_CountedGroups(benchmark::State& state) {
    const char* pattern = kCountedGroups[state.range(0)];
    state.SetLabel(pattern);
    for (auto _ : state) {
        RegexObject r;
        r.execute(pattern, "abab1x");
    }
}

} // namespace

BENCHMARK(BM_RegexObjectGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileExecute)->Arg(100)->Arg(1000)->Arg(45000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileReplace)->Arg(100)->Arg(1000)->Arg(45000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountedGroups)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPcre2JitUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeRegExpUtf8)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
