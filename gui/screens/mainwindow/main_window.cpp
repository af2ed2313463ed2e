#include "gui/screens/mainwindow/main_window.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QScrollArea>
#include <QStyle>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/app_titles.h"
#include "gui/screens/mainwindow/my_home_page.h"

namespace vrlgui {

namespace {

// Holds the page at the window's size but never below the page's least size, where the page
// scrolls instead. (A resizable scroll area gives a page with wrapped texts their preferred
// height for the width, not their least.)
class PageScrollArea : public QScrollArea {
public:
    PageScrollArea(QWidget* page, QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("homePageScroll"));
        setFrameShape(QFrame::NoFrame);
        // Not a stop of its own in the Tab chain; it still scrolls a control reached by Tab into view.
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(false);
        setWidget(page);
        page->installEventFilter(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        fitPage();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) fitPage();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    void fitPage() {
        QWidget* page = widget();
        if (page == nullptr) return;
        const QSize least = page->minimumSizeHint().expandedTo(page->minimumSize());
        QSize room = maximumViewportSize();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const bool narrow = least.width() > room.width();
        const bool low = least.height() > room.height();
        if (narrow) room.rheight() -= bar;
        if (low) room.rwidth() -= bar;
        page->resize(room.expandedTo(least));
    }
};

}  // namespace

MainWindow::MainWindow(MyAppState& appState, const Version& version, QWidget* parent)
    : QMainWindow(parent), appState_(appState), mainPanel_(new QWidget(this)) {
    setWindowTitle(vrlgui::windowTitle(version));
    mainPanel_->setObjectName(QStringLiteral("mainPanel"));
    setCentralWidget(mainPanel_);
    setMinimumSize(kMinimumSize);
    resize(1280, 800);
}

MainWindow::MainWindow(AppContext& context, HomePageServices services, QWidget* parent)
    : QMainWindow(parent), appState_(context.appState) {
    setWindowTitle(vrlgui::windowTitle(context.version));
    homePage_ = new MyHomePage(context, std::move(services), menuBar(), this);
    setCentralWidget(new PageScrollArea(homePage_, this));
    setMinimumSize(kMinimumSize);
    resize(1280, 800);
}

QWidget* MainWindow::mainPanel() const { return homePage_ != nullptr ? homePage_->mainPanel() : mainPanel_; }

void MainWindow::closeEvent(QCloseEvent* event) {
    appState_.handleExit();
    event->accept();
}

}  // namespace vrlgui
