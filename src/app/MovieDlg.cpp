/*
 * Builds a small dialog with a looping hint animation between two texts and starts it at once. The
 * constructor sets up everything, including an application-wide arrow cursor, and the destructor
 * undoes what Qt would not clean up by itself. The dialog therefore has to be destroyed, not just
 * hidden, for the previous cursor to return.
 */
#include "app/MovieDlg.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

MovieDlg::MovieDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_textLabel1(new QLabel(this))
    , m_movieLabel(new QLabel(this))
    , m_textLabel2(new QLabel(this))
{
    setObjectName(QStringLiteral("MovieDlg"));
    setWindowTitle(tr("How To Add Transforms"));
    resize(502, 447);
    m_textLabel1->setObjectName(QStringLiteral("m_textLabel1"));
    m_textLabel1->setWordWrap(false);
    m_movieLabel->setObjectName(QStringLiteral("m_movieLabel"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Only the animation has stretch, so it is the part that grows with the dialog.
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_movieLabel->setSizePolicy(policy);
    m_textLabel2->setObjectName(QStringLiteral("m_textLabel2"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addWidget(m_textLabel1);
    layout->addWidget(m_movieLabel);
    layout->addWidget(m_textLabel2);

    // The hint may come up while the canvas shows another cursor; here the arrow is wanted.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_textLabel1->setText(
        tr("Click a transform button to transform data in the selected item(s). For example:\n * Select one dataset "
           "item and click the 'Case' transform button to create a new dataset,\nwith the text case changed in 1 or "
           "more columns.\n * Select two or more dataset items and click the 'Stack' transform button to create a new "
           "dataset,\nwith the selected datasets stacked one on top of the other."));
    m_textLabel2->setText(tr("Check 'show advanced' to see all transforms available."));
    auto *movie = new QMovie(QStringLiteral(":/images/add-transform-w.gif"), QByteArray());
    m_movieLabel->setMovie(movie);
    movie->start();
    // Sizes are taken last, once the texts are set and the movie has started, and they replace the
    // initial resize.
    m_movieLabel->adjustSize();
    adjustSize();
}

MovieDlg::~MovieDlg()
{
    // The label does not own its movie and the movie has no parent, so it is deleted here while
    // the label still exists.
    delete m_movieLabel->movie();
    QApplication::restoreOverrideCursor();
}
