// links: toolbox_script_page toolbox_regexjson_page
// The pages end to end, offscreen, on the program's main window: the JavaScript page evaluating
// a call that returns a 20 MB text (the result line visible in the status box), and the JSON
// page formatting a 50 MB document (the pretty text visible in its box). While each runs, a
// 10 ms timer on the UI thread keeps ticking: "timer_gap_ms" is the longest wait between two
// of its ticks. Goals: each at most 5 s from the click to the text shown, gaps at most 250 ms.
// The regex page's replace over a 20 MB text is timed the same way (gap goal alike).
#include "bench_json_sample.h"
#include "regexjson/page/register.h"
#include "script/page/register.h"
#include "script/script_engine.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

void register_pages() {
    register_script_page();
    register_regexjson_page();
}

void ensure_window() {
    static bool done = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_pages";
        static char* argv[] = {name, nullptr};
        ui::init(argc, argv);
        ui::set_message_box_answerer([](const Text&, const Text&, int) { return ui::IDOK; });
        main_window_test::load_main_window(register_pages);
        g_script_engine = new ScriptEngine;
        ui::process_pending_messages();
        return true;
    }();
    (void)done;
}

void show_now() {
    ui::process_pending_messages();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) benchmark::DoNotOptimize(w->grab());
}

// Clicks the button with a 10 ms timer running; the longest gap between ticks goes to `gap`.
void click_with_timer(const char* button, double& gap) {
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        worst = std::max(worst, clock.elapsed() - last);
        last = clock.elapsed();
    });
    timer.start(10);
    clock.start();
    ui::ctl(button).click();
    show_now();
    worst = std::max(worst, clock.elapsed() - last);
    gap = std::max(gap, double(worst));
}

void BM_JsPageBigResult(benchmark::State& state) {
    ensure_window();
    ui::ctl("选择夹_主控制").set_current(0);
    ui::ctl("高级选择夹1").set_current(0);
    ui::ctl("代码编辑框1").set_text("function big(n){ return new Array(n + 1).join('y'); }");
    ui::ctl("按钮_加载").click();
    ui::ctl("编辑框_函数编辑").set_text("big(" + std::to_string(state.range(0)) + ")");
    double gap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::ctl("编辑框_状态").set_text({});
        show_now();
        state.ResumeTiming();
        click_with_timer("按钮_计算结果", gap);
    }
    if (ui::ctl("编辑框_状态").get_int("text_length") < state.range(0)) state.SkipWithError("no result line");
    state.counters["timer_gap_ms"] = gap;
    ui::ctl("编辑框_状态").set_text({});
}
BENCHMARK(BM_JsPageBigResult)->Arg(524288)->Arg(20000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_JsonPageFormat(benchmark::State& state) {
    ensure_window();
    ui::ctl("选择夹_主控制").set_current(6);
    const Text document = bench_json_sample(std::size_t(state.range(0)));
    double gap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::ctl("textJson").set_text(document);
        show_now();
        state.ResumeTiming();
        click_with_timer("btnFormat", gap);
    }
    if (ui::ctl("textJson").get_int("text_length") <= state.range(0)) state.SkipWithError("not formatted");
    state.counters["timer_gap_ms"] = gap;
    ui::ctl("textJson").set_text({});
}
BENCHMARK(BM_JsonPageFormat)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->Iterations(2);

// The regex page's replace over a 20 MB source of lines: every word "item" becomes "项目".
void BM_RegexPageReplace(benchmark::State& state) {
    ensure_window();
    ui::ctl("选择夹_主控制").set_current(5);
    Text source;
    for (int i = 0; source.size() < std::size_t(state.range(0)); ++i)
        source += "item " + std::to_string(i) + " of the source text\r\n";
    ui::ctl("编辑框_源文本").set_text(source);
    ui::ctl("编辑框_正则文本").set_text("item");
    double gap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::ctl("编辑框_替换结果").set_text({});
        ui::ctl("超级按钮_替换").click(); // shows the input panel
        ui::ctl("编辑框_输入框").set_text("项目");
        show_now();
        state.ResumeTiming();
        click_with_timer("超级按钮_输入框_确认", gap);
    }
    if (ui::ctl("编辑框_替换结果").get_int("text_length") <= state.range(0))
        state.SkipWithError("not replaced");
    state.counters["timer_gap_ms"] = gap;
    ui::ctl("编辑框_源文本").set_text({});
    ui::ctl("编辑框_替换结果").set_text({});
}
BENCHMARK(BM_RegexPageReplace)->Arg(20 << 20)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
