// links: toolbox_ui
// The UI runtime under load: loading a window, page switches, the report list with 100,000 rows,
// the tree with a million items, edit boxes and the code editor with several MB of text, the
// status box taking log lines, and property calls from a worker thread. Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include "ui/runtime.h"

#include <benchmark/benchmark.h>

#include <atomic>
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
     "props": {"text": "执行"}}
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

// Log lines appended to the status box: each append should cost the same however long it is.
void BM_StatusAddText(benchmark::State& state) {
    ensure_app();
    ui::Unit e = ui::ctl("b", "编辑框_状态");
    ui::ctl("b", "选择夹1").set_current(3);
    for (auto _ : state) {
        e.set_text({});
        for (int i = 0; i < state.range(0); ++i)
            e.add_text("->>：" + line_of(i));
        ui::process_pending_messages();
    }
    e.set_text({});
}
BENCHMARK(BM_StatusAddText)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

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
