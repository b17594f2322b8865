#pragma once
#include <QDialog>
#include <QString>

class FlatButton;
class QCheckBox;
class QLabel;
class QLineEdit;

// "设置代理服务器": the proxy the updater's check and downloads go through.
class Frmproxy : public QDialog {
    Q_OBJECT
public:
    // optionIni: the settings file the values are read from and written to.
    explicit Frmproxy(const QString& optionIni, QWidget* parent = nullptr);

    void FlatBtnOK_Click();
    void FlatBtnCancel_Click();

    QCheckBox* ChkProxy = nullptr;
    QLineEdit* TxtProxyUrl = nullptr;
    QLineEdit* TxtProxyPort = nullptr;
    QLineEdit* TxtProxyName = nullptr;
    QLineEdit* TxtProxyPassword = nullptr;
    FlatButton* FlatBtnOK = nullptr;
    FlatButton* FlatBtnCancel = nullptr;

private:
    void Form_Load();

    QString m_optionIni;
};
