// The console program's binding of the library: one function pointer per export, bound by name.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "dal/core/qvtr_dal.h"

namespace qvtr {

inline constexpr int kDalFunctionCount = QVTR_DAL_EXPORT_COUNT;

// The export names in binding order.
extern const char* const DalFunctionNames[kDalFunctionCount];

// Entry i is bound to the export named by DalFunctionNames[i]; null while unbound. Members carry
// the exports' own names and types: api.QVTR_DAL_GetAPIVersion(&major, &minor, &patch).
struct DalApiTable {
#define QVTR_DAL_EXPORT(name) decltype(&::name) name = nullptr;
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT
};

// Position of each entry in the table, under the export's own name.
namespace dal_entry_index {
enum : int {
#define QVTR_DAL_EXPORT(name) name,
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT
};
}  // namespace dal_entry_index

// The export name of a table entry, from DalFunctionNames:
// DalExportName(&DalApiTable::QVTR_DAL_HostConnect) is "QVTR_DAL_HostConnect". Callers that
// report a failure name the entry they called, so the name can never drift from the call.
template <typename Entry>
const char* DalExportName(Entry DalApiTable::*entry) {
#define QVTR_DAL_EXPORT(name)                                                            \
    if constexpr (std::is_same_v<Entry DalApiTable::*, decltype(&DalApiTable::name)>) {  \
        if (entry == &DalApiTable::name) return DalFunctionNames[dal_entry_index::name]; \
    }
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT
    return "unknown export";
}

// Finds one export by name in the loaded library; null when it is not there.
using DalSymbolLookup = std::function<void*(const char* name)>;

// Binds every entry in table order (logging each at debug level) and returns the names that
// were not found, in table order.
std::vector<std::string> BindDalApiTable(DalApiTable& table, const DalSymbolLookup& lookup);

}  // namespace qvtr
