// The about box: the program's name and version, the library's name and version with the
// service version, and a licence page listing every registered licence entry.
#pragma once

#include <QDialog>

class QListWidget;
class QTextBrowser;
class QStackedWidget;
class QPushButton;

namespace vrlgui {

class LicenceRegistry;

class AboutBox : public QDialog {
    Q_OBJECT

public:
    static const QString kApplicationName;

    AboutBox(const QString& versionLine, const QString& legalText, const LicenceRegistry& licences,
             QWidget* parent = nullptr);

    QString versionLine() const { return versionLine_; }
    QString legalText() const { return legalText_; }
    QPushButton* licencesButton() const { return licencesButton_; }
    QListWidget* licenceList() const { return licenceList_; }
    QTextBrowser* licenceText() const { return licenceText_; }
    bool showsLicencePage() const;

private:
    QString versionLine_;
    QString legalText_;
    QStackedWidget* pages_;
    QPushButton* licencesButton_;
    QListWidget* licenceList_;
    QTextBrowser* licenceText_;
};

}  // namespace vrlgui
