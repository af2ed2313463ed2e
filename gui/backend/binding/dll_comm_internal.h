// What the binding's source files share: the export lookup and the conversions at the boundary.
#pragma once

#include <QDebug>
#include <QString>
#include <cstdint>
#include <cstring>

#include "dal/core/qvtr_dal.h"
#include "gui/backend/binding/dll_comm.h"
#include "platform/shared_library.h"

namespace vrlgui {

// The binding's own refusals, in the library's terms: no usable library (or no listener
// channel), and an argument the binding does not pass on.
inline constexpr int kNoLibraryStatus = -300;
inline constexpr int kInvalidArgumentStatus = -301;
// A chunk request for the same buffer is still pending.
inline constexpr int kChunkPendingStatus = -340;

// Caps of the texts the library hands out.
inline constexpr int kShortTextCap = 30;  // family names, part numbers, the default part
inline constexpr int kLongTextCap = 100;  // serials, firmware versions, module name and version

// Caps on counts the library reports, before anything is copied.
inline constexpr int kMaxListEntries = 1 << 16;
inline constexpr int kMaxHistogramEntries = 1 << 25;

// The library's text read up to its NUL and at most cap bytes, each byte the character of the
// same code.
inline QString TextFromLibrary(const char* text, int cap) {
    if (text == nullptr) return {};
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(cap) && text[length] != '\0') ++length;
    return QString::fromLatin1(text, static_cast<qsizetype>(length));
}

template <typename Function>
Function DllComm::lookup(const char* name) const {
    if (!library_ || cleanedUp_) return nullptr;
    auto function = library_->Bind<Function>(name);
    if (function == nullptr) qDebug().noquote() << "qvtr_dal export missing:" << name;
    return function;
}

}  // namespace vrlgui

// The export of that name with the type the library's header gives it; null (after one debug
// line) when no compatible library is open or the export is missing.
#define VRL_DAL(name) (compatible_ ? lookup<decltype(&::name)>(#name) : decltype(&::name){nullptr})
// The same for the three exports that are asked also of a library of another API version.
#define VRL_DAL_ANY(name) lookup<decltype(&::name)>(#name)
