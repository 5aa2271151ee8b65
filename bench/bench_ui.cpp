// links: toolbox_ui
// The UI runtime under load: loading a window, page switches, the report list with 100,000 rows,
// the tree with a million items, edit boxes and the code editor with several MB of text, the
// status box taking log lines, and property calls from a worker thread. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include "platform/codepage.h"
#include "ui/element.h"
#include "ui/runtime.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kWindow = R"({
  "window": {"x": 0, "y": 0, "w": 709, "h": 708},
  "elements": [
    {"type": "tab", "name": "选择夹1", "x": 1, "y": 2, "w": 700, "h": 654,
     "props": {"pages": ["甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸", "子"]}},
    {"type": "tree", "name": "树型框1", "parent": "选择夹1", "page": 0, "x": 3, "y": 21, "w": 300, "h": 600},
    {"type": "report", "name": "超级列表框1", "parent": "选择夹1", "page": 1, "x": 3, "y": 21, "w": 690, "h": 600,
     "props": {"columns": [{"title": "序号", "width": 60}, {"title": "匹配文本", "width": 400}]}},
    {"type": "edit", "name": "编辑框1", "parent": "选择夹1", "page": 2, "x": 3, "y": 21, "w": 690, "h": 400,
     "props": {"multiline": true, "scrollbars": 3}},
    {"type": "edit", "name": "编辑框_状态", "parent": "选择夹1", "page": 3, "x": 3, "y": 516, "w": 694, "h": 134,
     "props": {"multiline": true}},
    {"type": "editor", "name": "代码编辑框1", "parent": "选择夹1", "page": 4, "x": 3, "y": 21, "w": 690, "h": 400},
    {"type": "button", "name": "按钮1", "parent": "选择夹1", "page": 5, "x": 3, "y": 21, "w": 80, "h": 24,
     "props": {"text": "执行"}},
    {"type": "edit", "name": "编辑框_不换行", "parent": "选择夹1", "page": 6, "x": 3, "y": 21, "w": 690, "h": 400,
     "props": {"multiline": true, "wrap": false, "scrollbars": 3}}
  ]
})";

void ensure_app() {
    static bool done = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_ui";
        static char* argv[] = {name, nullptr};
        ui::init(argc, argv);
        ui::register_fragment("b", kWindow);
        ui::load_window("b");
        ui::process_pending_messages();
        return true;
    }();
    (void)done;
}

Text line_of(int i) {
    return "第" + std::to_string(i) + "行 some text of the line\r\n";
}

// Paints every visible control now, as the screen would show them.
void show_now() {
    ui::process_pending_messages();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) benchmark::DoNotOptimize(w->grab());
}

// Peak resident memory of the process, in bytes.
std::int64_t peak_rss() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    std::fclose(f);
    return std::int64_t(kb) * 1024;
}

// Lines as a pretty-printed JSON answer has them.
Text json_lines(std::size_t bytes) {
    Text t;
    t.reserve(bytes + 128);
    for (int i = 0; t.size() < bytes; ++i)
        t += "        {\"id\": " + std::to_string(i) + ", \"name\": \"第" + std::to_string(i) +
             "项\", \"ok\": true},\r\n";
    return t;
}

// The same as GBK, as a Chinese program's box holds it.
Text json_gbk(std::size_t bytes) {
    return codepage::utf8_to_gbk(json_lines(bytes));
}

Text big_text(std::size_t bytes) {
    Text t;
    t.reserve(bytes + 64);
    for (int i = 0; t.size() < bytes; ++i)
        t += line_of(i);
    return t;
}

void BM_LoadWindow(benchmark::State& state) {
    ensure_app();
    int n = 0;
    for (auto _ : state) {
        std::string name = "load" + std::to_string(n++);
        ui::register_fragment(name, kWindow);
        ui::Unit w = ui::load_window(name);
        ui::process_pending_messages();
        w.close();
        ui::process_pending_messages();
    }
}
BENCHMARK(BM_LoadWindow)->Unit(benchmark::kMillisecond);

void BM_PageSwitch(benchmark::State& state) {
    ensure_app();
    ui::Unit tab = ui::ctl("b", "选择夹1");
    int i = 0;
    for (auto _ : state) {
        tab.click(i++ % 11);
        ui::process_pending_messages();
    }
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMicrosecond);

void BM_ReportSetRows(benchmark::State& state) {
    ensure_app();
    ui::Unit r = ui::ctl("b", "超级列表框1");
    std::vector<std::vector<Text>> rows(std::size_t(state.range(0)));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {std::to_string(i + 1), "匹配文本 " + std::to_string(i)};
    ui::ctl("b", "选择夹1").set_current(1);
    for (auto _ : state) {
        r.set_rows(rows);
        ui::process_pending_messages();
    }
    r.clear();
}
BENCHMARK(BM_ReportSetRows)->Arg(100000)->Unit(benchmark::kMillisecond);

// One row at a time, as a page adding its results would.
void BM_ReportAddItems(benchmark::State& state) {
    ensure_app();
    ui::Unit r = ui::ctl("b", "超级列表框1");
    ui::ctl("b", "选择夹1").set_current(1);
    for (auto _ : state) {
        r.clear();
        for (int i = 0; i < state.range(0); ++i) {
            int row = r.add_item(std::to_string(i + 1));
            r.set_cell(row, 1, "匹配文本");
        }
        ui::process_pending_messages();
    }
    state.SetComplexityN(state.range(0));
    r.clear();
}
BENCHMARK(BM_ReportAddItems)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TreeLoadBlock(benchmark::State& state) {
    ensure_app();
    ui::Unit t = ui::ctl("b", "树型框1");
    std::vector<ui::TreeItem> items(std::size_t(state.range(0)));
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].text = "项目" + std::to_string(i);
        items[i].depth = i % 100 == 0 ? 0 : 1 + int(i % 3 == 0);
        items[i].data = std::int64_t(i);
    }
    ui::ctl("b", "选择夹1").set_current(0);
    for (auto _ : state) {
        t.load_tree(items);
        t.expand(0);
        ui::process_pending_messages();
        benchmark::DoNotOptimize(t.count());
    }
    t.clear();
}
BENCHMARK(BM_TreeLoadBlock)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Items added one by one under the top level, as a page filling a tree item by item would.
void BM_TreeAddItems(benchmark::State& state) {
    ensure_app();
    ui::Unit t = ui::ctl("b", "树型框1");
    ui::ctl("b", "选择夹1").set_current(0);
    for (auto _ : state) {
        t.clear();
        for (int i = 0; i < state.range(0); ++i)
            t.add_tree_item(-1, "项目");
        ui::process_pending_messages();
    }
    t.clear();
}
BENCHMARK(BM_TreeAddItems)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_EditSetText(benchmark::State& state) {
    ensure_app();
    ui::Unit e = ui::ctl("b", "编辑框1");
    Text t = big_text(std::size_t(state.range(0)));
    ui::ctl("b", "选择夹1").set_current(2);
    for (auto _ : state) {
        e.set_text(t);
        ui::process_pending_messages();
        benchmark::DoNotOptimize(e.get_int("text_length"));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.size()));
    e.set_text({});
}
BENCHMARK(BM_EditSetText)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// A big text set and shown, against the code editor on the same text; "peak_x" is the growth
// of peak memory over the text's size (the process's peak, so the first run tells).
template <Text (*Make)(std::size_t)> void set_and_show(benchmark::State& state, const char* box, int page) {
    ensure_app();
    ui::Unit e = ui::ctl("b", box);
    Text t = Make(std::size_t(state.range(0)));
    ui::ctl("b", "选择夹1").set_current(page);
    show_now();
    const std::int64_t before = peak_rss();
    for (auto _ : state) {
        e.set_text(t);
        show_now();
    }
    state.counters["peak_x"] = double(peak_rss() - before) / double(t.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.size()));
    e.set_text({});
    show_now();
}
Text one_line(std::size_t bytes) {
    return Text(bytes, 'y');
}
void BM_EditSetJson(benchmark::State& state) {
    set_and_show<json_lines>(state, "编辑框1", 2);
}
void BM_EditSetJsonNoWrap(benchmark::State& state) {
    set_and_show<json_gbk>(state, "编辑框_不换行", 6);
}
void BM_EditorSetJson(benchmark::State& state) {
    set_and_show<json_lines>(state, "代码编辑框1", 4);
}
void BM_EditSetOneLine(benchmark::State& state) {
    set_and_show<one_line>(state, "编辑框_状态", 3);
}
BENCHMARK(BM_EditSetJson)->Arg(128 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditSetJsonNoWrap)->Arg(128 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorSetJson)->Arg(128 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EditSetOneLine)->Arg(20 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);

// One log line of 20 MB appended to the status box (wrapped) and shown at its end.
void BM_StatusAddOneLine(benchmark::State& state) {
    ensure_app();
    ui::Unit e = ui::ctl("b", "编辑框_状态");
    const Text line = "->>：计算结果：" + Text(std::size_t(state.range(0)), 'y') + "\r\n";
    ui::ctl("b", "选择夹1").set_current(3);
    for (auto _ : state) {
        state.PauseTiming();
        e.set_text("->>：代码加载成功！\r\n");
        show_now();
        state.ResumeTiming();
        e.add_text(line);
        show_now();
    }
    e.set_text({});
}
BENCHMARK(BM_StatusAddOneLine)->Arg(20 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);

// Log lines appended to the status box: each append should cost the same however long it is.
void BM_StatusAddText(benchmark::State& state) {
    ensure_app();
    ui::Unit e = ui::ctl("b", "编辑框_状态");
    ui::ctl("b", "选择夹1").set_current(3);
    for (auto _ : state) {
        e.set_text({});
        for (int i = 0; i < state.range(0); ++i)
            e.add_text("->>：" + line_of(i));
        show_now();
    }
    e.set_text({});
}
BENCHMARK(BM_StatusAddText)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void press(QWidget* w, int key, const QString& text, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent k(QEvent::KeyPress, key, m, text);
    QApplication::sendEvent(w, &k);
}

// 128 MB of JSON lines pasted from the clipboard into the box without wrap (Ctrl+V, then shown),
// the clipboard's lines ending in LF (arg 0) or CR LF (arg 1); set_text of the text that lands
// is EditSetJsonNoWrap.
void BM_EditPasteJson(benchmark::State& state) {
    ensure_app();
    ui::Unit e = ui::ctl("b", "编辑框_不换行");
    const Text t = json_gbk(std::size_t(state.range(0)));
    {
        Text lf;
        if (!state.range(1)) {
            lf.reserve(t.size());
            for (char c : t)
                if (c != '\r') lf += c;
        }
        const std::string u = codepage::gbk_to_utf8(state.range(1) ? t : lf);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(u.data(), qsizetype(u.size())));
    }
    ui::ctl("b", "选择夹1").set_current(6);
    for (auto _ : state) {
        state.PauseTiming();
        e.set_text({});
        show_now();
        state.ResumeTiming();
        press(e.element()->widget, Qt::Key_V, {}, Qt::ControlModifier);
        show_now();
    }
    if (e.text() != t) state.SkipWithError("the pasted text differs");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.size()));
    e.set_text({});
    QGuiApplication::clipboard()->clear();
    show_now();
}
BENCHMARK(BM_EditPasteJson)
    ->Args({128 << 20, 0})
    ->Args({128 << 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// 128 MB of CR LF JSON lines selected and copied to the clipboard (Ctrl+A, Ctrl+C).
void BM_EditCopyJson(benchmark::State& state) {
    ensure_app();
    ui::Unit e = ui::ctl("b", "编辑框_不换行");
    ui::ctl("b", "选择夹1").set_current(6);
    e.set_text(json_gbk(std::size_t(state.range(0))));
    show_now();
    QWidget* w = e.element()->widget;
    press(w, Qt::Key_A, {}, Qt::ControlModifier);
    for (auto _ : state) {
        press(w, Qt::Key_C, {}, Qt::ControlModifier);
        show_now();
    }
    if (QGuiApplication::clipboard()->text().contains(u'\r')) state.SkipWithError("CR left in the copy");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
    e.set_text({});
    QGuiApplication::clipboard()->clear();
    show_now();
}
BENCHMARK(BM_EditCopyJson)->Arg(128 << 20)->Unit(benchmark::kMillisecond)->Iterations(2);

// One character typed into the middle of a line of arg 0 bytes, with wrap (arg 1 = 1, the status
// box) and without, the box painted after it. The short line fills the view as the long one does.
void BM_EditTypeChar(benchmark::State& state) {
    ensure_app();
    const bool wrap = state.range(1);
    ui::Unit e = ui::ctl("b", wrap ? "编辑框_状态" : "编辑框_不换行");
    ui::ctl("b", "选择夹1").set_current(wrap ? 3 : 6);
    const std::size_t n = std::size_t(state.range(0));
    e.set_text(Text(n, 'y'));
    e.set_selection(int(n / 2), 0);
    show_now();
    QWidget* w = e.element()->widget;
    for (auto _ : state) {
        press(w, Qt::Key_X, "x");
        ui::process_pending_messages();
        benchmark::DoNotOptimize(w->grab());
    }
    e.set_text({});
    show_now();
}
BENCHMARK(BM_EditTypeChar)
    ->Args({2 << 10, 1})
    ->Args({20 << 20, 1})
    ->Args({2 << 10, 0})
    ->Args({20 << 20, 0})
    ->Unit(benchmark::kMillisecond);

void BM_EditorSetText(benchmark::State& state) {
    ensure_app();
    ui::Unit e = ui::ctl("b", "代码编辑框1");
    Text t = big_text(std::size_t(state.range(0)));
    ui::ctl("b", "选择夹1").set_current(4);
    for (auto _ : state) {
        e.set_text(t);
        ui::process_pending_messages();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.size()));
    e.set_text({});
}
BENCHMARK(BM_EditorSetText)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_EditorAddText(benchmark::State& state) {
    ensure_app();
    ui::Unit e = ui::ctl("b", "代码编辑框1");
    for (auto _ : state) {
        e.set_text({});
        for (int i = 0; i < state.range(0); ++i)
            e.add_text(line_of(i));
        ui::process_pending_messages();
    }
    e.set_text({});
}
BENCHMARK(BM_EditorAddText)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A property call from a worker thread: the round trip to the UI thread.
void BM_WorkerPropertyCall(benchmark::State& state) {
    ensure_app();
    ui::Unit b = ui::ctl("b", "按钮1");
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread w([&] {
            for (int i = 0; i < 1000; ++i)
                benchmark::DoNotOptimize(b.text());
            done = true;
        });
        while (!done)
            ui::process_pending_messages();
        w.join();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_WorkerPropertyCall)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
