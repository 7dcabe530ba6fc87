#pragma once

#include <QDialog>

class HelpCommands;
class QLabel;
class QPushButton;

// Shown once, at the first start: what the program is for, and where a newcomer may begin.
class GettingStartedDialog : public QDialog
{
    Q_OBJECT

public:
    // help shows the video and the quick start the dialog offers.
    GettingStartedDialog(QWidget *parent, HelpCommands *help);

    QLabel *imageLabel() const { return m_imageLabel; }
    QPushButton *videoButton() const { return m_videoButton; }
    QPushButton *quickStartButton() const { return m_quickStartButton; }
    QPushButton *continueButton() const { return m_continueButton; }

public slots:
    void onVideo();
    void onQuickStart();
    void onContinue();

private:
    HelpCommands *m_help;
    QLabel *m_imageLabel;
    QPushButton *m_videoButton;
    QPushButton *m_quickStartButton;
    QPushButton *m_continueButton;
};
