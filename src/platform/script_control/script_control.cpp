/*
 * Runs script text and named functions for a control on SpiderMonkey and turns the outcome into
 * Variants, HRESULTs and an error record. ExecuteStatement, Eval and Run all go through
 * Impl::call, which enters the control's global, arms the time-out, runs the work and then the
 * queued promise jobs; a failure goes through take_error to jscript_error. The global itself sits
 * in the thread context's map under the control's id, so usable() has to succeed before the
 * context or the map is touched. Text is GBK outside and UTF-16 towards the engine. Public methods
 * record their automation result last, because a nested call such as Reset records its own.
 */
#include "platform/script_control/script_control.h"

#include "platform/codepage.h"
#include "platform/script_control/js_runtime.h"
#include "platform/script_control/jscript_errors.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/PropertyAndElement.h>
#include <js/PropertyDescriptor.h>
#include <js/SourceText.h>
#include <js/experimental/TypedData.h>
#include <js/friend/ErrorMessages.h>
#include <jsfriendapi.h>

#include <cerrno>
#include <cmath>
#include <strings.h>
#include <sys/random.h>

namespace script_control {

namespace {

// Objects keep a pointer to their class, so this needs static lifetime. The flags reserve the
// slots the engine needs in a global.
const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr,
                              nullptr};

std::u16string to_wide(const Text& gbk) {
    return codepage::MultiByteToWideChar(codepage::CP_GBK, gbk);
}
Text from_wide(std::u16string_view w) {
    return codepage::WideCharToMultiByte(codepage::CP_GBK, w);
}

// The buffer gets its full length first, because the copy fills an existing range. An empty result
// can mean an empty string or a failed copy; callers do not tell the two apart.
Text string_text(JSContext* cx, JSString* s) {
    std::u16string w(JS_GetStringLength(s), u'\0');
    if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(w.data(), w.size()), s)) return {};
    return from_wide(w);
}

// crypto.getRandomValues(typedArray): fills an integer typed array from the kernel's source.
bool crypto_get_random_values(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // A missing argument and a primitive both become null and share one error. `view` is not
    // rooted, so no step that can collect garbage may come between here and its last use.
    JSObject* view = args.length() > 0 && args[0].isObject() ? &args[0].toObject() : nullptr;
    // This also lets a DataView through; it has no element type and is refused by the switch
    // below.
    if (!view || !JS_IsArrayBufferViewObject(view)) {
        JS_ReportErrorASCII(cx, "getRandomValues: argument is not a typed array");
        return false;
    }
    switch (JS_GetArrayBufferViewType(view)) {
    case js::Scalar::Int8:
    case js::Scalar::Uint8:
    case js::Scalar::Uint8Clamped:
    case js::Scalar::Int16:
    case js::Scalar::Uint16:
    case js::Scalar::Int32:
    case js::Scalar::Uint32:
    case js::Scalar::BigInt64:
    case js::Scalar::BigUint64:
        break;
    default:
        JS_ReportErrorASCII(cx, "getRandomValues: not an integer array");
        return false;
    }
    std::size_t length = JS_GetArrayBufferViewByteLength(view);
    // The limit counts bytes, not elements: a Uint32Array of 16384 elements is exactly 65536 bytes
    // and passes, one of 16385 does not.
    if (length > 65536) {
        JS_ReportErrorASCII(cx, "getRandomValues: more than 65536 bytes requested");
        return false;
    }
    {
        // Small arrays can keep their bytes inside the object, which a collection may move, so the
        // data pointer must not be used beyond this block.
        JS::AutoCheckCannotGC nogc;
        bool shared = false;
        auto* data = static_cast<std::uint8_t*>(JS_GetArrayBufferViewData(view, &shared, nogc));
        std::size_t done = 0;
        // getrandom may deliver less than asked, so each round continues at data + done. An
        // interrupted call is repeated, any other failure ends the loop, and a zero length
        // succeeds without a call.
        while (done < length) {
            ssize_t n = getrandom(data + done, length - done, 0);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        if (done < length) {
            JS_ReportErrorASCII(cx, "getRandomValues: no random source");
            return false;
        }
    }
    // The same array is returned, so a script can use the call as an expression.
    args.rval().setObject(*view);
    return true;
}

// Returns an unrooted pointer, which the caller must root before the engine allocates again. On
// null an exception may be pending; make_global clears it.
JSObject* new_global(JSContext* cx) {
    JS::RealmOptions options;
    JS::RootedObject global(cx,
                            JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) return nullptr;
    JSAutoRealm ar(cx, global);
    if (!JS::InitRealmStandardClasses(cx)) return nullptr;
    // Not enumerable, so it stays out of the procedure list.
    JS::RootedObject crypto(cx, JS_NewPlainObject(cx));
    // Attribute 0 also leaves the property writable and deletable, so a script that declares its
    // own `crypto` simply replaces it.
    if (!crypto || !JS_DefineFunction(cx, crypto, "getRandomValues", crypto_get_random_values, 1, 0) ||
        !JS_DefineProperty(cx, global, "crypto", crypto, 0))
        return nullptr;
    return global;
}

// Gives "TypeError" for a TypeError, "Object" for a thrown `{a: 1}`, and empty text for a thrown 5
// or when a step of the lookup fails.
Text kind_of(JSContext* cx, JS::HandleValue exception) {
    if (!exception.isObject()) return {};
    JS::RootedObject obj(cx, &exception.toObject());
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    // The constructor's name through the prototype chain, without running script getters.
    JS::RootedObject proto(cx);
    if (!JS_GetPrototype(cx, obj, &proto) || !proto) return {};
    if (!JS_GetOwnPropertyDescriptor(cx, proto, "constructor", &desc) || desc.isNothing() ||
        !desc->isDataDescriptor() || !desc->value().isObject())
        return {};
    JS::RootedObject c(cx, &desc->value().toObject());
    if (!JS_ObjectIsFunction(c)) return {};
    JSString* id = JS_GetFunctionId(JS_GetObjectFunction(c));
    return id ? string_text(cx, id) : Text();
}

} // namespace

// The shared reference keeps the ThreadContext object valid after its thread has ended, but not
// the JSContext in it, which is why each entry point asks usable() first.
struct ScriptControl::Impl {
    std::shared_ptr<ThreadContext> context;
    std::uint64_t id = next_control_id();
    Text language = "JScript";
    int timeout = kDefaultTimeoutMs;
    // This, allow_ui and site_hwnd are only stored and handed back; running a script does not
    // consult them.
    int state = 0;
    bool allow_ui = true;
    std::int64_t site_hwnd = 0;
    ScriptError error;
    // Set before JS::Compile and cleared only when it succeeds, so take_error can tell a compile
    // error from a run-time one. call() resets it for the next run.
    bool compiling = false;

    bool is_jscript() const { return strcasecmp(language.c_str(), "JScript") == 0; }

    // The pointer is not rooted, so callers put it into a RootedObject at once. It is null after a
    // failed make_global.
    JSObject* global() {
        auto it = context->globals.find(id);
        return it == context->globals.end() ? nullptr : it->second->get();
    }

    // The old global goes first, and the loaded code with it. If making the new one fails, the
    // control has none, and the next call() tries again.
    bool make_global() {
        context->drop_global(id);
        JSObject* g = new_global(context->cx);
        if (!g) {
            JS_ClearPendingException(context->cx);
            return false;
        }
        context->globals[id] = std::make_unique<JS::PersistentRootedObject>(context->cx, g);
        return true;
    }

    // Fills `error` from the pending exception (or a time-out / uncatchable stop).
    void take_error(bool timed_out) {
        JSContext* cx = context->cx;
        error.Clear();
        // The time-out is tested before the pending exception because a script stopped that way
        // leaves none, and would otherwise be reported as number 7.
        if (timed_out) {
            error.Number = kTimeoutErrorNumber;
            error.Description = "脚本运行超时"_gbk;
            return;
        }
        if (!JS_IsExceptionPending(cx)) {
            error.Number = 7;
            error.Description = "内存不够"_gbk;
            return;
        }
        JS::ExceptionStack stack(cx);
        if (!JS::StealPendingExceptionStack(cx, &stack)) {
            JS_ClearPendingException(cx);
            error.Number = 5022;
            return;
        }
        JS::ErrorReportBuilder builder(cx);
        // NoSideEffects keeps the builder from calling a thrown object's own toString, so no
        // script runs while the error is read. If this fails, `report` stays null and the error
        // ends as 5022.
        bool built = builder.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects);
        JS_ClearPendingException(cx);
        JSErrorReport* report = built ? builder.report() : nullptr;
        Text kind = kind_of(cx, stack.exception());
        std::string message;
        unsigned number = 0;
        if (report) {
            number = report->errorNumber;
            if (report->message()) message = report->message().c_str();
            error.Line = static_cast<int>(report->lineno);
            // The parser counts columns from 0, the running script from 1.
            error.Column = static_cast<int>(report->column) + (compiling ? 1 : 0);
            if (report->linebuf())
                error.Text_ = from_wide(std::u16string_view(report->linebuf(), report->linebufLength()));
        }
        // A value thrown by the script (not an Error made by the engine): its own text.
        if (number == JSMSG_UNCAUGHT_EXCEPTION) {
            // `throw "boom"` arrives as "uncaught exception: boom"; the prefix is cut, and number
            // 0 makes jscript_error answer 5022 with "boom".
            number = 0;
            constexpr std::string_view prefix = "uncaught exception: ";
            if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
        } else if (number == JSMSG_USER_DEFINED_ERROR || !report) {
            number = 0;
        }
        // With kind "TypeError", the message "TypeError: bad" becomes "bad". Errors that keep a
        // nonzero engine number are left whole, since the table searches their text.
        if (number == 0 && stack.exception().isObject() && !kind.empty()) {
            // "Error: text" as the report words an Error the script made: JScript shows the text.
            std::string head = kind + ": ";
            if (message.rfind(head, 0) == 0) message.erase(0, head.size());
        }
        JScriptErrorText j = jscript_error(number, kind, message);
        error.Number = j.number;
        error.Description = codepage::utf8_to_gbk(j.description);
        error.Source = kind;
    }

    // Runs `body` in this control's global with the time-out, then the promise jobs it queued.
    template <class Body> HRESULT call(Body&& body) {
        // Cleared before the checks, so E_UNEXPECTED comes with an empty error record rather than
        // the previous call's.
        error.Clear();
        compiling = false;
        if (!context || !context->usable()) return E_UNEXPECTED;
        // Another language reports success without running anything, so callers test is_jscript()
        // again before they convert a value.
        if (!is_jscript()) return S_OK;
        JSContext* cx = context->cx;
        if (!global() && !make_global()) return E_OUTOFMEMORY;
        JS::RootedObject g(cx, global());
        JSAutoRealm ar(cx, g);
        // Lives until the return, so the body and the promise jobs share one time allowance.
        TimeoutGuard guard(cx, timeout);
        bool ok = body(cx, g);
        if (ok) {
            js::RunJobs(cx);
            if (JS_IsExceptionPending(cx)) ok = false;
        }
        // The flag is tested even when `ok` is true: RunJobs returns nothing, so a stop inside a
        // job may show only here.
        if (ok && !guard.timed_out()) return S_OK;
        take_error(guard.timed_out());
        return DISP_E_EXCEPTION;
    }

    // The source borrows `w` instead of copying it; that works because call() runs the lambda
    // before this function returns. The whole text is compiled first, so a syntax error at its end
    // means that none of it ran. `out` receives the completion value: "var a = 2; a * 3" gives 6.
    HRESULT execute(const Text& code, JS::MutableHandleValue out) {
        std::u16string w = to_wide(code);
        return call([&](JSContext* cx, JS::HandleObject) {
            JS::SourceText<char16_t> source;
            if (!source.init(cx, w.data(), w.size(), JS::SourceOwnership::Borrowed)) return false;
            JS::CompileOptions options(cx);
            options.setFileAndLine("", 1);
            compiling = true;
            JS::RootedScript script(cx, JS::Compile(cx, options, source));
            if (!script) return false;
            compiling = false;
            return JS_ExecuteScript(cx, script, out);
        });
    }

    Variant to_variant(JS::HandleValue v) {
        Variant r;
        JSContext* cx = context->cx;
        if (v.isUndefined()) {
            r.vt = VT_EMPTY;
        } else if (v.isNull()) {
            r.vt = VT_NULL;
        } else if (v.isBoolean()) {
            r.vt = VT_BOOL;
            r.boolean = v.toBoolean();
        } else if (v.isInt32()) {
            r.vt = VT_I4;
            r.number = v.toInt32();
        } else if (v.isNumber()) {
            double d = v.toNumber();
            // A whole number may still be stored as a double. 3.0 becomes VT_I4, while 2147483648,
            // 0.5, NaN and -0 stay VT_R8; an integer could not keep the sign of -0.
            bool whole = std::isfinite(d) && d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX &&
                         !(d == 0 && std::signbit(d));
            r.vt = whole ? VT_I4 : VT_R8;
            r.number = d;
        } else if (v.isString()) {
            r.vt = VT_BSTR;
            r.text = string_text(cx, v.toString());
        } else {
            // Objects, symbols, big integers: their text form, as the object's default value gives it.
            r.vt = v.isObject() ? VT_DISPATCH : VT_BSTR;
            // Converting an object can run its toString, and call() has already left the realm and
            // dropped its guard, so both are set up again. A conversion that throws leaves the
            // text empty without failing the call. A symbol has no implicit string form and is not
            // tried.
            JS::RootedObject g(cx, global());
            JSAutoRealm ar(cx, g);
            TimeoutGuard guard(cx, timeout);
            JSString* s = v.isSymbol() ? nullptr : JS::ToString(cx, v);
            if (s) r.text = string_text(cx, s);
            JS_ClearPendingException(cx);
        }
        return r;
    }
};

ScriptProcedure ScriptProcedures::Item(int index) const {
    // With three items, 1 to 3 pass. The test also keeps index - 1 from going negative before the
    // cast to an unsigned type.
    if (index < 1 || index > Count()) {
        set_last_automation_result(DISP_E_EXCEPTION);
        return {};
    }
    set_last_automation_result(S_OK);
    return items_[static_cast<std::size_t>(index - 1)];
}

// The global is made at once, so a control that cannot get one is never handed out. The
// constructor is private, which rules out make_shared.
std::shared_ptr<ScriptControl> ScriptControl::create() {
    auto impl = std::make_unique<Impl>();
    impl->context = thread_context();
    if (!impl->context || !impl->context->usable() || !impl->make_global()) return nullptr;
    return std::shared_ptr<ScriptControl>(new ScriptControl(std::move(impl)));
}

ScriptControl::ScriptControl(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// A rooted global may be freed only on its owning thread, so another thread just queues the id for
// the owner's next usable(). Once the context is closed there is nothing left to free here. The
// lock is gone before impl_ drops its reference, so the mutex outlives it.
ScriptControl::~ScriptControl() {
    auto& c = impl_->context;
    if (!c) return;
    std::lock_guard lock(c->mutex);
    if (!c->alive) return;
    if (c->owner == std::this_thread::get_id())
        c->drop_global(impl_->id);
    else
        c->released_elsewhere.push_back(impl_->id);
}

Text ScriptControl::Language() const {
    set_last_automation_result(S_OK);
    return impl_->language;
}

void ScriptControl::set_Language(const Text& language) {
    // Compared before the assignment and without regard to case: going from "JScript" to "jscript"
    // keeps the loaded code.
    bool changed = strcasecmp(language.c_str(), impl_->language.c_str()) != 0;
    impl_->language = language;
    if (changed) Reset();
    set_last_automation_result(S_OK);
}

int ScriptControl::Timeout() const {
    set_last_automation_result(S_OK);
    return impl_->timeout;
}

// Read when a call creates its guard, so a new value applies from the next call on; zero or less
// means no limit.
void ScriptControl::set_Timeout(int ms) {
    impl_->timeout = ms;
    set_last_automation_result(S_OK);
}

int ScriptControl::State() const {
    set_last_automation_result(S_OK);
    return impl_->state;
}

void ScriptControl::set_State(int state) {
    impl_->state = state;
    set_last_automation_result(S_OK);
}

bool ScriptControl::AllowUI() const {
    set_last_automation_result(S_OK);
    return impl_->allow_ui;
}

void ScriptControl::set_AllowUI(bool allow) {
    impl_->allow_ui = allow;
    set_last_automation_result(S_OK);
}

std::int64_t ScriptControl::SitehWnd() const {
    set_last_automation_result(S_OK);
    return impl_->site_hwnd;
}

void ScriptControl::set_SitehWnd(std::int64_t hwnd) {
    impl_->site_hwnd = hwnd;
    set_last_automation_result(S_OK);
}

HRESULT ScriptControl::ExecuteStatement(const Text& code) {
    HRESULT hr = E_UNEXPECTED;
    // call() checks this too, but the RootedValue already needs a live context. The other branch
    // clears the error itself because call() is not reached.
    if (impl_->context && impl_->context->usable()) {
        JS::RootedValue ignored(impl_->context->cx);
        hr = impl_->execute(code, &ignored);
    } else {
        impl_->error.Clear();
    }
    set_last_automation_result(hr);
    return hr;
}

// The code runs immediately; functions it declares at top level become properties of the global,
// where Run finds them.
HRESULT ScriptControl::AddCode(const Text& code) {
    return ExecuteStatement(code);
}

HRESULT ScriptControl::Eval(const Text& expression, Variant& result) {
    result = Variant();
    HRESULT hr = E_UNEXPECTED;
    if (impl_->context && impl_->context->usable()) {
        JS::RootedValue value(impl_->context->cx);
        hr = impl_->execute(expression, &value);
        if (hr == S_OK && impl_->is_jscript()) result = impl_->to_variant(value);
    } else {
        impl_->error.Clear();
    }
    set_last_automation_result(hr);
    return hr;
}

HRESULT ScriptControl::Run(const Text& procedure, const std::vector<Text>& arguments, Variant& result) {
    result = Variant();
    HRESULT hr = E_UNEXPECTED;
    if (impl_->context && impl_->context->usable()) {
        JSContext* cx = impl_->context->cx;
        JS::RootedValue value(cx);
        std::u16string name = to_wide(procedure);
        hr = impl_->call([&](JSContext* cx, JS::HandleObject g) {
            JS::RootedValue fun(cx);
            // The name is looked up as one property of the global, so "a.b" does not reach into an
            // object, and a function held by a top-level `let` or `const` is not found.
            if (!JS_GetUCProperty(cx, g, name.data(), name.size(), &fun)) return false;
            if (!fun.isObject() || !JS::IsCallable(&fun.toObject())) {
                // As a call of an unknown name in the script would report it.
                std::string utf8 = codepage::gbk_to_utf8(procedure);
                JS_ReportErrorNumberUTF8(cx, js::GetErrorMessage, nullptr, JSMSG_NOT_DEFINED, utf8.c_str());
                return false;
            }
            JS::RootedVector<JS::Value> args(cx);
            // Arguments arrive as strings: for "2" and "3", a function returning a + b gives "23".
            for (const Text& a : arguments) {
                std::u16string w = to_wide(a);
                JSString* s = JS_NewUCStringCopyN(cx, w.data(), w.size());
                if (!s || !args.append(JS::StringValue(s))) return false;
            }
            JS::RootedValue self(cx, JS::ObjectValue(*g));
            return JS::Call(cx, self, fun, args, &value);
        });
        if (hr == S_OK && impl_->is_jscript()) result = impl_->to_variant(value);
    } else {
        impl_->error.Clear();
    }
    set_last_automation_result(hr);
    return hr;
}

// Only the global and the error record are replaced; language, time-out and the other settings
// stay.
HRESULT ScriptControl::Reset() {
    impl_->error.Clear();
    HRESULT hr = E_UNEXPECTED;
    if (impl_->context && impl_->context->usable()) hr = impl_->make_global() ? S_OK : E_OUTOFMEMORY;
    set_last_automation_result(hr);
    return hr;
}

// Refers to the live record, which the next call clears, so copy it to keep it.
const ScriptError& ScriptControl::Error() const {
    set_last_automation_result(S_OK);
    return impl_->error;
}

ScriptProcedures ScriptControl::Procedures() const {
    std::vector<ScriptProcedure> list;
    Impl& d = *impl_;
    if (!d.context || !d.context->usable() || !d.global()) {
        set_last_automation_result(d.context ? S_OK : E_UNEXPECTED);
        return ScriptProcedures();
    }
    JSContext* cx = d.context->cx;
    JS::RootedObject g(cx, d.global());
    JSAutoRealm ar(cx, g);
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (JS_Enumerate(cx, g, &ids)) {
        for (std::size_t i = 0; i < ids.length(); ++i) {
            JS::RootedId id(cx, ids[i]);
            JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
            // Data properties only: reading them runs no script.
            if (!id.isString() || !JS_GetOwnPropertyDescriptorById(cx, g, id, &desc) || desc.isNothing() ||
                !desc->isDataDescriptor() || !desc->value().isObject())
                continue;
            JS::RootedObject fn(cx, &desc->value().toObject());
            if (!JS_ObjectIsFunction(fn)) continue;
            // Declared functions only: their own name is the global's name. A variable holding a
            // function expression is a variable to JScript; an inferred name does not count.
            JSFunction* f = JS_GetObjectFunction(fn);
            JS::RootedString own(cx, JS_GetFunctionId(f));
            int32_t order = 1;
            // After `function f(){} var g = f;` the property g holds a function whose own name is
            // "f", so only f is listed. An anonymous function may have no name at all.
            if (!own || !JS_CompareStrings(cx, own, id.toString(), &order) || order != 0) continue;
            list.push_back({string_text(cx, id.toString()), JS_GetFunctionArity(f), true});
        }
    }
    // A failed enumeration or comparison can leave an exception pending; left there, it could be
    // taken for an error of the next call.
    JS_ClearPendingException(cx);
    set_last_automation_result(S_OK);
    return ScriptProcedures(std::move(list));
}

} // namespace script_control
