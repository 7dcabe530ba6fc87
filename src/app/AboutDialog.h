#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Help > About: the product, its version and build, the rights notice, the rows the user's transforms
// have made, and the credits of the libraries the program is built with.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    QLineEdit *productLineEdit() const { return m_productLineEdit; }
    QLineEdit *versionLineEdit() const { return m_versionLineEdit; }
    QLineEdit *buildLineEdit() const { return m_buildLineEdit; }
    QLineEdit *rightsLineEdit() const { return m_rightsLineEdit; }
    QLineEdit *processedLineEdit() const { return m_processedLineEdit; }
    QLabel *creditsLabel() const { return m_creditsLabel; }

    // "%1 rows since %2" in the default locale.
    static QString processedText(quint64 rows, const QDate &since);
    // Wide enough for the whole text in the field's own font.
    static void fitLineEditToText(QLineEdit *edit);

private:
    QLineEdit *m_productLineEdit;
    QLineEdit *m_versionLineEdit;
    QLineEdit *m_buildLineEdit;
    QLineEdit *m_rightsLineEdit;
    QLineEdit *m_processedLineEdit;
    QLabel *m_creditsLabel;
    QDialogButtonBox *m_buttonBox;
};
