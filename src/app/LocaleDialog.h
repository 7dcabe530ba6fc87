#pragma once

#include <QDialog>
#include <QLocale>

class LocaleWidget;
class QDialogButtonBox;

// Chooses the locale of the open document. The title gains "*" once the user changed the choice.
class LocaleDialog : public QDialog
{
    Q_OBJECT

public:
    LocaleDialog(QWidget *parent, const QLocale &current);
    ~LocaleDialog() override;

    QLocale locale() const;
    LocaleWidget *localeWidget() const { return m_localeWidget; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

private slots:
    void onModified();
    void onHelpRequested();

private:
    LocaleWidget *m_localeWidget = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
