/*
 * Builds the welcome dialog in code and passes its two offers on to HelpCommands. The constructor
 * creates the texts, the picture and three buttons and connects each button to its slot. Every
 * slot ends in accept, so whichever button is pressed, the dialog closes; the video and quick
 * start slots first run the matching help command.
 */
#include "app/GettingStartedDialog.h"

#include "app/HelpCommands.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The window flags are given in full, so the title bar gets a system menu and a close button but
// no context-help button. help is kept as a plain pointer and used by the slots, so it must not be
// null and must outlive the dialog.
GettingStartedDialog::GettingStartedDialog(QWidget *parent, HelpCommands *help)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_help(help)
    , m_imageLabel(new QLabel(this))
    , m_videoButton(new QPushButton(tr("Watch the short introduction video (recommended)"), this))
    , m_quickStartButton(new QPushButton(tr("Read the quick start guide"), this))
    , m_continueButton(new QPushButton(tr("I got this!"), this))
{
    setObjectName(QStringLiteral("GettingStartedDialog"));
    setWindowTitle(tr("Getting Started"));
    resize(447, 332);

    auto *intro = new QLabel(tr("Get your data in the form you need it by connecting input, transform and output items."),
                             this);
    intro->setObjectName(QStringLiteral("label_2"));
    m_imageLabel->setObjectName(QStringLiteral("m_imageLabel"));
    // The picture is the widget with a vertical stretch, so it takes the spare height when the
    // dialog is enlarged.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_imageLabel->setSizePolicy(policy);
    m_imageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *recommend = new QLabel(tr("If this is your first time using Mirovane, then we strongly recommend you spend a "
                                    "few minutes watching the short introduction video. It covers all the basic "
                                    "concepts."),
                                 this);
    recommend->setObjectName(QStringLiteral("label"));
    recommend->setWordWrap(true);

    m_videoButton->setObjectName(QStringLiteral("m_videoButton"));
    // Without auto-default, getting the focus does not turn a button into the default one; the
    // video button is made the default explicitly.
    m_videoButton->setAutoDefault(false);
    m_videoButton->setDefault(true);
    m_quickStartButton->setObjectName(QStringLiteral("m_quickStartButton"));
    m_quickStartButton->setAutoDefault(false);
    m_quickStartButton->setDefault(false);
    m_continueButton->setObjectName(QStringLiteral("m_continueButton"));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->addWidget(intro);
    outer->addWidget(m_imageLabel);
    outer->addWidget(recommend);
    auto *buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("verticalLayout"));
    buttons->addWidget(m_videoButton);
    buttons->addWidget(m_quickStartButton);
    buttons->addWidget(m_continueButton);
    outer->addLayout(buttons);

    m_imageLabel->setMargin(25);
    m_imageLabel->setPixmap(QPixmap(QStringLiteral(":/images/intro-w.png")));
    // Changes a copy of the button's own font, so family and size stay as the style set them.
    QFont bold = m_videoButton->font();
    bold.setWeight(QFont::Bold);
    m_videoButton->setFont(bold);
    connect(m_videoButton, &QPushButton::clicked, this, &GettingStartedDialog::onVideo);
    connect(m_quickStartButton, &QPushButton::clicked, this, &GettingStartedDialog::onQuickStart);
    connect(m_continueButton, &QPushButton::clicked, this, &GettingStartedDialog::onContinue);
    // Comes last so that the size takes in the picture, its margin and the bold text; it replaces
    // the size set at the top.
    adjustSize();
}

void GettingStartedDialog::onVideo()
{
    m_help->onHelpIntroVideo();
    accept();
}

// The help window is opened while this dialog is still the active modal one; accept then closes
// the dialog.
void GettingStartedDialog::onQuickStart()
{
    m_help->onHelpQuickStart();
    accept();
}

void GettingStartedDialog::onContinue()
{
    accept();
}
