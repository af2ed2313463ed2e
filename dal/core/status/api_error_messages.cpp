/*
 * Turns the shared status list into a constant table holding only the codes that have a text,
 * built at compile time. Static asserts pin the table's size, require API_ERR_UNKNOWN to be the
 * last entry, and require strictly descending codes. GetApiErrorMessage searches the table by
 * halves and relies on that ordering.
 */
#include "dal/core/status/api_error_messages.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {
namespace {

struct ListedCode {
    int32_t code;
    const char* text;  // null: the code reads as "Unknown error"
};

// Entries listed with QVTR_STATUS_NO_TEXT get a null text, and CountTexts and kMessages skip them.
constexpr ListedCode kListed[] = {
#define QVTR_STATUS_NO_TEXT nullptr
#define QVTR_DAL_STATUS(name, value, text) {value, text},
#include "dal/core/qvtr_dal_status.h"
#undef QVTR_DAL_STATUS
#undef QVTR_STATUS_NO_TEXT
};

constexpr size_t CountTexts() {
    size_t n = 0;
    for (const ListedCode& c : kListed) n += c.text != nullptr ? 1 : 0;
    return n;
}

// The codes with a text, in the list's order.
constexpr std::array<ApiErrorMessage, CountTexts()> kMessages = [] {
    std::array<ApiErrorMessage, CountTexts()> table{};
    size_t i = 0;
    for (const ListedCode& c : kListed) {
        if (c.text != nullptr) table[i++] = ApiErrorMessage{c.code, c.text};
    }
    return table;
}();

static_assert(std::size(kMessages) == 67);
static_assert(kMessages.back().code == API_ERR_UNKNOWN, "codes without a text read as the last one's");

constexpr bool DescendingCodes() {
    for (size_t i = 1; i < std::size(kMessages); ++i) {
        if (kMessages[i - 1].code <= kMessages[i].code) return false;
    }
    return true;
}
static_assert(DescendingCodes(), "the table is searched by halves");

}  // namespace

void InitApiErrorMessages() {
    LogMessage(LOG_DEBUG, "All QVTR DAL API error messages have been completely initialized.");
}

const char* GetApiErrorMessage(int32_t code) {
    // Because the codes descend, the comparison is m.code > c. For example, with codes 0, -1 and
    // -3, a lookup of -2 stops at -3, which does not match, so the last entry's text is returned.
    auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                               [](const ApiErrorMessage& m, int32_t c) { return m.code > c; });
    if (it != std::end(kMessages) && it->code == code) return it->text;
    return kMessages.back().text;
}

std::span<const ApiErrorMessage> ApiErrorMessages() { return kMessages; }

}  // namespace qvtr
