/*
 * Fills the licence registry for the about box's licence page, in the order the entries are shown.
 * Each entry is a package name and a text, and the registry splits that text at its newlines into
 * paragraphs. The product licence and the QCustomPlot notice are fixed strings. The Qt notice is
 * built at run time around the Qt version in use. The remaining packages are given by a single web
 * address, so each of them shows as one paragraph.
 */
#include "gui/backend/app/licence_entries.h"

#include <QtGlobal>

namespace vrlgui {
namespace {

// Each embedded newline ends one paragraph on the licence page; the adjacent literals are joined
// without any separator of their own.
const char* const kProductLicence =
    "Varnello licence agreement\n"
    "Copyright (c) Quelmor. All rights reserved.\n"
    "This software is licensed, not sold, under the terms of this licence agreement.\n"
    "It may be used only with the evaluation boards and devices it was supplied for.\n"
    "It is provided \"as is\", without warranty of any kind, express or implied, including the warranties of "
    "merchantability and fitness for a particular purpose.\n"
    "In no event shall Quelmor be liable for any claim, damages or other liability arising from the use of "
    "this software.\n"
    "See the licence agreement in the installation folder for the full terms.";

// Qt is linked as Debian ships it, under the GNU LGPL version 3.
QString qtNotice() {
    // qVersion() reports the Qt library loaded at run time, which can differ from the headers the
    // program was compiled against.
    return QStringLiteral("This program uses Qt version ") + QString::fromLatin1(qVersion()) +
           QStringLiteral(
               ".\n"
               "Qt is a C++ toolkit for cross-platform application development.\n"
               "Copyright (C) The Qt Company Ltd. and other contributors.\n"
               "Qt is used under the terms of the GNU Lesser General Public License version 3.\n"
               "https://www.qt.io/licensing/\n"
               "https://www.gnu.org/licenses/lgpl-3.0.html");
}

const char* const kQCustomPlotLicence =
    "QCustomPlot, a Qt C++ widget for plotting and data visualization.\n"
    "Copyright (C) Emanuel Eichhammer.\n"
    "QCustomPlot is free software, licensed under the GNU General Public License version 3 or later (GPL).\n"
    "https://www.qcustomplot.com/\n"
    "https://www.gnu.org/licenses/gpl-3.0.html";

}  // namespace

void initMyLibrary(LicenceRegistry& registry) {
    // The constant is read as UTF-8 so that any non-ASCII character in it survives the conversion
    // to QString.
    registry.add(QStringLiteral("Varnello"), QString::fromUtf8(kProductLicence));
    registry.add(QStringLiteral("LibUsbDotNet"),
                 QStringLiteral("https://github.com/LibUsbDotNet/LibUsbDotNet/blob/master/LICENSE"));
    registry.add(QStringLiteral("HidSharp"), QStringLiteral("https://www.apache.org/licenses/LICENSE-2.0"));
    registry.add(QStringLiteral("PocketFFT"),
                 QStringLiteral("https://github.com/mreineck/pocketfft/blob/cpp/LICENSE.md"));
    registry.add(QStringLiteral("CephesMathLibrary"), QStringLiteral("https://www.netlib.org/cephes/readme"));
    registry.add(QStringLiteral("NSIS"), QStringLiteral("https://nsis.sourceforge.io/License"));
    // The Qt entry goes through qtNotice() on every call, so it always carries the version string
    // of the running Qt.
    registry.add(QStringLiteral("Qt"), qtNotice());
    registry.add(QStringLiteral("QCustomPlot"), QString::fromUtf8(kQCustomPlotLicence));
}

}  // namespace vrlgui
