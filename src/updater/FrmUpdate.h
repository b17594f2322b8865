#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class DownLoad;
class FlatButton;
class Frmproxy;
class QFrame;
class QLabel;
class QTreeWidget;

// "在线升级": checks the update server for a newer version, downloads its files into the
// staging folder "update", asks the running envprint to close and installs the files.
class FrmUpdate : public QWidget {
    Q_OBJECT
public:
    // One file of the version file.
    struct Entry {
        int index = 0;        // N of fileN
        QString name;         // relative, "/" separators, clean
        QString sizeText;     // filesizeN as given
        QString url;
        QString sha256;       // lower-case hex, or empty
        qint64 expectedSize = -1; // filesizeN when it is a plain number
        QString problem;      // why the entry is refused; empty when it is fine
        int row = -1;
        bool staged = false;
        bool installed = false;
        QByteArray digest;    // of the staged file
    };

    explicit FrmUpdate(QWidget* parent = nullptr);
    ~FrmUpdate() override;

    // The steps behind the buttons.
    void FlatBtnCheck_Click();
    void FlatBtnDownload_Click();
    void FlatBtnComplete_Click();
    void FlatBtnProxy_Click();
    void FlatBtnCancel_Click();

    // The server's version is newer: compared character by character.
    static bool isNewer(const QString& server, const QString& installed);
    // Checks an entry read from the version file against the program folder; fills name,
    // expectedSize and problem. maxSize: the largest file taken.
    static void checkEntry(const QString& programFolder, Entry& entry, qint64 maxSize);
    // The address of the version file on a server ("http://host:port").
    static QString versionFileUrl(const QString& server);

    DownLoad* DownLoad1 = nullptr;
    QLabel* LblTitle = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Label1 = nullptr;
    QFrame* Shape1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    FlatButton* FlatBtnProxy = nullptr;
    FlatButton* FlatBtnCheck = nullptr;
    FlatButton* FlatBtnDownload = nullptr;
    FlatButton* FlatBtnComplete = nullptr;
    FlatButton* FlatBtnCancel = nullptr;

    const QList<Entry>& entries() const { return m_entries; }
    bool isFinished() const { return m_finished; }

signals:
    // A step has done its work and waits for the user (or the window has unloaded).
    void stepDone();
    void unloaded();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Phase { Idle, CheckInfo, CheckBody, EntryInfo, EntryBody };

    QString optionIni() const;
    QString stagingFolder() const;
    QString stagedPath(const Entry& e) const;
    qint64 maxFileSize() const;
    void startOperation(Phase phase);
    void onFinished();
    void checkFetched();
    void checkFailed(const QString& reason);
    void listEntries(const QHash<QString, QByteArray>& values);
    void downloadNext();
    void entryFetched();
    void entryFailed(Entry& e, const QString& reason);
    void downloadsDone();
    // Empties the staging folder (a crash's plan stays for the next start).
    void clearStaging();
    // Back to the check step after a failed install.
    void backToCheck();
    void CloseMainProgram();
    void setProgress(int percent);
    void setRowState(const Entry& e, const QString& text, int image);
    void Form_Unload();
    void unloadWindow();

    QList<Entry> m_entries;
    int m_current = -1;
    Phase m_phase = Phase::Idle;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_unloaded = false;
    QString m_installed;
    QString m_serverVersion;
    // What the running operation reported.
    int m_code = 0;
    QString m_error;
    bool m_complete = false;
    QPointer<Frmproxy> m_proxyWindow;
};
