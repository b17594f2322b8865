#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

// What a file dialog opened with all its options is given.
struct FileRequest {
    enum Mode { Open, OpenMany, Save };
    Mode mode = Open;
    QString title;
    QString folder;         // the folder it opens in (a file's path opens its folder on the file)
    QString fileName;       // the name it preselects (a path takes its own folder)
    QString filter;         // "description|pattern|..." as for openFile
    int filterIndex = 0;    // the filter shown first, from 1; 0 is the first
    QString defaultSuffix;  // added to a name typed without one
    bool mustExist = false;        // open: only an existing file is accepted
    bool confirmOverwrite = false; // save: ask before replacing a file
};

// Message box styles and results with the original numbers.
namespace MsgBox {
enum Style : int {
    OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    Critical = 16, Question = 32, Exclamation = 48, Information = 64,
    DefaultButton2 = 256, DefaultButton3 = 512,
    // Ours: Esc and the close box answer Cancel, though no button shows it (a question whose
    // every answer acts, so that leaving it must act on neither).
    EscapeCancels = 0x100000,
};
enum Result : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}

// Every message box, question, input box and file dialog goes through this interface,
// so tests can script the answers and read back what was shown.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Shows a message; style is buttons + icon + default button. An empty title shows
    // defaultTitle(). Returns one of MsgBox::Result.
    virtual int message(QWidget* parent, const QString& text, int style = MsgBox::OKOnly,
                        const QString& title = QString()) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                         const QString& defaultText = QString()) = 0;
    // File dialogs take filters in the original "description|pattern|description|pattern" form
    // and return "" when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& initialPath,
                             const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& initialPath,
                             const QString& filter) = 0;
    virtual QString browseFolder(QWidget* parent, const QString& prompt, const QString& initialFolder) = 0;
    // A file dialog with every option: the chosen files (one unless OpenMany); empty when
    // cancelled.
    virtual QStringList pickFiles(QWidget* parent, const FileRequest& request) = 0;
    // An open (save false) or save dialog through pickFiles; "" when cancelled.
    QString chooseFile(QWidget* parent, bool save, FileRequest request);
    // A name chosen in a save dialog, ended in suffix (".pdf"): a name typed without it gets it,
    // and a file of that longer name, which the dialog did not ask about, is asked about here
    // under title. "" when the user answers No (the caller asks for a name again).
    QString withSuffix(QWidget* parent, const QString& chosen, const QString& suffix, const QString& title);
    // A colour dialog starting at `initial` (0x00BBGGRR) with sixteen custom colours, which keep
    // what the user leaves in them; nullopt when cancelled.
    virtual std::optional<quint32> pickColour(QWidget* parent, quint32 initial,
                                              std::array<quint32, 16>& customColours, bool fullOpen) = 0;
    // The colour dialog through pickColour, with custom colours kept for the run.
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial);
    // The font dialog; nullopt when cancelled.
    virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) = 0;
    // The print dialog on a printer, which takes the choices; false when cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;

    // The one instance the programs use; Qt dialogs unless replaced.
    static Dialogs& instance();
    // Replaces the instance (tests); nullptr returns to the Qt dialogs.
    static void setInstance(std::shared_ptr<Dialogs> dialogs);

    // "desc|*.a;*.b|All|*.*" -> "desc (*.a *.b);;All (*)" as Qt's dialogs take it: a pattern
    // list is separated by blanks, "*.*" matches every file, a description loses its own
    // "(...)" for the pattern.
    static QString qtFilter(const QString& filter);

    // The title of message and input boxes shown without one: the application title when one
    // was set, else the application's name.
    static QString defaultTitle();
    static void setDefaultTitle(const QString& title);
};

// Qt's own dialogs.
class QtDialogs : public Dialogs {
public:
    int message(QWidget* parent, const QString& text, int style = MsgBox::OKOnly,
                const QString& title = QString()) override;
    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& defaultText = QString()) override;
    QString openFile(QWidget* parent, const QString& title, const QString& initialPath,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& initialPath,
                     const QString& filter) override;
    QString browseFolder(QWidget* parent, const QString& prompt, const QString& initialFolder) override;
    QStringList pickFiles(QWidget* parent, const FileRequest& request) override;
    std::optional<quint32> pickColour(QWidget* parent, quint32 initial, std::array<quint32, 16>& customColours,
                                      bool fullOpen) override;
    std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
};
