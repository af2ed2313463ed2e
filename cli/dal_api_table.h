// The console program's binding of the library: one function pointer per export, bound by name.
#pragma once

#include <functional>
#include <string>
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

// Finds one export by name in the loaded library; null when it is not there.
using DalSymbolLookup = std::function<void*(const char* name)>;

// Binds every entry in table order (logging each at debug level) and returns the names that
// were not found, in table order.
std::vector<std::string> BindDalApiTable(DalApiTable& table, const DalSymbolLookup& lookup);

}  // namespace qvtr
