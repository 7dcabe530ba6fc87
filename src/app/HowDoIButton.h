#pragma once

#include <QMap>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QMenu;

// Gives a push button the attention colour (on) or its plain look (off).
void setButtonHighlighted(QWidget *button, bool on);

// The questions file beside the program.
QString howDoIFilePath();
// One line of the questions file: "platform^question^topic", where the platform is "all" or this
// platform's ("linux"), in any case and with blanks around the parts. False for any other line.
bool parseHowDoILine(const QString &line, QString *question, QString *topic);

// The tool bar's "How Do I?" button: a menu of common questions, each leading to a help topic.
class HowDoIButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HowDoIButton(QWidget *parent = nullptr);
    // Reads the questions from the given file instead of the one beside the program.
    HowDoIButton(const QString &questionsFile, QWidget *parent);

    // The questions in file order, repeats included.
    QStringList questions() const { return m_questions; }
    // A repeated question leads to the topic of its last line.
    QString topic(const QString &question) const { return m_topics.value(question); }
    // The menu the button pops up: one entry per question that has a topic.
    QMenu *createMenu(QWidget *parent);
    void updateIcon();

public slots:
    void onClick();

private:
    void readQuestions(const QString &path);

    QStringList m_questions;
    QMap<QString, QString> m_topics;
};
