// JsonDocument: the fast JSON reader. A text is parsed once into numbered node records over a
// private copy of it (strings decoded in place); queries go by access path ("a.b[1].c",
// "['a b'][2]") and build no value objects. Node, key-index and element-list numbers count from 1.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

// One member of an object: the hash of its name, the name's bytes and its node number.
struct JsonKeyEntry {
    std::int32_t hash = 0;
    std::int32_t node = 0;
    std::string_view name;
};

// The members that fall into one of an object's 32 buckets, in insertion order.
class JsonKeyBucket {
  public:
    void add(std::int32_t hash, std::string_view name, int node);
    int find(std::int32_t hash, std::string_view name) const; // first equal entry; 0 when absent
    const std::vector<JsonKeyEntry>& entries() const { return entries_; }

  private:
    std::vector<JsonKeyEntry> entries_;
};

// The member names of one object. Names are views: their bytes must outlive the index (a
// document's names live in its source). All entries are kept once, in insertion order; a bucket
// is the entries whose hash falls into it, and lookups go through a hash table once the object
// grows past a few members, so large objects stay fast.
class JsonKeyIndex {
  public:
    JsonKeyIndex() = default; // construct: option 0
    // A document keeps its entries in its own arena.
    explicit JsonKeyIndex(std::pmr::memory_resource* memory) : entries_(memory) {}
    void set_option(int value) { option_ = value; }
    static std::int32_t hash_text(std::string_view text);
    static int bucket_of(std::int32_t hash); // 1 to 32
    void select_key(std::string_view text);
    void add_entry(int node);
    int lookup(std::string_view name) const;       // node of the first member of that name; 0 when absent
    int key_names(std::vector<Text>& names) const; // document order with the option set, else bucket order

    std::string_view current_key() const { return current_key_; }
    std::int32_t current_hash() const { return current_hash_; }
    int current_bucket() const { return current_bucket_; }
    JsonKeyBucket bucket(int b) const; // the entries of bucket b (1 to 32)
    const std::pmr::vector<JsonKeyEntry>& entries() const { return entries_; }
    std::vector<const JsonKeyEntry*> entries_in_bucket_order() const;
    int option() const { return option_; }

    // The document hands over the entries it staged while the object was open.
    void adopt(const JsonKeyEntry* first, const JsonKeyEntry* last);
    // Points every name into a copy of the bytes that held them.
    void rebase(const char* old_base, const char* new_base);

  private:
    void index_entry(std::size_t i);
    void build_table();

    std::string_view current_key_;
    std::int32_t current_hash_ = 0;
    int current_bucket_ = 1;
    std::pmr::vector<JsonKeyEntry> entries_;
    std::vector<std::string_view> ordered_; // select_key order, kept only with the option set
    std::vector<std::int32_t> table_;       // open addressing: entry index + 1, 0 empty
    int option_ = 0;
};

// The element node numbers of one array, in document order.
class JsonElementList {
  public:
    JsonElementList() = default;
    explicit JsonElementList(std::pmr::memory_resource* memory) : nodes_(memory) {}
    void append(int node) { nodes_.push_back(node); }
    int get(int index) const; // 1-based; 0 when out of range
    int count() const { return int(nodes_.size()); }
    const std::pmr::vector<std::int32_t>& nodes() const { return nodes_; }
    void assign(const std::int32_t* first, const std::int32_t* last) { nodes_.assign(first, last); }

  private:
    std::pmr::vector<std::int32_t> nodes_;
};

// The byte a one-letter JSON escape stands for ("n" -> LF, "/" -> "/"); -1 for any other letter.
inline int json_escape_byte(char letter) {
    switch (letter) {
    case '"':
    case '\\':
    case '/':
        return letter;
    case 'b':
        return 8;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    default:
        return -1;
    }
}

// Node record: type, start, end, extra (see the type constants).
struct JsonNode {
    std::int32_t type = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t extra = 0;
};

// One part of an access path: a member name or a 1-based element index.
struct JsonPathPart {
    bool is_index = false;
    std::int64_t index = 0;
    std::string_view name;
};

class JsonArena;

class JsonDocument {
  public:
    enum Type { kNull = 0, kObject = 1, kArray = 2, kString = 3, kLong = 4, kDouble = 5, kBool = 6 };
    enum Parent { kNoParent = 0, kObjectParent = 1, kArrayParent = 2 };
    // Containers nested deeper than this end the parse with an error instead of exhausting the stack.
    static constexpr int kMaxDepth = 1000;

    JsonDocument(); // construct
    ~JsonDocument();
    JsonDocument(const JsonDocument& other);
    JsonDocument& operator=(const JsonDocument& other);

    // 1-31, in slot order.
    void set_error(const Text& text, int position);
    bool parse_value(int& position, int parent_kind = kNoParent, int parent_number = 0);
    int add_node(const JsonNode& record, int parent_kind, int parent_number);
    Text source_text(int start, int end) const;
    bool parse_object(int& position, int parent_kind, int parent_number);
    bool parse_string(int& position, int& start, int& end);
    bool parse_number(int& position, int& start, int& end, int& kind);
    bool skip_comment(int& position);
    bool match_null(int& position, int& start, int& end);
    bool match_true(int& position, int& start, int& end);
    bool match_false(int& position, int& start, int& end);
    bool parse_array(int& position, int parent_kind, int parent_number);
    int find_from_root(std::string_view path) const;
    int walk_path(int start, std::string_view path) const;
    int element_node(std::string_view path, int index, int start = 0) const;
    int member_node(std::string_view path, std::string_view name, int start = 0) const;
    static bool split_path(std::string_view path, std::vector<JsonPathPart>& parts);
    void reset();
    bool parse_text(std::string_view text, int key_order = 0, Text* error = nullptr,
                    bool decode_unicode = true);
    bool parse_bytes(const ByteSet& bytes, int key_order = 0, Text* error = nullptr,
                     bool decode_unicode = true);
    int node_type(std::string_view path, int start = 0) const;
    int array_length(std::string_view path, int start = 0) const;
    int member_names(std::string_view path, std::vector<Text>& names, int start = 0) const;
    Text get_text(std::string_view path, int start = 0) const;
    std::int64_t get_int(std::string_view path, int start = 0) const;
    double get_number(std::string_view path, int start = 0) const;
    bool get_bool(std::string_view path, int start = 0) const;
    bool is_null(std::string_view path, int start = 0) const;
    bool has_path(std::string_view path, int start = 0) const;
    int find_node(std::string_view path, int start = 0) const;
    static Text utf16_to_ansi(std::uint16_t unit);

    // Walks already split parts from a node; 0 when a part finds nothing.
    int walk_parts(int start, const std::vector<JsonPathPart>& parts) const;

    // Read access to what the parse built.
    int node_count() const { return int(nodes_.size()); }
    const JsonNode& node(int n) const { return nodes_[std::size_t(n - 1)]; } // 1 <= n <= node_count()
    const JsonKeyIndex& key_index(int k) const { return key_indexes_[std::size_t(k - 1)]; }
    const JsonElementList& element_list(int e) const { return element_lists_[std::size_t(e - 1)]; }
    int key_index_count() const { return int(key_indexes_.size()); }
    int element_list_count() const { return int(element_lists_.size()); }
    // The source bytes a scalar node spans (its literal, or its decoded string); empty for containers.
    std::string_view node_bytes(int n) const;
    int length() const { return length_; }
    int line() const { return line_; }
    int line_start() const { return line_start_; }
    const Text& error_text() const { return error_text_; }
    int error_position() const { return error_position_; }

  private:
    bool parse_buffer(const char* data, std::size_t size, int key_order, Text* error, bool decode_unicode);
    void release_memory();
    int push_node(const JsonNode& record, int parent_kind, int parent_number);
    bool enter_container(int position);
    bool close_object(int k, std::size_t stage_base, bool ok);
    bool close_array(int e, std::size_t stage_base, bool ok);
    void new_line(int position_after_lf);
    bool skip_blank(int& position, unsigned char c);
    Text node_text(int n) const;

    // Entry and element arrays of the parse; kept (with the node array) for the next parse.
    std::unique_ptr<JsonArena> arena_;
    std::vector<JsonKeyIndex> key_indexes_;
    std::vector<JsonElementList> element_lists_;
    std::vector<JsonNode> nodes_;
    int key_order_ = 0;
    std::string source_;
    int length_ = 0;
    int line_ = 1;
    int line_start_ = 0;
    Text error_text_;
    int error_position_ = 0;
    bool decode_unicode_ = true;

    // Children of the containers still open, handed over when each closes.
    std::vector<JsonKeyEntry> key_stage_;
    std::vector<std::int32_t> element_stage_;
    bool parsing_ = false;
    int depth_ = 0;
};
