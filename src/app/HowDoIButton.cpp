/*
 * Turns a text file of questions into a pop-up menu whose entries open help pages. The constructor
 * reads the file once, passing each line through parseHowDoILine, and fills a list that keeps the
 * order and a map from question to topic. A click builds a fresh menu from the two, runs it and
 * deletes it. It also ends the attention colour and records the click in Settings.
 */
#include "app/HowDoIButton.h"

#include "app/HelpViewer.h"
#include "data/SystemInfo.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QTextStream>

void setButtonHighlighted(QWidget *button, bool on)
{
    if (!button)
        return;
    button->setStyleSheet(on ? QStringLiteral("QPushButton{ color: %1; }").arg(QColor(0xFC, 0x33, 0x00).name())
                             : QString());
}

QString howDoIFilePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/howdoi.txt");
}

bool parseHowDoILine(const QString &line, QString *question, QString *topic)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QStringList parts = trimmed.split(QLatin1Char('^'));
    if (parts.size() != 3)
        return false;
    const QString platform = parts.at(0).trimmed().toLower();
    if (platform != QLatin1String("all") && platform != platformName().toLower())
        return false;
    if (question)
        *question = parts.at(1).trimmed();
    if (topic)
        *topic = parts.at(2).trimmed();
    return true;
}

HowDoIButton::HowDoIButton(QWidget *parent) : HowDoIButton(howDoIFilePath(), parent)
{
}

HowDoIButton::HowDoIButton(const QString &questionsFile, QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("m_howDoIButton"));
    setText(tr("How Do I?"));
    updateIcon();
    setToolTip(tr("Click to show answers to common questions."));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, &HowDoIButton::onClick);
    readQuestions(questionsFile);
    const Settings *settings = Settings::current();
    // Both conditions must hold, so with 11 sessions the button starts plain even if it was never
    // clicked.
    if (settings->sessions() <= 10 && !settings->howDoIClicked())
        setButtonHighlighted(this, true);
}

void HowDoIButton::readQuestions(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString line;
    while (stream.readLineInto(&line)) {
        QString question;
        QString topic;
        if (!parseHowDoILine(line, &question, &topic))
            continue;
        // After "all^Q^A" and "all^Q^B" the list holds Q twice and the map holds B, so both menu
        // entries open B.
        m_questions.append(question);
        m_topics.insert(question, topic);
    }
}

QMenu *HowDoIButton::createMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QIcon icon = themedIcon(QStringLiteral("question-mark-button@2x.png"));
    for (const QString &question : m_questions) {
        const QString topic = m_topics.value(question);
        if (topic.isEmpty())
            continue;
        QAction *action = menu->addAction(icon, question);
        action->setData(topic);
        // The topic is captured by value because the loop's variable is gone when an entry is
        // triggered.
        connect(action, &QAction::triggered, this, [this, topic] { showHelpTopic(topic, this); });
    }
    return menu;
}

void HowDoIButton::updateIcon()
{
    setIcon(themedIcon(QStringLiteral("menu_button_arrow.png")));
}

void HowDoIButton::onClick()
{
    setButtonHighlighted(this, false);
    Settings::current()->setHowDoIClicked(true);
    markBalloonTipShown(QStringLiteral("tip_how_do_I"));
    QMenu *menu = createMenu(this);
    // exec blocks until the menu closes, so the colour and the setting are dealt with before it.
    menu->exec(mapToGlobal(rect().bottomLeft()));
    delete menu;
}
