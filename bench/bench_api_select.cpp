// Selecting an API: build its declaration and draw the grid, for every catalogue line in turn.
// Goal: under 5 ms per selection on average.
// links: toolbox_apiassist_page
#include "apiassist/api_data.h"
#include "apiassist/page/api_page.h"
#include "apiassist/page/register.h"
#include "platform/files.h"
#include "ui/runtime.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

// The benchmark library may enter a benchmark function more than once, so the static flag lets
// only the first call set up the window, the page and the catalogue.
void load_page() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    // Static storage keeps the count, the name and the array valid after this function returns.
    static int argc = 1;
    static char name[] = "bench_api_select";
    static char* argv[] = {name, nullptr};
    ui::init(argc, argv);
    const std::string here = __FILE__;
    // Everything before the last "/bench/" is the project root: "/w/bench/x.cpp" leads to
    // "/w/src/data/ui/main_window.json".
    std::ifstream in(here.substr(0, here.rfind("/bench/")) + "/src/data/ui/main_window.json",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    static const std::string base = s.str();
    ui::register_fragment("main", base);
    register_apiassist_page();
    ui::load_window("main");
    files::set_run_directory("/nonexistent");
    api_init_catalogue();
}

void BM_SelectEveryApi(benchmark::State& state) {
    load_page();
    size_t line = 0;
    for (auto _ : state) {
        // Lines are passed counting from 1 and wrap around: with 3 entries the calls get 1, 2, 3,
        // 1.
        api_show_catalogue_line(std::int64_t(line % g_api_catalogue.size()) + 1);
        ++line;
    }
    state.SetItemsProcessed(std::int64_t(line));
}
BENCHMARK(BM_SelectEveryApi)->Unit(benchmark::kMillisecond)->Iterations(857);

void BM_BuildDeclarationOnly(benchmark::State& state) {
    // Needed before the loop, because the index below is taken modulo the catalogue's size. No
    // window is set up here.
    api_load_catalogue();
    size_t line = 0;
    DllCommandDecl d;
    Text text;
    for (auto _ : state) {
        api_build_dll_decl(g_api_catalogue[line % g_api_catalogue.size()], true, Text(), d, text);
        benchmark::DoNotOptimize(text);
        ++line;
    }
}
BENCHMARK(BM_BuildDeclarationOnly);

} // namespace

BENCHMARK_MAIN();
