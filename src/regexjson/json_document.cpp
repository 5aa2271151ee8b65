/*
 * Parses JSON text held as GBK bytes into a flat array of numbered nodes and answers path queries
 * on it. The input is copied into source_, where strings are decoded in place, so scalar nodes
 * store byte ranges and object keys are views into that one buffer. parse_value recurses through
 * parse_object and parse_array, which stage their children on shared stacks and hand them to a
 * JsonKeyIndex or JsonElementList on closing. Queries turn a path into a node number through
 * find_node and then read that node. Nodes, containers and byte positions count from 1, and 0
 * means "not found". A new parse or an assignment resets the document, so earlier node numbers and
 * views lapse.
 */
#include "regexjson/json_document.h"

#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Objects with more members than this are looked up through a hash table.
constexpr std::size_t kLinearLookupLimit = 16;

bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for a byte that is no hex digit, which parse_string turns into an error at that digit.
int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes that stop the plain scan of a string: quote, backslash, line breaks and GBK lead bytes.
struct StopTable {
    std::array<bool, 256> stop{};
    StopTable() {
        stop['"'] = stop['\\'] = stop['\r'] = stop['\n'] = true;
        // Starts at 0x81 because 0x80 is no GBK lead byte: it stands alone and must not swallow
        // the byte after it.
        for (int c = 0x81; c < 256; ++c)
            stop[c] = true;
    }
};
const StopTable kStringStop;

// ANSI bytes of every UTF-16 code unit, converted in one pass the first time a "\u" escape
// above ASCII is decoded (one converter call per escape would dominate escaped texts).
struct AnsiUnit {
    // The defaults give a lone "?", which is what a unit keeps when the conversion yields nothing
    // for it.
    std::uint8_t size = 1;
    char bytes[2] = {'?', 0};
};
// The table is a function-local static, so it is built once, on the first call, and the returned
// reference stays valid until the program ends.
const std::vector<AnsiUnit>& ansi_table() {
    static const std::vector<AnsiUnit> table = [] {
        std::vector<AnsiUnit> t(65536);
        for (unsigned u = 0; u < 0x80; ++u)
            t[u].bytes[0] = char(u);
        // Units from 0x80 up, each followed by U+0001 as a separator (no GBK byte is 0x01).
        std::u16string wide;
        wide.reserve(2 * 65536);
        for (unsigned u = 0x80; u < 65536; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue; // lone surrogates stay '?'
            wide.push_back(char16_t(u));
            wide.push_back(u'\x01');
        }
        // One call converts the whole list. In GBK, for example, U+4E2D comes out as D6 D0
        // followed by the separator 01.
        std::string out = codepage::WideCharToMultiByte(codepage::CP_ACP, wide);
        std::size_t p = 0;
        // Must visit the units in the same order, and skip the same surrogates, as the loop that
        // filled wide. One extra or missing unit would shift the result of each unit after it.
        for (unsigned u = 0x80; u < 65536 && p < out.size(); ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            std::size_t q = out.find('\x01', p);
            if (q == std::string::npos) q = out.size();
            std::size_t n = std::min<std::size_t>(q - p, 2); // a two-byte buffer, as the Windows call gets
            if (n > 0) {
                t[u].size = std::uint8_t(n);
                t[u].bytes[0] = out[p];
                t[u].bytes[1] = n > 1 ? out[p + 1] : 0;
            }
            // Steps past the separator to the first byte of the next unit.
            p = q + 1;
        }
        return t;
    }();
    return table;
}

Text error_with_position(const Text& text, int line, int column) {
    return text + "(" + std::to_string(line) + ":" + std::to_string(column) + ")";
}

// The platform's text-to-number: a leading number, 0 when there is none.
double text_to_number(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n'))
        ++i;
    // from_chars accepts a leading minus but no plus, so "+5" has to lose its sign here.
    if (i < t.size() && t[i] == '+') ++i;
    // This check also turns away words such as "inf" and "nan", which from_chars would read as
    // numbers.
    if (i >= t.size() || !(is_digit(t[i]) || t[i] == '-' || t[i] == '.')) return 0;
    double v = 0;
    auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone on overflow; strtod gives the infinity or zero.
        std::string copy(t.substr(i, std::size_t(r.ptr - (t.data() + i))));
        return std::strtod(copy.c_str(), nullptr);
    }
    return r.ec == std::errc() ? v : 0;
}

// Drops the fraction and saturates at the ends of the range. Casting a NaN or an out-of-range
// double to an integer is undefined, so those cases are settled before the cast.
std::int64_t truncate_to_int(double v) {
    if (std::isnan(v)) return 0;
    // As a double this literal is exactly 2^63, one more than the largest int64, hence >= and not
    // >.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(v);
}

} // namespace

// Bump allocation for the entry and element arrays of one parse: each container allocates once
// when it closes and nothing is freed one by one. The chunks stay for the next parse.
class JsonArena final : public std::pmr::memory_resource {
  public:
    // Starts again at the first chunk without freeing it. Arrays handed out earlier get
    // overwritten by later allocations, so their owners must be gone by then.
    void rewind() {
        chunk_ = 0;
        used_ = 0;
    }
    void release() {
        chunks_.clear();
        rewind();
    }

  private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    // Tries the current chunk, then the later ones kept from earlier parses, and adds a chunk when
    // none of them fits. The tail of a chunk that was passed over stays unused until the next
    // rewind.
    void* do_allocate(std::size_t n, std::size_t align) override {
        for (;;) {
            if (chunk_ < chunks_.size()) {
                Chunk& c = chunks_[chunk_];
                // Rounds the offset up to the alignment, which has to be a power of two: with
                // used_ = 10 and align = 8, (10 + 7) & ~7 gives 16.
                std::size_t at = (used_ + align - 1) & ~(align - 1);
                if (at + n <= c.size) {
                    used_ = at + n;
                    return c.bytes.get() + at;
                }
                if (chunk_ + 1 < chunks_.size()) {
                    ++chunk_;
                    used_ = 0;
                    continue;
                }
            }
            // Chunks start at 64 KiB and double from there. Growth is capped at 64 MiB, but a
            // larger request still gets a chunk of n + align bytes, so the next turn of the loop
            // is sure to fit it.
            std::size_t size =
                std::max<std::size_t>(n + align, chunks_.empty() ? 1u << 16 : chunks_.back().size * 2);
            size = std::min<std::size_t>(size, std::max<std::size_t>(n + align, 64u << 20));
            chunks_.push_back({std::unique_ptr<char[]>(new char[size]), size});
            chunk_ = chunks_.size() - 1;
            used_ = 0;
        }
    }
    // Does nothing, so an array that grew inside the arena would leave its old block behind until
    // the rewind. That is why containers are filled by one assign on closing.
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::vector<Chunk> chunks_;
    std::size_t chunk_ = 0;
    std::size_t used_ = 0;
};

// ---- JsonKeyBucket ----

void JsonKeyBucket::add(std::int32_t hash, std::string_view name, int node) {
    entries_.push_back({hash, node, name});
}

// Compares the hash first because that is cheaper than the text. Among equal names the one added
// first wins, and 0 can mean "none" because node numbers start at 1.
int JsonKeyBucket::find(std::int32_t hash, std::string_view name) const {
    for (const auto& e : entries_)
        if (e.hash == hash && e.name == name) return e.node;
    return 0;
}

// ---- JsonKeyIndex ----

std::int32_t JsonKeyIndex::hash_text(std::string_view text) {
    // For "ab" this gives 97 * 31 + 98 = 3105. A byte such as 0xC4 counts as -60, so the result
    // does not depend on whether char is signed.
    std::uint32_t h = 0; // h * 31 + b in wrapping 32-bit arithmetic, bytes taken as signed
    for (char c : text)
        h = h * 31u + std::uint32_t(std::int32_t(static_cast<signed char>(c)));
    return std::int32_t(h);
}

int JsonKeyIndex::bucket_of(std::int32_t hash) {
    // Widened to 64 bits before the sign change, because the smallest 32-bit value has no positive
    // 32-bit counterpart.
    std::int64_t a = hash < 0 ? -std::int64_t(hash) : std::int64_t(hash);
    // Buckets run from 1 to 32: hash 3105 leaves remainder 1 and falls in bucket 2.
    return int(a % 32) + 1;
}

// Sets the key that the next member is filed under, so it has to run before that member's node is
// pushed. The view is kept, not the bytes, so the text must stay where it is.
void JsonKeyIndex::select_key(std::string_view text) {
    current_key_ = text;
    current_hash_ = hash_text(text);
    current_bucket_ = bucket_of(current_hash_);
    // Names are recorded in source order just when the option is set, so the option must be chosen
    // before the first key arrives.
    if (option_ != 0) ordered_.push_back(text);
}

void JsonKeyIndex::add_entry(int node) {
    entries_.push_back({current_hash_, std::int32_t(node), current_key_});
    index_entry(entries_.size() - 1);
}

// Takes over the finished member list of an object in one assign. Duplicate names all stay in
// entries_, while lookup returns the first.
void JsonKeyIndex::adopt(const JsonKeyEntry* first, const JsonKeyEntry* last) {
    entries_.assign(first, last);
    table_.clear();
    if (entries_.size() > kLinearLookupLimit) build_table();
}

// Keeps the table in step when members are added one at a time. Up to 16 entries there is no
// table, and the table is rebuilt before it would become more than half full.
void JsonKeyIndex::index_entry(std::size_t i) {
    if (entries_.size() <= kLinearLookupLimit) return;
    if (table_.empty() || entries_.size() * 2 > table_.size()) {
        build_table();
        return;
    }
    const JsonKeyEntry& e = entries_[i];
    std::size_t mask = table_.size() - 1;
    // Linear probing: a taken slot sends the search to the next one, wrapping through the mask. It
    // ends because at least half of the slots are empty.
    for (std::size_t s = std::uint32_t(e.hash) & mask;; s = (s + 1) & mask) {
        std::int32_t t = table_[s];
        if (t == 0) {
            // Slots hold the entry index plus one, which leaves 0 free to mark an empty slot.
            table_[s] = std::int32_t(i + 1);
            return;
        }
        const JsonKeyEntry& o = entries_[std::size_t(t - 1)];
        if (o.hash == e.hash && o.name == e.name) return; // the first of equal names wins
    }
}

void JsonKeyIndex::build_table() {
    std::size_t cap = 64;
    // The capacity is a power of two, so that mask can replace a modulo, and at least four times
    // the entry count. 17 entries need 68 slots and get 128; the next rebuild comes with entry 65.
    while (cap < entries_.size() * 4)
        cap *= 2;
    table_.assign(cap, 0);
    std::size_t mask = cap - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const JsonKeyEntry& e = entries_[i];
        for (std::size_t s = std::uint32_t(e.hash) & mask;; s = (s + 1) & mask) {
            std::int32_t t = table_[s];
            if (t == 0) {
                table_[s] = std::int32_t(i + 1);
                break;
            }
            const JsonKeyEntry& o = entries_[std::size_t(t - 1)];
            if (o.hash == e.hash && o.name == e.name) break;
        }
    }
}

int JsonKeyIndex::lookup(std::string_view name) const {
    std::int32_t h = hash_text(name);
    // An empty table means the object is small enough for a plain scan. Both branches return the
    // first of equal names.
    if (table_.empty()) {
        for (const auto& e : entries_)
            if (e.hash == h && e.name == name) return e.node;
        return 0;
    }
    std::size_t mask = table_.size() - 1;
    for (std::size_t s = std::uint32_t(h) & mask;; s = (s + 1) & mask) {
        std::int32_t t = table_[s];
        if (t == 0) return 0;
        const JsonKeyEntry& o = entries_[std::size_t(t - 1)];
        if (o.hash == h && o.name == name) return o.node;
    }
}

// A counting sort by bucket that keeps insertion order within each bucket. The returned pointers
// lead into entries_ and are valid until it changes.
std::vector<const JsonKeyEntry*> JsonKeyIndex::entries_in_bucket_order() const {
    // Counts are stored one slot to the right, so bucket 32 needs index 33 and the array 34
    // places.
    std::array<std::size_t, 34> start{};
    for (const auto& e : entries_)
        ++start[std::size_t(bucket_of(e.hash)) + 1];
    // After this sum start[b] is the number of entries in lower buckets. With two entries in
    // bucket 1 and one in bucket 3, start[1] = 0 and start[3] = 2.
    for (std::size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::vector<const JsonKeyEntry*> out(entries_.size());
    for (const auto& e : entries_)
        out[start[std::size_t(bucket_of(e.hash))]++] = &e;
    return out;
}

JsonKeyBucket JsonKeyIndex::bucket(int b) const {
    JsonKeyBucket out;
    for (const auto& e : entries_)
        if (bucket_of(e.hash) == b) out.add(e.hash, e.name, e.node);
    return out;
}

// Lists names in source order when the option is set, else in bucket order. A name that occurs
// twice in the object is listed twice in either case.
int JsonKeyIndex::key_names(std::vector<Text>& names) const {
    names.clear();
    if (option_ != 0) {
        for (auto n : ordered_)
            names.emplace_back(n);
    } else {
        for (const JsonKeyEntry* e : entries_in_bucket_order())
            names.emplace_back(e->name);
    }
    return int(names.size());
}

// Moves the stored views from one buffer to another holding the same bytes, by keeping each view's
// offset. A view without data is left alone, as it has no offset to keep.
void JsonKeyIndex::rebase(const char* old_base, const char* new_base) {
    auto shift = [&](std::string_view v) {
        return v.data() ? std::string_view(new_base + (v.data() - old_base), v.size()) : v;
    };
    current_key_ = shift(current_key_);
    for (auto& e : entries_)
        e.name = shift(e.name);
    for (auto& n : ordered_)
        n = shift(n);
}

// ---- JsonElementList ----

int JsonElementList::get(int index) const {
    // Positions count from 1. Anything outside the list yields 0, which callers read as "no such
    // node".
    if (index < 1 || index > count()) return 0;
    return nodes_[std::size_t(index - 1)];
}

// ---- JsonDocument: construction and copies ----

JsonDocument::JsonDocument() : arena_(std::make_unique<JsonArena>()) {}

// Defined here because deleting the arena through its unique_ptr needs the complete JsonArena
// type.
JsonDocument::~JsonDocument() = default;

// The arena has to exist before the assignment runs, as reset() rewinds it.
JsonDocument::JsonDocument(const JsonDocument& other) : arena_(std::make_unique<JsonArena>()) {
    *this = other;
}

JsonDocument& JsonDocument::operator=(const JsonDocument& other) {
    // Without this test reset() would wipe the very data about to be copied.
    if (this == &other) return *this;
    reset();
    key_indexes_.assign(other.key_indexes_.begin(), other.key_indexes_.end());
    element_lists_.assign(other.element_lists_.begin(), other.element_lists_.end());
    nodes_ = other.nodes_;
    key_order_ = other.key_order_;
    source_ = other.source_;
    length_ = other.length_;
    line_ = other.line_;
    line_start_ = other.line_start_;
    error_text_ = other.error_text_;
    error_position_ = other.error_position_;
    decode_unicode_ = other.decode_unicode_;
    // The copied indexes still point into the other document's text. This must come after source_
    // is assigned, since the new base address is known only then.
    for (auto& k : key_indexes_)
        k.rebase(other.source_.data(), source_.data());
    return *this;
}

// ---- JsonDocument: the reader ----

void JsonDocument::set_error(const Text& text, int position) {
    error_text_ = text;
    error_position_ = position;
}

void JsonDocument::new_line(int position_after_lf) {
    ++line_;
    // Error columns are the error position minus this value.
    line_start_ = position_after_lf;
}

int JsonDocument::add_node(const JsonNode& record, int parent_kind, int parent_number) {
    return push_node(record, parent_kind, parent_number);
}

// parent_number is the number of the key index or element list, not of the parent's node. The
// record is appended first, so a container always has a lower number than its children and the
// root is node 1. For an object parent, select_key must already have set the key.
inline int JsonDocument::push_node(const JsonNode& record, int parent_kind, int parent_number) {
    nodes_.push_back(record);
    int n = int(nodes_.size());
    if (parent_kind == kObjectParent) {
        JsonKeyIndex& k = key_indexes_[std::size_t(parent_number - 1)];
        // During a parse, children go to a shared stage, because a nested container's children
        // arrive between those of its parent. Outside a parse they are added to the container
        // directly.
        if (parsing_)
            key_stage_.push_back({k.current_hash(), std::int32_t(n), k.current_key()});
        else
            k.add_entry(n);
    } else if (parent_kind == kArrayParent) {
        if (parsing_)
            element_stage_.push_back(n);
        else
            element_lists_[std::size_t(parent_number - 1)].append(n);
    }
    return n;
}

// Returns a view into source_, so it lasts until the next parse or assignment. Containers carry
// start 0 and give an empty view, and so does an empty string, whose end is one less than its
// start.
std::string_view JsonDocument::node_bytes(int n) const {
    const JsonNode& nd = node(n);
    if (nd.type == kArray || nd.type == kObject || nd.start < 1 || nd.end < nd.start || nd.end > length_)
        return {};
    return std::string_view(source_).substr(std::size_t(nd.start - 1), std::size_t(nd.end - nd.start + 1));
}

Text JsonDocument::source_text(int start, int end) const {
    if (start < 1 || end < start || end > length_) return {};
    return source_.substr(std::size_t(start - 1), std::size_t(end - start + 1));
}

// Steps over a blank or a line break (counting the line); false for any other byte.
inline bool JsonDocument::skip_blank(int& position, unsigned char c) {
    // A CR moves on without counting a line, so CR LF counts once, at the LF.
    if (c == ' ' || c == '\t' || c == '\r') {
        ++position;
        return true;
    }
    if (c != '\n') return false;
    ++position;
    new_line(position);
    return true;
}

// On success position stands just after the value; leading blanks are skipped here, and the first
// other byte selects the reader. Each failing path leaves an error text and position behind.
bool JsonDocument::parse_value(int& position, int parent_kind, int parent_number) {
    const char* s = source_.data();
    for (;;) {
        if (position > length_) {
            set_error("JSON内容不完整"_gbk, position);
            return false;
        }
        unsigned char c = static_cast<unsigned char>(s[position - 1]);
        if (skip_blank(position, c)) continue;
        switch (c) {
        case '{':
            return parse_object(position, parent_kind, parent_number);
        case '[':
            return parse_array(position, parent_kind, parent_number);
        case '"': {
            int start = 0, end = 0;
            if (!parse_string(position, start, end)) return false;
            // parse_string has already set its own, more exact error, so the failure above is
            // passed on unchanged. The stored range excludes the quotes.
            push_node({kString, start, end, 0}, parent_kind, parent_number);
            return true;
        }
        case 't':
        case 'f': {
            int start = 0, end = 0;
            bool ok = c == 't' ? match_true(position, start, end) : match_false(position, start, end);
            if (!ok) {
                set_error("解析逻辑型出错"_gbk, position);
                return false;
            }
            push_node({kBool, start, end, c == 't' ? 1 : 0}, parent_kind, parent_number);
            return true;
        }
        case 'n': {
            int start = 0, end = 0;
            if (!match_null(position, start, end)) {
                set_error("解析空值出错"_gbk, position);
                return false;
            }
            push_node({kNull, start, end, 0}, parent_kind, parent_number);
            return true;
        }
        case '-':
        case '.':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': {
            int start = 0, end = 0, kind = 0;
            if (!parse_number(position, start, end, kind)) {
                set_error("解析数值出错"_gbk, position);
                return false;
            }
            // The two exponent forms map to the basic types, while extra keeps the exact kind.
            // get_int relies on that to tell 1000 from 1e+3.
            int type = kind == 12 ? kLong : kind == 11 ? kDouble : kind;
            push_node({type, start, end, kind}, parent_kind, parent_number);
            return true;
        }
        case '/':
            if (!skip_comment(position)) {
                set_error("解析注释文本出错"_gbk, position);
                return false;
            }
            return true;
        default:
            set_error("无法解析的内容"_gbk, position);
            return false;
        }
    }
}

// Limits the recursion, as each nested container uses more of the call stack. Once this succeeds,
// the container must be left through close_object or close_array, which take the level back.
bool JsonDocument::enter_container(int position) {
    if (depth_ >= kMaxDepth) {
        set_error("嵌套层次过深"_gbk, position);
        return false;
    }
    ++depth_;
    return true;
}

// Hands the staged members to the object; also when the parse failed, so that what was read
// stays queryable.
bool JsonDocument::close_object(int k, std::size_t stage_base, bool ok) {
    // Adopt copies out of the stage, so it has to come before the resize. Cutting back to
    // stage_base leaves the parent's own staged members on top again.
    key_indexes_[std::size_t(k - 1)].adopt(key_stage_.data() + stage_base,
                                           key_stage_.data() + key_stage_.size());
    key_stage_.resize(stage_base);
    --depth_;
    return ok;
}

bool JsonDocument::parse_object(int& position, int parent_kind, int parent_number) {
    if (!enter_container(position)) return false;
    key_indexes_.emplace_back(arena_.get());
    key_indexes_.back().set_option(key_order_);
    // The object is addressed by number from here on, which stays right while nested objects
    // append to key_indexes_.
    const int k = int(key_indexes_.size());
    push_node({kObject, 0, 0, k}, parent_kind, parent_number);
    // Taken after push_node, which has just staged this object as a member of its parent. An
    // earlier base would make the object adopt itself.
    const std::size_t stage_base = key_stage_.size();
    ++position;
    enum { kKey, kColon, kValue } state = kKey;
    while (position <= length_) {
        unsigned char c = static_cast<unsigned char>(source_[std::size_t(position - 1)]);
        if (skip_blank(position, c)) continue;
        if (state == kKey) {
            if (c == '}') {
                ++position;
                return close_object(k, stage_base, true);
            }
            // Commas are merely skipped while a key is awaited, so {"a":1,} reads as one member.
            if (c == ',') {
                ++position;
                continue;
            }
            if (c != '"') {
                set_error("对象格式错误"_gbk, position);
                return close_object(k, stage_base, false);
            }
            int start = 0, end = 0;
            if (!parse_string(position, start, end)) {
                // Replaces the message but keeps the position that parse_string found.
                set_error("无法读取对象名称"_gbk, error_position_);
                return close_object(k, stage_base, false);
            }
            // The key's bytes are already decoded in place. The view can be kept because source_
            // is not resized during the parse.
            key_indexes_[std::size_t(k - 1)].select_key(
                std::string_view(source_.data() + start - 1, std::size_t(end - start + 1)));
            state = kColon;
        } else if (state == kColon) {
            if (c != ':') {
                set_error("对象键值定义形式错误"_gbk, position);
                return close_object(k, stage_base, false);
            }
            ++position;
            state = kValue;
        } else {
            // The child picks up the key through push_node. Keys in nested objects do not disturb
            // it, since each object has its own index.
            if (!parse_value(position, kObjectParent, k)) return close_object(k, stage_base, false);
            state = kKey;
        }
    }
    set_error("对象定义格式不完整"_gbk, position);
    return close_object(k, stage_base, false);
}

bool JsonDocument::close_array(int e, std::size_t stage_base, bool ok) {
    element_lists_[std::size_t(e - 1)].assign(element_stage_.data() + stage_base,
                                              element_stage_.data() + element_stage_.size());
    element_stage_.resize(stage_base);
    --depth_;
    return ok;
}

bool JsonDocument::parse_array(int& position, int parent_kind, int parent_number) {
    if (!enter_container(position)) return false;
    element_lists_.emplace_back(arena_.get());
    const int e = int(element_lists_.size());
    push_node({kArray, 0, 0, e}, parent_kind, parent_number);
    // As in parse_object, the base follows push_node, so that this array's own entry in its parent
    // stays below it.
    const std::size_t stage_base = element_stage_.size();
    ++position;
    while (position <= length_) {
        unsigned char c = static_cast<unsigned char>(source_[std::size_t(position - 1)]);
        if (skip_blank(position, c)) continue;
        switch (c) {
        case ']':
            ++position;
            return close_array(e, stage_base, true);
        case ',':
            ++position;
            // A comma commits to another value: in [1,] the "]" reaches parse_value and is an
            // error there.
            if (!parse_value(position, kArrayParent, e)) return close_array(e, stage_base, false);
            break;
        default:
            if (!parse_value(position, kArrayParent, e)) return close_array(e, stage_base, false);
        }
    }
    set_error("数组定义格式不完整"_gbk, position);
    return close_array(e, stage_base, false);
}

bool JsonDocument::parse_string(int& position, int& start, int& end) {
    char* s = source_.data() - 1; // s[i] is byte i, from 1
    const int n = length_;
    int i = position + 1;
    start = i;
    // Until the first escape the decoded text is the source itself: only scan.
    for (;;) {
#if defined(__SSE2__)
        // Loads 16 bytes at a time, and only while all of them lie inside the text. The remainder
        // goes through the byte loop below.
        while (i + 15 <= n) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
            int mask = _mm_movemask_epi8(_mm_or_si128(hit, v)); // high bit: a byte above 0x7F
            if (mask == 0) {
                i += 16;
                continue;
            }
            // The lowest set bit is the first byte of interest; mask 0x0008 moves i on by 3.
            i += __builtin_ctz(unsigned(mask));
            break;
        }
#endif
        if (i > n) {
            set_error("解析文本出错：文本定义未正确收尾"_gbk, i);
            return false;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The wide scan also stops at 0x80, which is not in the table, so it is passed here as a
        // single byte.
        if (!kStringStop.stop[c]) {
            ++i;
            continue;
        }
        if (c == '"') {
            end = i - 1;
            position = i + 1;
            return true;
        }
        if (c == '\\') break;
        // The step can pass the end when a lead byte is the last one; the check at the top of the
        // loop then reports an unclosed string.
        if (c > 0x80) {
            i += 2; // a GBK pair: its trail byte is never a quote or an escape
            continue;
        }
        set_error("解析文本出错：文本定义包含换行"_gbk, i);
        return false;
    }
    // From the first escape on, out is the write position and i the read position. Bytes between
    // the two are leftovers.
    int out = i;
    for (;;) {
        if (i > n) {
            set_error("解析文本出错：文本定义未正确收尾"_gbk, i);
            return false;
        }
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"') {
            end = out - 1;
            position = i + 1;
            return true;
        }
        if (c == '\r' || c == '\n') {
            set_error("解析文本出错：文本定义包含换行"_gbk, i);
            return false;
        }
        if (c != '\\') {
            s[out++] = char(c);
            ++i;
            // The trail byte is copied unread, as a GBK trail byte can have the value of a
            // backslash. Reading it as an escape would break the character.
            if (c > 0x80 && i <= n) s[out++] = s[i++];
            continue;
        }
        if (i + 1 > n) {
            set_error("解析文本出错：文本定义未正确收尾"_gbk, i + 1);
            return false;
        }
        unsigned char e = static_cast<unsigned char>(s[i + 1]);
        if (e == 'u') {
            unsigned unit = 0;
            for (int d = 0; d < 4; ++d) {
                int p = i + 2 + d;
                if (p > n) {
                    set_error("解析文本出错：文本定义未正确收尾"_gbk, p);
                    return false;
                }
                int h = hex_value(static_cast<unsigned char>(s[p]));
                if (h < 0) {
                    set_error("解析文本出错：Unicode定义出错"_gbk, p);
                    return false;
                }
                // Builds the unit digit by digit: 4E2D runs 0x4, 0x4E, 0x4E2, 0x4E2D.
                unit = unit * 16 + unsigned(h);
            }
            i += 6;
            if (decode_unicode_) {
                // ASCII is written directly, so texts without higher escapes never cause the table
                // to be built.
                if (unit < 0x80) {
                    s[out++] = char(unit);
                } else {
                    const AnsiUnit& a = ansi_table()[unit];
                    for (int b = 0; b < a.size; ++b)
                        s[out++] = a.bytes[b];
                }
            } else {
                // Without decoding, the unit is kept as two raw bytes, low byte first: 4E2D is
                // stored as 2D 4E.
                s[out++] = char(unit & 0xFF);
                s[out++] = char(unit >> 8);
            }
            continue;
        }
        int plain = json_escape_byte(char(e));
        if (plain < 0) {
            set_error("解析文本出错：未知的转义符"_gbk, i + 1);
            return false;
        }
        s[out++] = char(plain);
        i += 2;
    }
}

// Checks the form of a number and records its span without computing a value. kind is 4 for an
// integer, 5 with a fraction, 12 for an integer with exponent and 11 for a fraction with exponent.
// position moves only on success, so errors point at the start of the number.
bool JsonDocument::parse_number(int& position, int& start, int& end, int& kind) {
    char* s = source_.data() - 1;
    const int n = length_;
    int i = position;
    auto digit_at = [&](int p) { return p <= n && is_digit(static_cast<unsigned char>(s[p])); };
    if (i <= n && s[i] == '-') ++i;
    bool int_digits = false;
    while (digit_at(i)) {
        ++i;
        int_digits = true;
    }
    kind = 4;
    // Digits before the point are optional and digits after it are required: .5 passes, 5. does
    // not.
    if (i <= n && s[i] == '.') {
        ++i;
        if (!digit_at(i)) return false;
        while (digit_at(i))
            ++i;
        kind = 5;
    } else if (!int_digits) {
        return false;
    }
    if (i <= n && (s[i] == 'e' || s[i] == 'E')) {
        // Rewrites "E" in the source, so the node's text always shows a lower-case "e".
        s[i] = 'e';
        ++i;
        // The exponent must carry a sign: 1e+5 is accepted, 1e5 is not.
        if (!(i <= n && (s[i] == '+' || s[i] == '-'))) return false;
        ++i;
        if (!digit_at(i)) return false;
        while (digit_at(i))
            ++i;
        kind = kind == 4 ? 12 : 11;
    }
    start = position;
    end = i - 1;
    position = i;
    return true;
}

bool JsonDocument::skip_comment(int& position) {
    const char* s = source_.data() - 1;
    const int n = length_;
    if (position + 1 > n) return false;
    int i = position + 2;
    if (s[position + 1] == '/') {
        while (i <= n) {
            char c = s[i];
            if (c == '\n') {
                ++i;
                new_line(i);
                break;
            }
            if (c == '\r') {
                // CR LF counts one line; a lone CR ends the comment and takes nothing after it.
                ++i;
                if (i <= n && s[i] == '\n') {
                    ++i;
                    new_line(i);
                }
                break;
            }
            ++i;
        }
        position = i;
        return true;
    }
    if (s[position + 1] != '*') return false;
    // Saved because the search counts lines as it goes.
    const int line = line_, line_start = line_start_;
    while (i + 1 <= n) {
        if (s[i] == '*' && s[i + 1] == '/') {
            position = i + 2;
            return true;
        }
        if (s[i] == '\n') new_line(i + 1);
        ++i;
    }
    line_ = line; // the error is reported at the comment's start
    line_start_ = line_start;
    return false;
}

namespace {
// Compares a fixed word at position and moves past it on a match. What follows the word is left to
// the caller. On failure nothing changes, so the error points at the word's first byte.
bool match_literal(const std::string& src, int length, int& position, int& start, int& end,
                   std::string_view lit) {
    // For "null" at position 5 the last byte is 8, which has to lie within the text.
    int last = position + int(lit.size()) - 1;
    if (last > length || src.compare(std::size_t(position - 1), lit.size(), lit) != 0) return false;
    start = position;
    end = last;
    position = last + 1;
    return true;
}
} // namespace

bool JsonDocument::match_null(int& position, int& start, int& end) {
    return match_literal(source_, length_, position, start, end, "null");
}
bool JsonDocument::match_true(int& position, int& start, int& end) {
    return match_literal(source_, length_, position, start, end, "true");
}
bool JsonDocument::match_false(int& position, int& start, int& end) {
    return match_literal(source_, length_, position, start, end, "false");
}

// ---- JsonDocument: paths and queries ----

int JsonDocument::find_from_root(std::string_view path) const {
    if (nodes_.empty()) return 0;
    // An empty path means the root, node 1.
    if (path.empty()) return 1;
    return walk_path(1, path);
}

int JsonDocument::walk_path(int start, std::string_view path) const {
    if (start < 1 || start > node_count()) return 0;
    std::vector<JsonPathPart> parts;
    if (!split_path(path, parts)) return 0;
    return walk_parts(start, parts);
}

// Follows the parts one by one from the start node and gives up with 0 at the first one that does
// not fit: an index on a non-array, a name on a non-object, or a missing child.
int JsonDocument::walk_parts(int start, const std::vector<JsonPathPart>& parts) const {
    if (start < 1 || start > node_count()) return 0;
    int cur = start;
    for (const auto& p : parts) {
        const JsonNode& nd = node(cur);
        if (p.is_index) {
            // The upper limit keeps the cast to int below from wrapping a huge index to a valid
            // one.
            if (nd.type != kArray || p.index < 1 || p.index > std::numeric_limits<int>::max()) return 0;
            cur = element_list(nd.extra).get(int(p.index));
        } else {
            if (nd.type != kObject) return 0;
            cur = key_index(nd.extra).lookup(p.name);
        }
        if (cur == 0) return 0;
    }
    return cur;
}

int JsonDocument::element_node(std::string_view path, int index, int start) const {
    int n = find_node(path, start);
    if (n == 0 || node(n).type != kArray) return 0;
    return element_list(node(n).extra).get(index);
}

int JsonDocument::member_node(std::string_view path, std::string_view name, int start) const {
    int n = find_node(path, start);
    if (n == 0 || node(n).type != kObject) return 0;
    return key_index(node(n).extra).lookup(name);
}

// Splits a path such as a[2]['x.y'].b into a, index 2, x.y and b. Quoting lets a name contain dots
// and brackets. A path that yields no part, such as one of blanks, is refused.
bool JsonDocument::split_path(std::string_view path, std::vector<JsonPathPart>& parts) {
    parts.clear();
    const std::size_t n = path.size();
    std::size_t i = 0;
    auto ends_after_dot = [&] { return i >= n; };
    while (i < n) {
        char c = path[i];
        if (c == ' ' || c == '\t') { // blanks before a part
            ++i;
            continue;
        }
        if (c == '.') { // a separator; one after "]" is optional
            ++i;
            // A dot must be followed by something, so "a." fails.
            if (ends_after_dot()) return false;
            continue;
        }
        if (c == '[') {
            ++i;
            if (i >= n) return false;
            c = path[i];
            JsonPathPart part;
            if (is_digit(static_cast<unsigned char>(c))) {
                std::int64_t v = 0;
                while (i < n && is_digit(static_cast<unsigned char>(path[i]))) {
                    // Stops adding digits at 2^40, so v cannot overflow however long the number
                    // is. Such values are already far above the int limit that walk_parts
                    // enforces.
                    if (v < (std::int64_t(1) << 40)) v = v * 10 + (path[i] - '0');
                    ++i;
                }
                if (i >= n || path[i] != ']') return false;
                part.is_index = true;
                part.index = v;
            } else if (c == '\'' || c == '"') {
                ++i;
                std::size_t from = i;
                // Steps over GBK pairs whole, so a trail byte is not examined as the closing
                // quote. A step beyond the end is caught by the next check.
                while (i < n && path[i] != c)
                    i += static_cast<unsigned char>(path[i]) > 0x80 ? 2 : 1;
                if (i >= n) return false;
                part.name = path.substr(from, i - from);
                ++i;
                if (i >= n || path[i] != ']') return false;
            } else {
                return false;
            }
            ++i; // the "]"
            parts.push_back(part);
            continue;
        }
        // A bare name runs to "." or "[" (GBK pairs taken whole) or the end.
        std::size_t from = i;
        // Only blanks in front of a part are skipped; those inside or after a bare name belong to
        // it.
        while (i < n && path[i] != '.' && path[i] != '[')
            i += static_cast<unsigned char>(path[i]) > 0x80 ? 2 : 1;
        // A lone lead byte at the end of the path makes the last step overshoot by one.
        if (i > n) i = n;
        JsonPathPart part;
        part.name = path.substr(from, i - from);
        parts.push_back(part);
    }
    return !parts.empty();
}

void JsonDocument::reset() {
    // The arrays keep their memory for the next parse; the arena's users go before it rewinds.
    key_indexes_.clear();
    element_lists_.clear();
    nodes_.clear();
    source_.clear();
    arena_->rewind();
    length_ = 0;
    line_ = 1;
    line_start_ = 0;
}

bool JsonDocument::parse_text(std::string_view text, int key_order, Text* error, bool decode_unicode) {
    return parse_buffer(text.data(), text.size(), key_order, error, decode_unicode);
}

bool JsonDocument::parse_bytes(const ByteSet& bytes, int key_order, Text* error, bool decode_unicode) {
    return parse_buffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(), key_order, error,
                        decode_unicode);
}

void JsonDocument::release_memory() {
    key_indexes_ = {};
    element_lists_ = {};
    nodes_ = {};
    source_ = {};
    key_stage_ = {};
    element_stage_ = {};
    // Comes last, because the indexes and lists cleared above keep their arrays in its chunks.
    arena_->release();
}

// Both public parse calls end here. The bytes are copied, so the caller's buffer is not altered by
// the decoding and may go away afterwards. After a failure the nodes read so far remain.
bool JsonDocument::parse_buffer(const char* data, std::size_t size, int key_order, Text* error,
                                bool decode_unicode) {
    reset();
    if (size < source_.capacity() / 4) release_memory(); // a much smaller text: give the memory back
    if (size > std::size_t(std::numeric_limits<int>::max() - 16)) { // positions are 32-bit
        set_error("JSON内容不完整"_gbk, 1);
        if (error) *error = error_with_position(error_text_, line_, error_position_ - line_start_);
        return false;
    }
    key_order_ = key_order;
    source_.assign(data, size);
    length_ = int(size);
    decode_unicode_ = decode_unicode;
    // A guess at one node per eight bytes, plus a few: 800 bytes reserve 104 nodes. More nodes
    // just make the array grow.
    nodes_.reserve(size / 8 + 4);
    parsing_ = true;
    depth_ = 0;
    int position = 1;
    bool ok = parse_value(position, kNoParent, 0);
    // From here on add_node files new nodes straight into their container.
    parsing_ = false;
    key_stage_.clear();
    element_stage_.clear();
    if (!ok) {
        if (error) *error = error_with_position(error_text_, line_, error_position_ - line_start_);
        return false;
    }
    return true;
}

// start 0 searches from the root; a positive start makes the path relative to that node, and an
// empty path then gives the node itself.
int JsonDocument::find_node(std::string_view path, int start) const {
    if (start == 0) return find_from_root(path);
    if (start < 0 || start > node_count()) return 0;
    if (path.empty()) return start;
    return walk_path(start, path);
}

// A missing path gives -1.
int JsonDocument::node_type(std::string_view path, int start) const {
    int n = find_node(path, start);
    return n == 0 ? -1 : node(n).type;
}

int JsonDocument::array_length(std::string_view path, int start) const {
    int n = find_node(path, start);
    if (n == 0 || node(n).type != kArray) return 0;
    return element_list(node(n).extra).count();
}

int JsonDocument::member_names(std::string_view path, std::vector<Text>& names, int start) const {
    names.clear();
    int n = find_node(path, start);
    if (n == 0 || node(n).type != kObject) return 0;
    return key_index(node(n).extra).key_names(names);
}

// Containers have no byte range of their own, so they yield fixed labels.
Text JsonDocument::node_text(int n) const {
    const JsonNode& nd = node(n);
    if (nd.type == kArray) return "[Array]";
    if (nd.type == kObject) return "[Object]";
    return source_text(nd.start, nd.end);
}

Text JsonDocument::get_text(std::string_view path, int start) const {
    int n = find_node(path, start);
    return n == 0 ? Text() : node_text(n);
}

double JsonDocument::get_number(std::string_view path, int start) const {
    int n = find_node(path, start);
    if (n == 0) return 0;
    const JsonNode& nd = node(n);
    // Strings count too: "12px" reads as 12. Booleans, nulls and containers give 0.
    if (nd.type != kString && nd.type != kLong && nd.type != kDouble) return 0;
    return text_to_number(node_text(n));
}

// Other numbers and strings go through a double and lose their fraction, so 3.9 gives 3. An
// integer too long for 64 bits fails the direct reading and ends up at the nearest limit.
std::int64_t JsonDocument::get_int(std::string_view path, int start) const {
    int n = find_node(path, start);
    if (n == 0) return 0;
    const JsonNode& nd = node(n);
    if (nd.type == kLong && nd.extra == 4) {
        // A plain integer literal keeps all its digits; through a double it would not.
        std::int64_t v = 0;
        // Reading the digits directly matters above 2^53: 9007199254740993 would come back from a
        // double as 9007199254740992.
        const char* b = source_.data() + nd.start - 1;
        const char* e = source_.data() + nd.end;
        auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc() && r.ptr == e) return v;
    }
    return truncate_to_int(get_number(path, start));
}

bool JsonDocument::get_bool(std::string_view path, int start) const {
    int n = find_node(path, start);
    // extra is 1 for a true literal; a string "true" gives false.
    return n != 0 && node(n).type == kBool && node(n).extra == 1;
}

// A missing path counts as null as well; has_path tells the two apart.
bool JsonDocument::is_null(std::string_view path, int start) const {
    int n = find_node(path, start);
    return n == 0 || node(n).type == kNull;
}

bool JsonDocument::has_path(std::string_view path, int start) const {
    return find_node(path, start) != 0;
}

Text JsonDocument::utf16_to_ansi(std::uint16_t unit) {
    // ASCII units are answered without building the table. The reference extends the life of the
    // temporary until the return.
    const AnsiUnit& a = unit < 0x80 ? AnsiUnit{1, {char(unit), 0}} : ansi_table()[unit];
    return Text(a.bytes, a.size);
}
