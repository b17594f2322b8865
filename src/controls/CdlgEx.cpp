/*
 * Runs the common dialogs through Dialogs::instance() and keeps their inputs and results in
 * members between calls. The file dialogs build a FileRequest from the members, and on success
 * they write FileName and FileTitle. ShowColor, ShowFont and ShowPrinter send a cancel through
 * cancelled(), which raises error 5 when CancelError is set.
 */
#include "CdlgEx.h"

#include <array>

#include "platform/AppPaths.h"
#include "platform/Dialogs.h"
#include "platform/OleColor.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFileInfo>

void CdlgEx::setAction(int action)
{
    // The chosen dialog runs at once and its return value is dropped, so results have to be read
    // from the properties.
    switch (action) {
    case 1: ShowOpen(); break;
    case 2: ShowSave(); break;
    case 3: ShowColor(); break;
    case 4: ShowFont(); break;
    default: break;
    }
}

QString CdlgEx::startFolder() const
{
    // A folder made only of whitespace counts as empty. A relative path such as "docs", or a
    // folder that does not exist, gives the home folder.
    if (m_initDir.trimmed().isEmpty())
        return AppPaths::programFolder();
    const QFileInfo dir(m_initDir);
    if (dir.isAbsolute() && dir.isDir())
        return dir.absoluteFilePath();
    return QDir::homePath();
}

bool CdlgEx::showFile(bool save)
{
    FileRequest request;
    request.title = m_dialogTitle;
    request.folder = startFolder();
    request.fileName = m_fileName;
    request.filter = m_filter;
    // FilterIndex is narrowed to int on the way in and is not updated after the dialog.
    request.filterIndex = int(m_filterIndex);
    request.defaultSuffix = m_defaultExt;
    request.mustExist = (m_flags & kFileMustExist) != 0;
    request.confirmOverwrite = (m_flags & kOverwritePrompt) != 0;
    const QString chosen = Dialogs::instance().chooseFile(m_owner, save, request);
    // An empty result means cancel: FileName and FileTitle keep their values, and no error is
    // raised even when CancelError is set.
    if (chosen.isEmpty())
        return false;
    // FileName gets native separators, while FileTitle gets only the last part of the path, so
    // C:/a/b.txt gives b.txt.
    m_fileName = QDir::toNativeSeparators(chosen);
    m_fileTitle = QFileInfo(chosen).fileName();
    return true;
}

bool CdlgEx::ShowOpen()
{
    return showFile(false);
}

bool CdlgEx::ShowSave()
{
    return showFile(true);
}

bool CdlgEx::cancelled()
{
    if (m_cancelError)
        RuntimeError::raise(5, errorSource(QStringLiteral("CdlgEx")));
    return false;
}

bool CdlgEx::ShowColor()
{
    // Sixteen white custom colours, new on every call; of the flags only the colour dialog's
    // own four bits count (full open 0x2, unless prevent full open 0x4).
    std::array<quint32, 16> custom{};
    custom.fill(0xFFFFFFu);
    const long flags = m_flags & 15;
    const bool fullOpen = (flags & 0x2) != 0 && (flags & 0x4) == 0;
    // Passes RGBResult through the QColor conversion and back, so the dialog starts from its RGB
    // form.
    const quint32 initial = OleColor::fromQColor(OleColor::toQColorOrBlack(quint32(m_rgbResult)));
    const std::optional<quint32> chosen = Dialogs::instance().pickColour(m_owner, initial, custom, fullOpen);
    if (!chosen)
        return cancelled();
    // The top byte is cleared, leaving only 0x00BBGGRR.
    m_rgbResult = long(*chosen & 0xFFFFFFu);
    return true;
}

bool CdlgEx::ShowFont()
{
    QFont initial;
    if (!m_fontName.isEmpty())
        initial.setFamily(m_fontName);
    // A size of 0 or below keeps QFont's default point size.
    if (m_fontSize > 0)
        initial.setPointSize(int(m_fontSize));
    initial.setBold(m_bold);
    initial.setItalic(m_italic);
    initial.setUnderline(m_underline);
    initial.setStrikeOut(m_strikeThru);
    const std::optional<QFont> chosen = Dialogs::instance().chooseFont(m_owner, initial);
    if (!chosen)
        return cancelled();
    m_italic = chosen->italic();
    m_underline = chosen->underline();
    m_strikeThru = chosen->strikeOut();
    // Whole points, cut: 10.5 gives 10.
    const qreal points = chosen->pointSizeF();
    if (points > 0)
        m_fontSize = long(points);
    // Any weight from Bold upward counts as bold; DemiBold and lighter weights count as not bold.
    m_bold = chosen->weight() >= QFont::Bold;
    m_fontName = chosen->family();
    return true;
}

bool CdlgEx::ShowPrinter(QPrinter& printer)
{
    if (!Dialogs::instance().choosePrinter(m_owner, printer))
        return cancelled();
    return true;
}
