/*
 * Builds the File and Help menus on the given menu bar and connects each action to a method that
 * does the work and then posts a notice through the notice caller. The constructor also lends the
 * screenshot frame to the screenshot controller as a PNG capture callback, and the destructor
 * detaches it. Where HomePageServices supplies a save, file-picking, clock or document-opening
 * function, that function is used; otherwise each method falls back to its default.
 */
#include "gui/screens/mainwindow/ui_menu.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "gui/backend/app/app_context.h"
#include "gui/backend/results/import_file.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/mainwindow/about_box.h"
#include "gui/screens/mainwindow/file_open_dialog.h"
#include "gui/screens/mainwindow/sample_buffer_csv.h"

namespace vrlgui {

UIMenu::UIMenu(AppContext& context, const HomePageServices& services, QMenuBar* menuBar, QWidget* frame,
               QWidget* noticeCaller)
    : QObject(menuBar), context_(context), services_(services), frame_(frame), noticeCaller_(noticeCaller) {
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    export_ = file->addAction(QStringLiteral("&Export sample buffer"));
    import_ = file->addAction(QStringLiteral("&Import sample buffer"));
    screenshot_ = file->addAction(QStringLiteral("&Save GUI screenshot"));
    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    help_ = help->addAction(QStringLiteral("&GUI Help"));
    about_ = help->addAction(QStringLiteral("&About"));
    file->setAccessibleName(QStringLiteral("File"));
    help->setAccessibleName(QStringLiteral("Help"));

    connect(export_, &QAction::triggered, this, [this] {
        if (downloadCSV()) {
            showSnackBar(noticeCaller_, QStringLiteral("Sample buffer was saved in a file in Downloads folder!"));
        } else {
            showSnackBar(noticeCaller_, QStringLiteral("Sample buffer could not be saved in Downloads folder!"), true);
        }
    });
    connect(import_, &QAction::triggered, this, [this] {
        if (const std::optional<QString> refused = importSampleBuffer()) {
            showSnackBar(noticeCaller_, *refused, true);
        }
    });
    connect(screenshot_, &QAction::triggered, this, [this] {
        if (saveImage()) {
            showSnackBar(noticeCaller_, QStringLiteral("File saved with succes in Downloads!"));
        } else {
            showSnackBar(noticeCaller_, QStringLiteral("Error occured!"), true);
        }
    });
    connect(help_, &QAction::triggered, this, &UIMenu::openUserGuide);
    connect(about_, &QAction::triggered, this, &UIMenu::showAbout);

    // The lambda holds the frame as a QPointer, so a deleted frame gives no capture instead of a
    // grab on a destroyed widget. The PNG is encoded in memory.
    context_.connectionController.screenshotController.attach(this, [frame = frame_]() -> std::optional<QByteArray> {
        if (!frame) {
            return std::nullopt;
        }
        const QPixmap capture = frame->grab();
        if (capture.isNull()) {
            return std::nullopt;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly) || !capture.save(&buffer, "PNG")) {
            return std::nullopt;
        }
        return bytes;
    });
}

// Detaching by this pointer stops the controller from calling the capture after the menu is gone.
UIMenu::~UIMenu() { context_.connectionController.screenshotController.detach(this); }

bool UIMenu::downloadCSV() {
    const SaveToDownloads save = services_.saveToDownloads ? services_.saveToDownloads : saveToDownloadsFolder;
    // The buffer is saved as Periodogram_CSV with the csv extension; a save result without a value
    // counts as a failure.
    return save(QStringLiteral("Periodogram_CSV"), QStringLiteral("csv"),
                codesToCsv(context_.analysisController.sampleBufferCodes()))
        .has_value();
}

// Inverts importSampleBuffer's result, so this is true on success and also when the dialog was
// cancelled.
bool UIMenu::importcsv() { return !importSampleBuffer().has_value(); }

std::optional<QString> UIMenu::importSampleBuffer() {
    const QString failed = QStringLiteral("Error occured!");
    const PickFileToOpen pick = services_.pickFileToOpen ? services_.pickFileToOpen : pickWithDialog;
    const std::optional<QString> path = pick(QStringLiteral("csv"));
    if (!path) {
        return std::nullopt;  // cancelled
    }
    // The read is capped at sampleCount times the widest line, so 16,384 samples read at most
    // 245,760 bytes; a negative count reads nothing.
    const int sampleCount = context_.settingsModel.sampleCount;
    // A longer file, such as a recording, gives its first lines: only they are read.
    const ImportFilePrefix file =
        readImportFilePrefix(*path, kMaxSampleFileBytes, qint64{std::max(sampleCount, 0)} * kWidestSampleLineBytes);
    if (file.refusal == ImportFilePrefix::Refusal::tooLarge) {
        // With the 256 MB cap, the notice reads 256 MB (268435456 bytes).
        return failed + QStringLiteral(" The file is larger than ") +
               QString::number(kMaxSampleFileBytes / (1024 * 1024)) + QStringLiteral(" MB (") +
               QString::number(kMaxSampleFileBytes) + QStringLiteral(" bytes), the most that is imported.");
    }
    if (file.refusal != ImportFilePrefix::Refusal::none) {
        return failed;
    }
    const DeviceInfo& info = context_.device.info;
    // Resolution is clamped to 1..31 so the shift is valid and maxCode fits an int. A 12-bit
    // two's-complement part gives a span of 4096 and codes -2048..2047; a straight-binary part
    // gives 0..4095.
    const int64_t span = int64_t{1} << std::clamp(info.resolution, 1, 31);
    const int64_t minCode = info.twosComplement ? -span / 2 : 0;
    const int64_t maxCode = (info.twosComplement ? span / 2 : span) - 1;
    std::optional<std::vector<int>> codes = codesFromCsv(file.bytes, sampleCount, minCode, maxCode);
    if (!codes) {
        return failed;
    }
    // Only a fully valid file reaches this point, so nothing below runs on a partial read. The
    // codes go through the device info's conversion before they fill the communication buffer;
    // then the analysis controller takes them and the main panel is repainted.
    info.convertBackCodesToInput(*codes);
    context_.genericComm.fillCommwithBuffer(*codes);
    context_.analysisController.takeImportedCodes();
    context_.refreshStateController.onRefreshMainPanel();
    return std::nullopt;
}

bool UIMenu::saveImage() {
    const std::optional<QByteArray> bytes = context_.connectionController.screenshotController.capturePng();
    if (!bytes) {
        return false;
    }
    const SaveToDownloads save = services_.saveToDownloads ? services_.saveToDownloads : saveToDownloadsFolder;
    // An injected clock sets the time stamp in the captureGUI_ file name; otherwise the system
    // clock is used.
    const auto now = services_.utcClock ? services_.utcClock() : std::chrono::system_clock::now();
    return save(QStringLiteral("captureGUI_") + fileTimeStamp(now), QStringLiteral("png"), *bytes).has_value();
}

QUrl UIMenu::userGuideAddress() const {
    QString prefix = services_.installPrefix;
    if (prefix.isEmpty()) {
        // Without an install prefix, the guide is looked for under doc next to the application's
        // directory: a binary in <root>/bin gives <root>/doc.
        prefix = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    }
    return QUrl::fromLocalFile(QDir::cleanPath(prefix + QStringLiteral("/doc/Varnello-GUI-User-Guide.pdf")));
}

void UIMenu::openUserGuide() {
    const QUrl address = userGuideAddress();
    // The file is checked before openUrl, so a missing guide ends in the notice below rather than
    // in the desktop handler.
    const bool opened = services_.openDocument
                            ? services_.openDocument(address)
                            : (QFile::exists(address.toLocalFile()) && QDesktopServices::openUrl(address));
    if (!opened) {
        showSnackBar(noticeCaller_, QStringLiteral("Could not open ") + address.toString());
    }
}

void UIMenu::showAbout() {
    // Taken now, so the service version is what the library reports at this moment.
    const QString legal = context_.genericComm.getModuleNameandDescription() + QStringLiteral("\n") +
                          context_.genericComm.getServiceVersion();
    auto* box = new AboutBox(context_.version.getVersionString(), legal, context_.licences,
                             noticeCaller_ ? noticeCaller_->window() : nullptr);
    // The box deletes itself on close, and open() shows it modal to its parent window without
    // blocking here.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->open();
}

}  // namespace vrlgui
