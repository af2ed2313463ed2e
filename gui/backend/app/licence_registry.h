// The entries of the about box's licence page: one package name and its text in paragraphs, in
// the order they were added.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vrlgui {

struct LicenceEntry {
    QString packageName;
    QStringList paragraphs;  // the text broken at its line ends
};

class LicenceRegistry {
public:
    void add(const QString& packageName, const QString& text);
    const QList<LicenceEntry>& entries() const { return entries_; }

private:
    QList<LicenceEntry> entries_;
};

}  // namespace vrlgui
