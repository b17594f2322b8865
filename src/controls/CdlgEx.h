#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class QPrinter;

// The common dialogs (open, save, colour, font, printer) as one object whose properties are kept
// from one call to the next: set them, call a Show method, read the results back. The dialogs
// come from Dialogs::instance().
class CdlgEx {
public:
    // flags bits that the file dialogs read.
    static constexpr long kOverwritePrompt = 0x2;
    static constexpr long kFileMustExist = 0x1000;

    CdlgEx() = default;

    // 1 ShowOpen, 2 ShowSave, 3 ShowColor, 4 ShowFont; any other value does nothing (the
    // printer dialog needs a printer handed to ShowPrinter).
    void setAction(int action);

    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool on) { m_cancelError = on; }
    QWidget* hOwner() const { return m_owner; }
    void setHOwner(QWidget* owner) { m_owner = owner; }
    long flags() const { return m_flags; }
    void setFlags(long flags) { m_flags = flags; }
    QString DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString& title) { m_dialogTitle = title; }
    QString DialogPrompt() const { return m_dialogPrompt; }
    void setDialogPrompt(const QString& prompt) { m_dialogPrompt = prompt; }
    bool Bold() const { return m_bold; }
    void setBold(bool on) { m_bold = on; }
    QString FontName() const { return m_fontName; }
    void setFontName(const QString& name) { m_fontName = name; }
    long FontSize() const { return m_fontSize; }
    void setFontSize(long points) { m_fontSize = points; }
    bool Italic() const { return m_italic; }
    void setItalic(bool on) { m_italic = on; }
    bool StrikeThru() const { return m_strikeThru; }
    void setStrikeThru(bool on) { m_strikeThru = on; }
    bool Underline() const { return m_underline; }
    void setUnderline(bool on) { m_underline = on; }
    QString DefaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString& ext) { m_defaultExt = ext; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    QString FileTitle() const { return m_fileTitle; }
    void setFileTitle(const QString& title) { m_fileTitle = title; }
    QString Filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    long FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(long index) { m_filterIndex = index; }
    QString InitDir() const { return m_initDir; }
    void setInitDir(const QString& dir) { m_initDir = dir; }
    QString SelDir() const { return m_selDir; }
    void setSelDir(const QString& dir) { m_selDir = dir; }
    // An RGB OLE colour (0x00BBGGRR).
    long RGBResult() const { return m_rgbResult; }
    void setRGBResult(long colour) { m_rgbResult = colour; }

    // The file dialogs: true when a file was chosen (FileName and FileTitle then hold it);
    // false on cancel, with both kept as they were. They never raise.
    bool ShowOpen();
    bool ShowSave();
    // Colour, font and print dialogs: a cancel raises error 5 when CancelError is set, else
    // returns false with the properties unchanged.
    bool ShowColor();
    bool ShowFont();
    bool ShowPrinter(QPrinter& printer);

    // The folder a file dialog opens in: InitDir; the program folder when it is empty; the
    // user's home folder when it names no folder.
    QString startFolder() const;

private:
    bool showFile(bool save);
    bool cancelled();

    bool m_cancelError = false;
    QPointer<QWidget> m_owner;
    long m_flags = 0;
    QString m_dialogTitle;
    QString m_dialogPrompt;
    bool m_bold = false;
    QString m_fontName;
    long m_fontSize = 0;
    bool m_italic = false;
    bool m_strikeThru = false;
    bool m_underline = false;
    QString m_defaultExt;
    QString m_fileName;
    QString m_fileTitle;
    QString m_filter;
    long m_filterIndex = 0;
    QString m_initDir;
    QString m_selDir;
    long m_rgbResult = 0;
};
