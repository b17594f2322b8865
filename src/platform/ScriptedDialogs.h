#pragma once
#include "Dialogs.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

// Dialogs for tests: records every call and answers from queues. With an empty queue a message
// answers its first button (OK, Abort, Yes or Retry); input, file, colour, font and printer
// dialogs are cancelled.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind; // "message", "input", "open", "save", "folder", "colour", "font", "printer"
        QString text; // message text or prompt
        QString title;
        int style = 0;
        QString initial;
        QString filter;
        FileRequest file;  // open and save dialogs with every option (pickFiles)
        QVariant startValue; // the colour or font a colour or font dialog starts from
        int icon() const { return style & 0x70; }
        int buttons() const { return style & 0x0F; }
    };

    QList<Shown> shown;
    QList<int> messageAnswers;
    QList<std::optional<QString>> inputAnswers;
    QStringList fileAnswers;   // open, save and folder dialogs take answers from here
    QList<std::optional<QFont>> fontAnswers;
    QList<bool> printerAnswers;
    std::function<void(const Shown&)> onShow; // runs while a dialog is "open"
    // Each file request and colour dialog is kept here as well; a file request takes its answer
    // from fileListAnswers, else from fileAnswers (one file); a colour dialog from colourAnswers
    // (nullopt cancels; none left cancels too).
    QList<FileRequest> fileRequests;
    QList<QStringList> fileListAnswers;
    struct ColourShown {
        quint32 initial = 0;
        std::array<quint32, 16> custom{};
        bool fullOpen = false;
    };
    QList<ColourShown> colourDialogs;
    QList<std::optional<quint32>> colourAnswers;

    QStringList messages() const;
    int messageCount() const;
    const Shown* lastMessage() const;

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

private:
    QString nextFile();
};
