/*
 * Expands the export list twice, once into the names array and once into one Bind call per table
 * member, so names and entries share one order.
 */
#include "cli/dal_api_table.h"

#include "dal/core/log/log.h"

namespace qvtr {

const char* const DalFunctionNames[kDalFunctionCount] = {
#define QVTR_DAL_EXPORT(name) #name,
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT
};

namespace {

template <typename Function>
void Bind(Function& entry, const char* name, const DalSymbolLookup& lookup, std::vector<std::string>& missing) {
    void* symbol = lookup(name);
    entry = reinterpret_cast<Function>(symbol);
    LogMessage(LOG_DEBUG, "Loaded function %s: %p", name, symbol);
    // The entry takes the looked-up value even when it is null, so a missing export leaves that
    // entry null.
    if (symbol == nullptr) missing.emplace_back(name);
}

}  // namespace

std::vector<std::string> BindDalApiTable(DalApiTable& table, const DalSymbolLookup& lookup) {
    std::vector<std::string> missing;
#define QVTR_DAL_EXPORT(name) Bind(table.name, #name, lookup, missing);
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT
    return missing;
}

}  // namespace qvtr
