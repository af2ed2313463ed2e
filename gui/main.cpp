// vrl_gui: wires the back end and the screens together and runs the event loop.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Varnello");
    window.show();
    return application.exec();
}
