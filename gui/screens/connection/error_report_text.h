// The error button's tooltip: the accumulated messages and, after a data loss, how long ago it
// was and at which level bytes were lost.
#pragma once

#include <QString>
#include <QtGlobal>

namespace vrlgui {

class Errors;

QString errorReportText(const Errors& errors, qint64 nowMs);

}  // namespace vrlgui
