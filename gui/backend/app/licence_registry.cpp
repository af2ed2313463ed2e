/*
 * Stores each added licence in order, with its text split at newlines; a blank line gives an empty
 * paragraph.
 */
#include "gui/backend/app/licence_registry.h"

namespace vrlgui {

void LicenceRegistry::add(const QString& packageName, const QString& text) {
    entries_.append(LicenceEntry{packageName, text.split(QLatin1Char('\n'))});
}

}  // namespace vrlgui
