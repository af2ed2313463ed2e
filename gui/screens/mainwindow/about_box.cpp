/*
 * Builds a two-page about dialog in a stacked widget: page 0 shows the name, version line and
 * legal text, page 1 a list of licence entries beside the text of the one selected. The licences
 * button switches to page 1 and selects the first entry if none is selected, which fills the text
 * through the list's row signal. The list rows are added in the registry's order, so a row number
 * indexes the registry's entries directly. Close rejects the dialog.
 */
#include "gui/screens/mainwindow/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "gui/backend/app/licence_registry.h"

namespace vrlgui {

const QString AboutBox::kApplicationName = QStringLiteral("Varnello GUI");

AboutBox::AboutBox(const QString& versionLine, const QString& legalText, const LicenceRegistry& licences,
                   QWidget* parent)
    : QDialog(parent),
      versionLine_(versionLine),
      legalText_(legalText),
      pages_(new QStackedWidget(this)),
      licencesButton_(new QPushButton(QStringLiteral("View licenses"), this)),
      licenceList_(new QListWidget(this)),
      licenceText_(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("About ") + kApplicationName);
    setAccessibleName(windowTitle());
    resize(560, 420);

    auto* about = new QWidget(pages_);
    auto* aboutLayout = new QVBoxLayout(about);
    auto* name = new QLabel(kApplicationName, about);
    QFont big = name->font();
    // Six points above the label's default size.
    big.setPointSize(big.pointSize() + 6);
    name->setFont(big);
    auto* version = new QLabel(versionLine_, about);
    auto* legal = new QLabel(legalText_, about);
    legal->setWordWrap(true);
    legal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Each label's text also serves as its accessible name.
    for (QLabel* label : {name, version, legal}) {
        label->setAccessibleName(label->text());
        aboutLayout->addWidget(label);
    }
    aboutLayout->addStretch(1);

    auto* licencePage = new QWidget(pages_);
    auto* licenceLayout = new QHBoxLayout(licencePage);
    licenceList_->setAccessibleName(QStringLiteral("Licenses"));
    licenceText_->setAccessibleName(QStringLiteral("License text"));
    // Links in a licence text are not opened outside the program when clicked.
    licenceText_->setOpenExternalLinks(false);
    licenceList_->setMaximumWidth(200);
    for (const LicenceEntry& entry : licences.entries()) {
        licenceList_->addItem(entry.packageName);
    }
    connect(licenceList_, &QListWidget::currentRowChanged, this, [this, &licences](int row) {
        // A row of -1, as when the selection is cleared, empties the text.
        if (row < 0 || row >= licences.entries().size()) {
            licenceText_->clear();
            return;
        }
        // The entry's paragraphs are joined into one plain text, one paragraph per line.
        licenceText_->setPlainText(licences.entries().at(row).paragraphs.join(QStringLiteral("\n")));
    });
    licenceLayout->addWidget(licenceList_);
    licenceLayout->addWidget(licenceText_, 1);

    // The order of these two calls gives the indexes 0 and 1 that the licences button and
    // showsLicencePage rely on.
    pages_->addWidget(about);
    pages_->addWidget(licencePage);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // ActionRole keeps the button in the box without closing the dialog when clicked.
    buttons->addButton(licencesButton_, QDialogButtonBox::ActionRole);
    licencesButton_->setAccessibleName(licencesButton_->text());
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(licencesButton_, &QPushButton::clicked, this, [this] {
        pages_->setCurrentIndex(1);
        if (licenceList_->count() > 0 && licenceList_->currentRow() < 0) {
            licenceList_->setCurrentRow(0);
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addWidget(buttons);
}

bool AboutBox::showsLicencePage() const { return pages_->currentIndex() == 1; }

}  // namespace vrlgui
