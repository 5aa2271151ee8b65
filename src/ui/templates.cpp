// Window templates: fragments merged per window, handlers registered by name and bound at load.
#include "ui/element.h"
#include "ui/hold.h"
#include "ui/units.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>

namespace ui {
namespace {

// register_fragment() fills one of these per window name and load_window() works on a copy.
// Elements are appended and not removed or reordered, so the positions stored in index stay right.
struct Template {
    QJsonObject window;                       // the window's own fields
    std::vector<QJsonObject> elements;        // first-appearance order
    std::map<std::string, std::size_t> index; // name -> position in elements
};

std::mutex g_mutex; // guards the registries below; loaded windows are touched on the UI thread only
std::map<std::string, Handler, std::less<>> g_handlers;
std::map<std::string, Template, std::less<>> g_templates;
std::map<std::string, Factory> g_factories;
// load_window() adds an entry and window_destroyed() takes it out. The map does not own the
// records it points to.
std::map<std::string, WindowRec*, std::less<>> g_windows;
std::deque<std::unique_ptr<Element>> g_elements; // never freed: Units may outlive their windows

// Merges `add` into `base`: "props" and "events" key by key, every other field replaced.
void merge_into(QJsonObject& base, const QJsonObject& add) {
    for (auto it = add.begin(); it != add.end(); ++it) {
        if ((it.key() == "props" || it.key() == "events") && it.value().isObject()) {
            // value() returns a copy, empty when the key is missing, so the merged object has to
            // be inserted back below. Props {"a":1,"b":2} merged with {"b":3} become
            // {"a":1,"b":3}.
            QJsonObject inner = base.value(it.key()).toObject();
            QJsonObject more = it.value().toObject();
            for (auto j = more.begin(); j != more.end(); ++j)
                inner.insert(j.key(), j.value());
            base.insert(it.key(), inner);
        } else {
            base.insert(it.key(), it.value());
        }
    }
}

// Takes no lock, so it can be called with g_mutex held, as bind_events() does.
void report(const std::string& msg) {
    std::fprintf(stderr, "ui: %s\n", msg.c_str());
}

// Handlers must be registered before the window loads. An unknown name costs that one event and
// the others are still bound. The mutex is not recursive, so a caller must not hold it here.
void bind_events(Element* e, const QJsonObject& events, const std::string& window) {
    for (auto it = events.begin(); it != events.end(); ++it) {
        std::string ev = it.key().toStdString();
        std::string handler = it.value().toString().toStdString();
        // A value that is empty or not a string leaves the event unbound, without a report.
        if (handler.empty()) continue;
        std::lock_guard lock(g_mutex);
        auto h = g_handlers.find(handler);
        if (h == g_handlers.end()) {
            report("window \"" + window + "\": handler \"" + handler + "\" of " + e->name + "." + ev +
                   " is not registered");
            continue;
        }
        e->handlers[ev] = h->second;
    }
}

} // namespace

// toInt() gives 0 for a field that is missing or not a whole number, so an element without
// geometry gets an empty rectangle at the origin.
QRect ElementSpec::rect() const {
    return QRect(json.value("x").toInt(), json.value("y").toInt(), json.value("w").toInt(),
                 json.value("h").toInt());
}

void register_handler(std::string_view name, Handler h) {
    std::lock_guard lock(g_mutex);
    // A second registration replaces the first for windows loaded afterwards; elements already
    // bound keep the handler that bind_events() stored in them.
    g_handlers[std::string(name)] = std::move(h);
}

void register_fragment(std::string_view window, std::string_view json) {
    QJsonParseError err;
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())), &err);
    // Checked before the registry is touched, so a fragment that fails here leaves the window's
    // template as it was.
    if (!doc.isObject()) {
        report("fragment of window \"" + std::string(window) + "\" is not valid JSON: " +
               err.errorString().toStdString() + " at " + std::to_string(err.offset));
        return;
    }
    QJsonObject root = doc.object();
    std::lock_guard lock(g_mutex);
    // The first fragment creates the template, so fragments of one window can be registered from
    // several places without a set-up call.
    Template& t = g_templates[std::string(window)];
    if (root.value("window").isObject()) merge_into(t.window, root.value("window").toObject());
    // Separators and other anonymous items are named after their fragment and their place in
    // it, so registering the same fragment again merges them instead of adding them twice.
    const std::string fragment_id = std::to_string(std::hash<std::string_view>()(json));
    int unnamed = 0;
    for (const QJsonValue& v : root.value("elements").toArray()) {
        QJsonObject el = v.toObject();
        std::string name = el.value("name").toString().toStdString();
        if (name.empty()) {
            // The counter advances for nameless items alone: the second one in a fragment ends in
            // "_2", however many named elements stand between.
            name = "_" + fragment_id + "_" + std::to_string(++unnamed);
            // Written back into the JSON because load_window() takes element names from there, not
            // from the index.
            el.insert("name", QString::fromStdString(name));
        }
        auto it = t.index.find(name);
        if (it == t.index.end()) {
            // The size is read before the push, so it is the new element's position: 0 for the
            // first, 1 for the second.
            t.index[name] = t.elements.size();
            t.elements.push_back(el);
        } else {
            // The element keeps its first position; a later fragment changes its fields but not
            // its place in the creation order.
            merge_into(t.elements[it->second], el);
        }
    }
}

void register_unit_type(const std::string& type, Factory f) {
    std::lock_guard lock(g_mutex);
    g_factories[type] = std::move(f);
}

// Returns a copy, so the caller runs the factory after the lock is released. An unknown type gives
// an empty Factory, which load_window() tests for.
Factory find_unit_type(const std::string& type) {
    std::lock_guard lock(g_mutex);
    auto it = g_factories.find(type);
    return it == g_factories.end() ? Factory() : it->second;
}

// Takes ownership and returns the plain pointer, which stays good because g_elements keeps the
// object. The name must be set before the call, since the element is filed under it; a later
// element of the same name takes over the entry. With a null window it is kept but not findable by
// name.
Element* adopt(WindowRec* w, std::unique_ptr<Element> e) {
    Element* p = e.get();
    p->window = w;
    std::lock_guard lock(g_mutex);
    g_elements.push_back(std::move(e));
    if (w) w->by_name[p->name] = p;
    return p;
}

void window_destroyed(WindowRec* rec) {
    std::lock_guard lock(g_mutex);
    auto it = g_windows.find(rec->name);
    // The entry is erased only if it still points to this record; a window loaded since under the
    // same name would have replaced it and must stay registered.
    if (it != g_windows.end() && it->second == rec) g_windows.erase(it);
}

Unit ctl(std::string_view name) {
    return ctl("main", name);
}

// Both lookups run under one lock, so the record cannot be taken out of g_windows between them. An
// unknown window or element gives an empty Unit.
Unit ctl(std::string_view window, std::string_view name) {
    std::lock_guard lock(g_mutex);
    auto w = g_windows.find(window);
    if (w == g_windows.end()) return Unit();
    auto e = w->second->by_name.find(std::string(name));
    return e == w->second->by_name.end() ? Unit() : Unit(e->second);
}

Unit window(std::string_view window) {
    std::lock_guard lock(g_mutex);
    auto w = g_windows.find(window);
    return w == g_windows.end() ? Unit() : Unit(w->second->window);
}

Unit load_window(std::string_view window_name, bool modal) {
    Unit result;
    std::string wname(window_name);
    register_builtin_units();
    // The lambda writes result and reads the arguments by reference, so this function depends on
    // run_on_ui() returning only after the lambda has finished.
    run_on_ui([&] {
        loop_will_follow();
        {
            Unit existing = window(wname);
            // A window that is still alive is shown again instead of being built twice; this path
            // ends before the creation event and the modal loop.
            if (existing.valid() && existing.element()->alive()) {
                existing.element()->set_visible(true);
                result = existing;
                return;
            }
        }
        Template t;
        {
            std::lock_guard lock(g_mutex);
            auto it = g_templates.find(wname);
            if (it == g_templates.end()) {
                report("no template for window \"" + wname + "\"");
                return;
            }
            // Copied so that building can go on unlocked: find_unit_type(), adopt() and
            // bind_events() each lock g_mutex themselves and would deadlock if it were held.
            t = it->second;
        }
        auto* rec = new WindowRec; // lives as long as its elements
        rec->name = wname;
        QJsonObject wj = t.window;
        wj.insert("type", "window");
        if (!wj.contains("name")) wj.insert("name", QString::fromStdString(wname));
        ElementSpec wspec{wj};
        std::unique_ptr<Element> we = make_window_element(wspec, rec, wname == "main");
        we->name = wspec.name();
        we->type = "window";
        Element* win = adopt(rec, std::move(we));
        rec->window = win;
        // Filed under the template's name too, because the JSON may name the window differently.
        // Lookups and "parent" fields can use either name.
        rec->by_name[wname] = win;
        {
            std::lock_guard lock(g_mutex);
            g_windows[wname] = rec;
        }

        // Parents before children, whatever order the fragments gave.
        std::vector<const QJsonObject*> pending;
        // These pointers lead into the local copy t, whose elements must not be added to or
        // removed while the passes run.
        for (auto& el : t.elements)
            pending.push_back(&el);
        std::vector<std::pair<Element*, QJsonObject>> made;
        bool progress = true;
        // With a child listed before its parent, the first pass defers the child and makes the
        // parent, and the second makes the child. A pass that settles nothing ends the loop, so
        // missing parents and parent cycles cannot spin forever.
        while (!pending.empty() && progress) {
            progress = false;
            std::vector<const QJsonObject*> later;
            for (const QJsonObject* j : pending) {
                ElementSpec spec{*j};
                std::string pname = j->value("parent").toString().toStdString();
                Element* parent = win;
                if (!pname.empty()) {
                    auto p = rec->by_name.find(pname);
                    if (p == rec->by_name.end()) {
                        later.push_back(j);
                        continue;
                    }
                    parent = p->second;
                }
                // Set even if creation fails below, because the entry has left the pending list.
                // Children of a failed element are then reported as having no parent.
                progress = true;
                const Factory f = find_unit_type(spec.type());
                if (!f) {
                    report("window \"" + wname + "\": unknown unit type \"" + spec.type() + "\" of " +
                           spec.name());
                    continue;
                }
                std::unique_ptr<Element> e = f(spec, parent);
                if (!e) continue;
                // Set before adopt(), which files the element by name.
                e->name = spec.name();
                e->type = spec.type();
                e->parent = parent;
                e->window = rec;
                Element* el = adopt(rec, std::move(e));
                if (el->widget) {
                    QRect r = spec.rect();
                    el->move(r.x(), r.y(), r.width(), r.height());
                }
                el->apply_props(spec.props());
                // Hidden explicitly: Qt would otherwise show it with its parent.
                if (el->widget && el->widget->parentWidget())
                    el->widget->setVisible(spec.props().value("visible").toBool(true));
                // Events are kept aside until all elements exist and have their properties, so
                // changes made during loading find no template handlers bound yet.
                made.emplace_back(el, j->value("events").toObject());
            }
            pending.swap(later);
        }
        for (const QJsonObject* j : pending)
            report("window \"" + wname + "\": parent \"" + j->value("parent").toString().toStdString() +
                   "\" of " + j->value("name").toString().toStdString() + " does not exist");

        win->apply_props(wspec.props());
        bind_events(win, wj.value("events").toObject(), wname);
        for (auto& [el, events] : made) {
            bind_events(el, events, wname);
            el->events_bound();
        }
        win->events_bound();
        // Set before the creation event, so the caller gets the window's Unit even if that event
        // closes it.
        result = Unit(win);

        win->fire("created");
        if (!win->alive()) return; // closed by its own creation event
        if (wspec.props().value("visible").toBool(true)) win->set_visible(true);
        if (modal) {
            // Blocks here while a nested loop keeps handling events, until the window's widget is
            // destroyed. Hiding the window does not end the loop.
            QEventLoop loop;
            QObject::connect(win->widget, &QObject::destroyed, &loop, &QEventLoop::quit);
            loop.exec();
        }
    });
    return result;
}

// Returns dflt when nothing is bound, when the call is held back and when the handler throws;
// otherwise the handler's own result.
int Element::fire(Event& ev, int dflt) {
    auto it = handlers.find(ev.name);
    if (it == handlers.end() || !it->second) return dflt;
    ev.source = Unit(this);
    if (hold_handler_call(this, ev)) return dflt; // runs once the long work has ended
    Handler h = it->second;                       // the handler may rebind or destroy
    int result = dflt;
    // Paired with handler_returned() below. Exceptions are caught in between, so the pair stays
    // balanced when a handler throws.
    handler_started();
    try {
        result = h(ev);
    } catch (const std::exception& x) {
        report("handler of " + name + "." + ev.name + " threw: " + x.what());
    } catch (...) {
        report("handler of " + name + "." + ev.name + " threw");
    }
    handler_returned(); // what waited for this handler's work runs now
    return result;
}

int Element::fire(const char* event, std::int64_t a1, std::int64_t a2, int dflt) {
    // Checked first, so an event nobody listens to costs no Event object.
    if (!bound(event)) return dflt;
    Event ev;
    ev.name = event;
    ev.arg1 = a1;
    ev.arg2 = a2;
    return fire(ev, dflt);
}

} // namespace ui
