// The application object, the UI-thread marshalling, message boxes, clipboard and file dialogs.
#include "ui/element.h"
#include "ui/hold.h"
#include "ui/units.h"

#include "platform/codepage.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFont>
#include <QAbstractButton>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace ui {
namespace {

// Gives worker threads and handlers one way into Qt: run_on_ui queues a call to the thread that
// owns g_app and blocks, and the dialogs and clipboard calls here go through it. init must come
// first, since before it there is no loop to queue to. run_message_loop raises g_loop_over when it
// ends, which frees workers whose calls were not yet started. run_busy and keep_window_alive pump
// events under a HoldScope, so the window paints while other handlers wait. Texts cross between
// GBK outside and UTF-16 inside through qs and gb.
QApplication* g_app = nullptr;
std::atomic<bool> g_loop_over{false};
std::mutex g_answer_mutex;
std::function<int(const Text&, const Text&, int)> g_box_answerer;
std::function<Text(bool, const Text&)> g_dialog_answerer;
std::function<Text(const Text&)> g_folder_answerer;

// Takes f by reference so that the copy is made under the lock; a by-value parameter would read
// the global before locking.
template <class F> F answerer(const F& f) {
    std::lock_guard lock(g_answer_mutex);
    return f;
}

} // namespace

QString qs_utf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QString qs(const Text& gbk, bool crlf) {
    QString s = qs_utf8(codepage::gbk_to_utf8(gbk));
    if (!crlf) return s;
    // CR LF to LF in place, in one pass (QString::replace grows faster than the text).
    QChar* d = s.data();
    const qsizetype n = s.size();
    qsizetype k = 0;
    // A CR goes only when an LF follows, so a lone or final CR stays: "a\r\r\nb" becomes "a\r\nb".
    // k never passes i, so no unread character is overwritten.
    for (qsizetype i = 0; i < n; ++i)
        if (d[i] != u'\r' || i + 1 == n || d[i + 1] != u'\n') d[k++] = d[i];
    s.truncate(k);
    return s;
}

Text gb(const QString& s, bool crlf) {
    QByteArray u = s.toUtf8();
    Text t = codepage::utf8_to_gbk(std::string_view(u.constData(), std::size_t(u.size())));
    if (!crlf) return t;
    Text out;
    out.reserve(t.size() + t.size() / 16);
    for (char c : t) {
        // Comparing single bytes works because the second byte of a GBK pair is never below 0x40.
        // The input should have bare LFs, as each LF gets a CR whatever stands before it.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

namespace {
// GBK length of one code point: ASCII one byte, the euro sign one byte (0x80), the rest two.
int gbk_len(char32_t c) {
    if (c < 0x80 || c == 0x20AC) return 1;
    return 2;
}
} // namespace

// Turns a UTF-16 position into a GBK byte position: in "a中b", qpos 2 gives 1 + 2 = 3. A qpos past
// the end gives the length of the whole text.
int gbk_offset(const QString& s, int qpos) {
    int bytes = 0;
    for (int i = 0; i < qpos && i < s.size(); ++i) {
        QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size()) {
            ++i; // one '?' for a character outside the code page
            bytes += 1;
            continue;
        }
        bytes += gbk_len(c.unicode());
    }
    return bytes;
}

// The inverse of gbk_offset. A position inside a two-byte character rounds up to the end of it: in
// "中b", gbk_pos 1 gives 1, the index of b.
int qt_offset(const QString& s, int gbk_pos) {
    int bytes = 0, i = 0;
    while (i < s.size() && bytes < gbk_pos) {
        QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size()) {
            bytes += 1;
            i += 2;
            continue;
        }
        bytes += gbk_len(c.unicode());
        ++i;
    }
    return i;
}

// QApplication keeps referring to argc and argv, so both must last as long as the process. A
// second call changes nothing.
void init(int& argc, char** argv) {
    if (g_app) return;
    // The application object lives as long as the process: worker threads may still hold Units.
    g_app = new QApplication(argc, argv);
    g_app->setQuitOnLastWindowClosed(false);
    QFont f = QApplication::font();
    f.setFamilies({"WenQuanYi Micro Hei", "Noto Sans CJK SC", f.family()});
    f.setPixelSize(12);
    QApplication::setFont(f);
    g_loop_over = false;
    register_builtin_units();
    // Must follow the creation of the application, because the filter is not installed while qApp
    // is null.
    install_input_hold();
}

// Called before a further loop when one has already ended; otherwise calls from workers would be
// abandoned in the time until it starts.
void loop_will_follow() {
    g_loop_over = false;
}

// Before init any thread counts as the UI thread, so run_on_ui then runs its call in place.
bool on_ui_thread() {
    return !g_app || QThread::currentThread() == g_app->thread();
}

void run_on_ui(const std::function<void()>& fn) {
    if (on_ui_thread()) {
        fn();
        return;
    }
    // The call waits for the UI thread; when the loop ends first nobody will serve the queue, so
    // the call is abandoned (and skipped should a later loop reach it) rather than hang.
    struct Call {
        std::mutex m;
        std::condition_variable cv;
        bool running = false, done = false, abandoned = false;
    };
    // Shared, because the queued lambda may run after an abandoned caller has returned.
    auto call = std::make_shared<Call>();
    // A plain pointer to the caller's function is enough: the caller leaves only when the call is
    // done or was abandoned before it started, and an abandoned call returns before using it.
    const std::function<void()>* f = &fn;
    QMetaObject::invokeMethod(
        g_app,
        [call, f] {
            {
                std::lock_guard lock(call->m);
                if (call->abandoned) return;
                call->running = true;
            }
            (*f)();
            std::lock_guard lock(call->m);
            call->done = true;
            call->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->m);
    while (!call->done) {
        // Only a call that has not started may be given up. One that is running still uses the
        // caller's variables, so it is waited for even after the loop has ended.
        if (!call->running && g_loop_over) {
            call->abandoned = true;
            return;
        }
        // Nothing notifies cv when g_loop_over changes, so the wait is timed and the flag is
        // looked at again every 20 ms or so.
        call->cv.wait_for(lock, std::chrono::milliseconds(20));
    }
}

int run_message_loop() {
    if (!g_app) return 0;
    Unit w = window("main");
    int rc = 0;
    g_loop_over = false;
    // The main window may be unloaded or already destroyed here; the loop is then not entered and
    // the result is 0.
    if (w.valid() && w.element()->alive()) rc = g_app->exec();
    g_loop_over = true;
    return rc;
}

void quit() {
    // Queued so that it works from any thread and also before exec has started, when a direct exit
    // would have no effect.
    if (g_app)
        QMetaObject::invokeMethod(
            g_app, [] { QApplication::exit(0); }, Qt::QueuedConnection);
}

void process_pending_messages() {
    if (!g_app || !on_ui_thread()) return;
    HoldScope hold(HoldScope::kInHandlerOnly); // within a handler, other handlers wait for it
    QApplication::processEvents(QEventLoop::AllEvents);
}

// Nobody joins the thread, and an exception that escapes fn ends the process, so fn has to catch
// its own.
void start_thread(std::function<void()> fn) {
    std::thread(std::move(fn)).detach();
}

namespace {

bool g_keeping_alive = false; // UI thread only

// What the user reads when long work failed: Windows' words where it has them.
Text failure_text(const std::exception_ptr& failure) {
    // Rethrowing is the way to get at the type. bad_alloc must be caught before its base
    // std::exception, and an empty what() falls through to the general text.
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return codepage::utf8_to_gbk("存储空间不足，无法处理此命令。");
    } catch (const std::exception& x) {
        if (*x.what()) return codepage::utf8_to_gbk(x.what());
    } catch (...) {
    }
    return codepage::utf8_to_gbk("发生未知错误。");
}

} // namespace

bool run_busy(const std::function<void()>& work, Text* failure) {
    // Written by the worker and read only after join, so it needs no lock.
    std::exception_ptr thrown;
    auto guarded = [&] {
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
    };
    if (!g_app || !on_ui_thread()) {
        guarded();
    } else {
        // Begins before the worker starts and ends after the last events are processed, so no
        // handler slips in between. Outside handlers its destructor runs what waited, which is
        // before a failure is reported below.
        HoldScope hold(HoldScope::kWork);
        std::atomic<bool> done{false};
        std::thread worker([&] {
            guarded();
            // Set before the wake-up is posted: the loop below then either sees done at once or is
            // woken and sees it on the next check.
            done = true;
            // Wakes the loop below, which may be waiting for events.
            QMetaObject::invokeMethod(
                g_app, [] {}, Qt::QueuedConnection);
        });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        worker.join();
        QApplication::processEvents(QEventLoop::AllEvents); // what the work's last calls posted
    }
    if (!thrown) return true;
    Text why = failure_text(thrown);
    if (failure)
        *failure = std::move(why);
    else
        message_box(why, {}, MB_ICONERROR);
    return false;
}

void keep_window_alive() {
    // The thread test stands before g_keeping_alive, so other threads never read that plain bool.
    if (!g_app || !on_ui_thread() || g_keeping_alive) return;
    g_keeping_alive = true;
    {
        // The inner block ends the hold while g_keeping_alive is still set. A pulse outside
        // handlers posts the release instead of running it, and a release that arrives during the
        // next pulse does nothing until that one ends.
        HoldScope hold(HoldScope::kPulse);
        QApplication::processEvents(QEventLoop::AllEvents);
    }
    g_keeping_alive = false;
}

// An empty function brings the real boxes back, since message_box tests the copy before calling
// it.
void set_message_box_answerer(std::function<int(const Text&, const Text&, int)> f) {
    std::lock_guard lock(g_answer_mutex);
    g_box_answerer = std::move(f);
}

void set_file_dialog_answerer(std::function<Text(bool, const Text&)> f) {
    std::lock_guard lock(g_answer_mutex);
    g_dialog_answerer = std::move(f);
}

int message_box(const Text& text, const Text& title, int flags) {
    // The answerers run outside the lock: one may itself show a box or ask a control.
    if (auto answer = answerer(g_box_answerer)) return answer(text, title, flags);
    // Also the answer when there is no application or run_on_ui abandoned the call, so the caller
    // cannot tell these from a pressed OK.
    int result = IDOK;
    run_on_ui([&] {
        if (!g_app) return;
        QMessageBox box;
        box.setWindowTitle(qs(title));
        box.setText(qs(text, true));
        // The flags hold the icon in the second hex digit and the buttons in the first: 0x24 is
        // MB_ICONQUESTION (0x20) with MB_YESNO (4).
        switch (flags & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        switch (flags & 0x0F) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        // The button captions of a Chinese Windows.
        const std::pair<QMessageBox::StandardButton, const char*> captions[] = {{QMessageBox::Ok, "确定"},
                                                                                {QMessageBox::Cancel, "取消"},
                                                                                {QMessageBox::Yes, "是(&Y)"},
                                                                                {QMessageBox::No, "否(&N)"}};
        // button() gives null for a button this box does not have, so the whole table can be tried
        // on any box.
        for (auto& [b, caption] : captions)
            if (QAbstractButton* button = box.button(b)) button->setText(QString::fromUtf8(caption));
        // Windows widens the box so that its title fits; Qt sizes it by the text alone.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
            int need = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 120;
            // A row of no height across all columns, which forces the minimum width. The grid
            // takes ownership of the spacer.
            grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        switch (box.exec()) {
        case QMessageBox::Cancel:
            result = IDCANCEL;
            break;
        case QMessageBox::Yes:
            result = IDYES;
            break;
        case QMessageBox::No:
            result = IDNO;
            break;
        default:
            // A pressed OK ends here too. A Yes/No box left without either button counts as No.
            result = (flags & 0x0F) == MB_YESNO ? IDNO : IDOK;
            break;
        }
    });
    return result;
}

Text clipboard_text() {
    Text t;
    run_on_ui([&] {
        if (g_app) t = gb(QGuiApplication::clipboard()->text(), true);
    });
    return t;
}

void set_clipboard_text(const Text& t) {
    run_on_ui([&] {
        if (g_app) QGuiApplication::clipboard()->setText(qs(t, true));
    });
}

namespace {

// "文本文件(*.txt)|*.txt|所有文件|*.*" -> "文本文件(*.txt) (*.txt);;所有文件 (*.*)"
QString qt_filter(const Text& filter) {
    QStringList parts = qs(filter).split('|');
    // Parts are taken in pairs of label and patterns; a last part without a partner is dropped. Qt
    // separates patterns by spaces, so "*.c;*.h" becomes "*.c *.h".
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out.join(";;");
}

Text file_dialog(bool save, const Text& title, const Text& filter, const Text& start) {
    // The answerer runs on the calling thread and sees neither filter nor start.
    if (auto answer = answerer(g_dialog_answerer)) return answer(save, title);
    Text result;
    run_on_ui([&] {
        if (!g_app) return;
        QString f = qt_filter(filter);
        QString path = save ? QFileDialog::getSaveFileName(nullptr, qs(title), qs(start), f)
                            : QFileDialog::getOpenFileName(nullptr, qs(title), qs(start), f);
        // A cancelled dialog gives a null path, which becomes the empty text callers test for.
        result = gb(path);
    });
    return result;
}

} // namespace

void set_folder_dialog_answerer(std::function<Text(const Text&)> f) {
    std::lock_guard lock(g_answer_mutex);
    g_folder_answerer = std::move(f);
}

Text browse_folder(const Text& prompt) {
    if (auto answer = answerer(g_folder_answerer)) return answer(prompt);
    Text result;
    run_on_ui([&] {
        if (g_app) result = gb(QFileDialog::getExistingDirectory(nullptr, qs(prompt)));
    });
    return result;
}

Text open_file_dialog(const Text& title, const Text& filter, const Text& initial_dir) {
    return file_dialog(false, title, filter, initial_dir);
}

// default_name goes in as the start path, where Qt takes a file name to propose as well as a
// directory.
Text save_file_dialog(const Text& title, const Text& filter, const Text& default_name) {
    return file_dialog(true, title, filter, default_name);
}

} // namespace ui
