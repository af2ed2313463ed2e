/*
 * Turns an Errors snapshot into the error tooltip text. With no loss it returns the stored
 * message, or "No errors" when there is none. After a loss it returns the message (if any), how
 * many seconds ago the loss was, the figures at each level and advice to the user.
 */
#include "gui/screens/connection/error_report_text.h"

#include "gui/backend/analysis/errors.h"

namespace vrlgui {

QString errorReportText(const Errors& errors, qint64 nowMs) {
    // Any one of the three loss indicators is enough to switch to the long report; otherwise only
    // the message text counts.
    const bool lost = errors.fwDataLost || errors.serviceLostBytes != 0 || errors.backendLostBytes != 0;
    if (!lost) {
        return errors.hasMessage ? errors.message : QStringLiteral("No errors");
    }
    QString text = errors.hasMessage ? errors.message + QStringLiteral("\nSome data was lost ")
                                     : QStringLiteral("Some data was lost ");
    // Integer division truncates toward zero, so a loss 2999 ms before nowMs reads "2 seconds
    // ago".
    text += QString::number((nowMs - errors.timestampMs) / 1000);
    text += QStringLiteral(" seconds ago: \n    at FW level:");
    text += errors.fwDataLost ? QStringLiteral("true") : QStringLiteral("false");
    text += QStringLiteral(". \n    at Service level:") + QString::number(errors.serviceLostBytes);
    text += QStringLiteral(" bytes \n    at Backend level:") + QString::number(errors.backendLostBytes);
    text += QStringLiteral(
        " bytes \n Metrics/plots at that time might have been inaccurate.\n Try to offload CPU for the PC hosting the "
        "service and GUI.\n Click this to reset the errors.\n");
    return text;
}

}  // namespace vrlgui
