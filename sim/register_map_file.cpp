/*
 * Reads a part's register-map XML and turns it into MappedRegister entries. XmlReader builds a
 * tree of Element nodes in one pass, keeping each element's children and all text beneath it,
 * while capping nesting depth, element count and reference length. ParseRegisterMap then walks
 * that tree purely by position: it takes the last child at two levels and reads each register's
 * children by index. StrictInteger reads the numeric fields. LoadRegisterMap checks the part name
 * and the file's kind and size before handing the whole text to the parser.
 */
#include "sim/register_map_file.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#ifndef VRL_DEFAULT_HOME
// Used only when VARNELLO_HOME is unset or empty; a build may define it beforehand.
#define VRL_DEFAULT_HOME "/usr/local"
#endif

namespace qvtr::sim {
namespace {

// Bounds on recursion depth and tree size, so a deeply nested or huge file ends in an error
// message rather than unbounded recursion or allocation.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxNodes = 500000;
// Part names longer than this are refused by PlainPartName.
constexpr size_t kMaxPartName = 30;

// text gathers the element's own characters and, as each child ends, that child's whole text, so a
// register field's text holds everything beneath it. hasChildNodes turns true for any content at
// all, even a comment or a newline.
struct Element {
    std::string name;
    std::string text;  // every text below the element, in order
    bool hasChildNodes = false;
    std::vector<std::unique_ptr<Element>> children;

    const Element* LastChild() const { return children.empty() ? nullptr : children.back().get(); }
};

// A small XML reader for register maps: elements, attributes (skipped), text with the five
// standard and numeric character references, comments, CDATA and the XML declaration.
// Document types are refused, so no entity is ever expanded.
class XmlReader {
public:
    explicit XmlReader(std::string_view text) : text_(text) {}

    // Skips the prolog, reads exactly one root element, then skips trailing comments and
    // declarations. Leftover bytes or a missing root count as errors. Any error returns null, with
    // the message and the byte offset where reading stopped.
    std::unique_ptr<Element> Read(std::string& error) {
        std::unique_ptr<Element> root;
        SkipMisc();
        // The At("</") test keeps a stray end tag at the top level from being read as a root.
        if (!Fail() && At("<") && !At("</")) root = ReadElement(0);
        if (!Fail()) SkipMisc();
        if (!Fail() && (root == nullptr || pos_ != text_.size())) error_ = "no single document element";
        if (Fail()) {
            error = error_ + " at byte " + std::to_string(pos_);
            return nullptr;
        }
        return root;
    }

private:
    bool Fail() const { return !error_.empty(); }
    // substr clamps at the end of the text, so near the end this compares a shorter view and
    // returns false.
    bool At(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

    // On success pos_ lands just after the terminator. On failure pos_ stays put and the error is
    // set.
    bool SkipPast(std::string_view end) {
        const size_t found = text_.find(end, pos_);
        if (found == std::string_view::npos) {
            error_ = "unterminated markup";
            return false;
        }
        pos_ = found + end.size();
        return true;
    }

    // Whitespace, processing instructions (the XML declaration among them) and comments may
    // surround the root. A '<!' that is not a comment ends reading with an error.
    void SkipMisc() {
        while (!Fail() && pos_ < text_.size()) {
            if (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n') {
                ++pos_;
            } else if (At("<?")) {
                SkipPast("?>");
            } else if (At("<!--")) {
                SkipPast("-->");
            } else if (At("<!")) {
                error_ = "document types are not accepted";
            } else {
                return;
            }
        }
    }

    // A name runs until whitespace, '/', '>' or '='; no other characters are checked. An empty
    // name sets the error but still returns an empty string, so callers test Fail.
    std::string ReadName() {
        const size_t start = pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '=') break;
            ++pos_;
        }
        if (pos_ == start) error_ = "element without a name";
        return std::string(text_.substr(start, pos_ - start));
    }

    // Called with pos_ on '&'. The ';' must come within 12 bytes, so names of up to 11 characters
    // pass. For example, '&#x41;' gives digits "41" in base 16, code 65, and appends 'A'.
    bool AppendReference(std::string& out) {
        const size_t end = text_.find(';', pos_);
        if (end == std::string_view::npos || end - pos_ > 12) {
            error_ = "bad character reference";
            return false;
        }
        const std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "amp")
            out += '&';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            // '&#;' has a one-character name and falls through to unknown entity. '&#x;' leaves no
            // digits, from_chars fails, and '?' is appended.
            const bool hex = name[1] == 'x';
            uint32_t code = 0;
            const std::string_view digits = name.substr(hex ? 2 : 1);
            const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (ec != std::errc() || p != digits.data() + digits.size() || code == 0 || code > 0x7F) {
                // Register maps are ASCII where the simulator reads them; other characters only
                // matter to names, which it does not use.
                out += '?';
            } else {
                out += static_cast<char>(code);
            }
        } else {
            error_ = "unknown entity";
            return false;
        }
        return true;
    }

    // Called with pos_ on the '<' of a start tag. depth 0 is the root, so at most 32 levels are
    // read, while nodes_ counts elements over the whole document. Every caller stops at a null
    // return, so the innermost message is the one reported.
    std::unique_ptr<Element> ReadElement(int depth) {
        if (depth >= kMaxDepth) {
            error_ = "elements nested too deeply";
            return nullptr;
        }
        if (++nodes_ > kMaxNodes) {
            error_ = "too many elements";
            return nullptr;
        }
        ++pos_;  // '<'
        auto element = std::make_unique<Element>();
        element->name = ReadName();
        if (Fail()) return nullptr;
        // Attributes are not used; skip to the end of the tag, minding quoted values.
        char quote = 0;
        while (pos_ < text_.size() && (quote != 0 || (text_[pos_] != '>' && !At("/>")))) {
            const char c = text_[pos_++];
            if (quote != 0 && c == quote)
                quote = 0;
            else if (quote == 0 && (c == '"' || c == '\''))
                quote = c;
        }
        if (pos_ >= text_.size()) {
            error_ = "unterminated tag";
            return nullptr;
        }
        // A self-closing element gets no children, and its hasChildNodes stays false.
        if (At("/>")) {
            pos_ += 2;
            return element;
        }
        ++pos_;  // '>'
        for (;;) {
            if (pos_ >= text_.size()) {
                error_ = "unterminated element " + element->name;
                return nullptr;
            }
            if (At("</")) {
                pos_ += 2;
                // The end tag must name the same element. Whatever lies between its name and '>'
                // is skipped.
                const std::string closing = ReadName();
                if (Fail() || closing != element->name) {
                    error_ = "mismatched end of " + element->name;
                    return nullptr;
                }
                while (pos_ < text_.size() && text_[pos_] != '>') ++pos_;
                if (pos_ >= text_.size()) {
                    error_ = "unterminated end tag";
                    return nullptr;
                }
                ++pos_;
                return element;
            }
            if (At("<!--")) {
                element->hasChildNodes = true;
                if (!SkipPast("-->")) return nullptr;
            } else if (At("<![CDATA[")) {
                element->hasChildNodes = true;
                // 9 is the length of '<![CDATA['. After SkipPast, pos_ - 3 is where ']]>' begins,
                // so the content is appended verbatim with no references resolved.
                const size_t start = pos_ + 9;
                if (!SkipPast("]]>")) return nullptr;
                element->text.append(text_.substr(start, pos_ - 3 - start));
            } else if (At("<?")) {
                element->hasChildNodes = true;
                if (!SkipPast("?>")) return nullptr;
            } else if (At("<!")) {
                error_ = "markup declarations are not accepted";
                return nullptr;
            } else if (text_[pos_] == '<') {
                element->hasChildNodes = true;
                std::unique_ptr<Element> child = ReadElement(depth + 1);
                if (child == nullptr) return nullptr;
                // The child's text is folded into the parent's, keeping document order with the
                // parent's own characters.
                element->text += child->text;
                element->children.push_back(std::move(child));
            } else {
                element->hasChildNodes = true;
                if (text_[pos_] == '&') {
                    if (!AppendReference(element->text)) return nullptr;
                } else {
                    // Whitespace is content too, so an element holding only a newline has
                    // hasChildNodes true.
                    element->text += text_[pos_++];
                }
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t nodes_ = 0;
    std::string error_;
};

// Trims ASCII whitespace, then reads decimal, or hexadecimal after 0x or 0X, into 64 bits. A sign,
// trailing characters, overflow or empty text all give none. For example, ' 0x1F\n' gives 31,
// while a bare '0x' is not stripped (size not over 2) and fails as decimal.
std::optional<uint64_t> StrictInteger(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only letters, digits, '.', '_' and '-' are allowed, up to 30 characters, and never '.' or '..'.
// This keeps the joined path inside the devices folder.
bool PlainPartName(const std::string& part) {
    if (part.empty() || part.size() > kMaxPartName || part == "." || part == "..") return false;
    for (char c : part) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// Groups with no children are skipped, and so are registers with no children. Their order in the
// file becomes the order of the result.
std::optional<std::vector<MappedRegister>> ParseRegisterMap(std::string_view text, std::string& error) {
    XmlReader reader(text);
    const std::unique_ptr<Element> root = reader.Read(error);
    if (root == nullptr) return std::nullopt;
    const Element* container = root->LastChild();
    // A last child of the root with no content at all means there are no groups.
    if (container == nullptr || !container->hasChildNodes) {
        error = "no register groups";
        return std::nullopt;
    }
    std::vector<MappedRegister> registers;
    for (const auto& group : container->children) {
        if (group->children.empty()) continue;
        for (const auto& reg : group->LastChild()->children) {
            const auto& c = reg->children;
            if (c.empty()) continue;
            // Errors name the register by its second child, its name, when that exists. Otherwise
            // they use its position among the registers parsed so far.
            const std::string where = c.size() > 1 ? c[1]->text : "#" + std::to_string(registers.size());
            if (c.size() < 4) {
                error = "register " + where + " needs address, name, size and access";
                return std::nullopt;
            }
            const std::optional<uint64_t> address = StrictInteger(c[0]->text);
            const std::optional<uint64_t> size = StrictInteger(c[2]->text);
            std::optional<uint64_t> reset = uint64_t{0};
            // With exactly five children the fifth is ignored and the reset value stays 0. With
            // six or more, c[4] must parse.
            if (c.size() > 5) reset = StrictInteger(c[4]->text);
            if (!address || *address > UINT32_MAX) {
                error = "register " + where + ": the address is no integer";
                return std::nullopt;
            }
            if (!size || *size < 1 || *size > 32) {
                error = "register " + where + ": the size must be 1 to 32 bits";
                return std::nullopt;
            }
            if (!reset) {
                error = "register " + where + ": the reset value is no integer";
                return std::nullopt;
            }
            MappedRegister r;
            r.address = static_cast<uint32_t>(*address);
            r.sizeBits = static_cast<uint32_t>(*size);
            // Writable when the access text contains 'read-write' anywhere; any other text leaves
            // it false.
            r.writable = c[3]->text.find("read-write") != std::string::npos;
            r.resetValue = *reset;
            registers.push_back(r);
        }
    }
    return registers;
}

std::string SimInstallFolder() {
    const char* home = std::getenv("VARNELLO_HOME");
    // An empty variable counts as unset.
    return home != nullptr && *home != '\0' ? std::string(home) : std::string(VRL_DEFAULT_HOME);
}

std::optional<std::vector<MappedRegister>> LoadRegisterMap(const std::string& folder, const std::string& part,
                                                           std::string& error) {
    if (!PlainPartName(part)) {
        error = "no register map for this part name";
        return std::nullopt;
    }
    const std::filesystem::path path = std::filesystem::path(folder) / "devices" / (part + ".xml");
    std::error_code ec;
    // The error_code overloads report failure in ec instead of throwing. A missing path is simply
    // not a regular file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path.string() + " is no regular file";
        return std::nullopt;
    }
    // Fails into ec, for instance when the file disappears after the check above.
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec || bytes > kMaxRegisterMapBytes) {
        error = path.string() + " is larger than the cap";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Copying the buffer stops at end of file, so only a failure other than reaching the end is
    // reported.
    if (!in && !in.eof()) {
        error = path.string() + " could not be read";
        return std::nullopt;
    }
    return ParseRegisterMap(text.str(), error);
}

}  // namespace qvtr::sim
