/*
 * Builds the About dialog anew in each test and checks its texts, field widths and close button.
 * The row count and start date go through the process-wide Settings object and are written before
 * the dialog is constructed. The default locale is shared by the whole process too, so it is put
 * back after each test.
 */
#include "app/AboutDialog.h"
#include "data/SystemInfo.h"
#include "settings/Settings.h"

#include "testmain.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

class TstAbout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, so the German row's locale
    // does not reach the tests that follow.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void fields()
    {
        Settings *settings = Settings::current();
        settings->setTotalRowsProcessedStartDate(QDate(2026, 1, 2));
        AboutDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Mirovane"));
        QCOMPARE(dialog.productLineEdit()->text(), QStringLiteral("Mirovane for Linux (64 bit)"));
        QCOMPARE(dialog.versionLineEdit()->text(), versionText());
        QVERIFY(QRegularExpression(QStringLiteral("^v\\d+\\.\\d+\\.\\d+$")).match(dialog.versionLineEdit()->text()).hasMatch());
        QCOMPARE(dialog.buildLineEdit()->text(), buildTimestamp());
        QVERIFY(dialog.rightsLineEdit()->text().contains(QStringLiteral("Copyright")));
        // The credits name the libraries with their versions.
        QVERIFY(dialog.creditsLabel()->text().contains(QStringLiteral("Qt %1").arg(QLatin1String(QT_VERSION_STR))));
        QVERIFY(dialog.creditsLabel()->text().contains(QStringLiteral("libzip")));
        const QList<QLineEdit *> edits = dialog.findChildren<QLineEdit *>();
        // Product, version, build, rights and processed rows make the five; a field added to the
        // dialog changes this count.
        QCOMPARE(edits.size(), 5);
        for (QLineEdit *edit : edits) {
            QVERIFY(edit->isReadOnly());
            QCOMPARE(edit->focusPolicy(), Qt::NoFocus);
        }
    }

    void processedRowsInTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<quint64>("rows");
        QTest::addColumn<QString>("count");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("none yet") << us << quint64(0) << "0";
        QTest::newRow("en_US") << us << quint64(1234567) << "1,234,567";
        QTest::newRow("de_DE") << de << quint64(1234567) << "1.234.567";
        // 5,000,000,000 is past 4,294,967,295, so a count cut to 32 bits would show 705,032,704
        // instead.
        QTest::newRow("beyond 32 bits") << us << quint64(5000000000ULL) << "5,000,000,000";
    }

    void processedRowsInTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(quint64, rows);
        QFETCH(QString, count);
        // Set before the dialog is constructed; the expected date below is written with the same
        // locale, while the expected count is the row's literal text.
        QLocale::setDefault(locale);
        const QDate since(2026, 3, 5);
        Settings *settings = Settings::current();
        settings->setTotalRowsProcessed(rows);
        settings->setTotalRowsProcessedStartDate(since);
        AboutDialog dialog;
        QCOMPARE(dialog.processedLineEdit()->text(),
                 QStringLiteral("%1 rows since %2").arg(count, locale.toString(since, QLocale::LongFormat)));
    }

    // Every field is wide enough for its whole text, however long.
    void longTextsWidenTheDialog()
    {
        AboutDialog dialog;
        const int before = dialog.width();
        QLineEdit *edit = dialog.rightsLineEdit();
        edit->setText(QString(200, QLatin1Char('W')));
        // The text changed after construction, so the fit is asked for again; it shows as a
        // minimum width before any layout has run.
        AboutDialog::fitLineEditToText(edit);
        QVERIFY(edit->minimumWidth() >= QFontMetrics(edit->font()).horizontalAdvance(edit->text()));
        dialog.adjustSize();
        QVERIFY(dialog.width() > before);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The earlier check read a minimum width; once the window is exposed, the laid-out widths
        // of all fields can be measured.
        for (QLineEdit *field : dialog.findChildren<QLineEdit *>())
            QVERIFY2(field->width() >= QFontMetrics(field->font()).horizontalAdvance(field->text()), qPrintable(field->objectName()));
    }

    void closeButtonCloses()
    {
        AboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        QCOMPARE(box->buttons().size(), 1);
        // click() emits its signal synchronously, so the dialog's visibility can be checked on the
        // next line.
        box->button(QDialogButtonBox::Close)->click();
        QVERIFY(!dialog.isVisible());
    }
};

MIROVANE_TEST_MAIN(TstAbout)
#include "tst_about.moc"
