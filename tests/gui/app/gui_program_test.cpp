// The staged program as a process, against the simulator on free ports: it starts on the
// offscreen platform and a terminate request closes its window, which cleans up, and it ends
// with exit code 0.
#include <QtTest>

#include <QProcess>

#include <fstream>
#include <string>

#include "tests/gui/support/sim_rig.h"

namespace {

// The process has installed its terminate handler (bit 15 of the caught-signals mask), so a
// terminate request now reaches the program instead of ending it.
bool CatchesTerminate(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask & (1ull << (15 - 1))) != 0;
    }
    return false;
}

}  // namespace

class GuiProgramTest : public QObject {
    Q_OBJECT

private slots:
    void startsAndEndsCleanlyAgainstTheSimulator() {
        vrlgui::test::SimRig sim({}, vrlgui::test::SimRig::LibraryIn::childProcess);
        QVERIFY2(sim.ok(), sim.error().c_str());

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        sim.insertPorts(environment);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(VRL_VRL_GUI_PATH), {});
        QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));

        QTRY_VERIFY_WITH_TIMEOUT(CatchesTerminate(program.processId()) || program.state() != QProcess::Running, 30000);
        QTest::qWait(500);  // the window is up and ticking
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(30000));
        const QByteArray output = program.readAll();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, output.constData());
        sim.stop();
    }
};

QTEST_GUILESS_MAIN(GuiProgramTest)
#include "gui_program_test.moc"
