#pragma once

#include "widgets/WarningFramed.h"

#include <QComboBox>
#include <QWidget>

class QCheckBox;

// The write-mode list; Disabled wears the warning frame while the list is enabled.
class WriteModeComboBox : public WarningFramed<QComboBox>
{
    Q_OBJECT

public:
    using WarningFramed::WarningFramed;

protected:
    bool wantsInput() const override { return currentIndex() == 0; }
};

// An output's write mode and, for Excel outputs written in Overwrite mode, whether the whole file
// (0) or only the named sheet (1) is replaced.
class WriteModeWidget : public QWidget
{
    Q_OBJECT

public:
    WriteModeWidget(QWidget *parent, int writeMode, int excelOverwriteMode, bool excelOutput);

    int writeMode() const;
    int excelOverwriteMode() const;
    void setExcelOutput(bool excel);

    WriteModeComboBox *writeModeCombo() const { return m_writeModeCombo; }
    QComboBox *overwriteModeCombo() const { return m_overwriteCombo; }

signals:
    void writeModeChanged();
    void excelOverwriteModeChanged();

public slots:
    void onWriteModeChanged();

private:
    void updateVisibility();

    WriteModeComboBox *m_writeModeCombo = nullptr;
    QComboBox *m_overwriteCombo = nullptr;
    bool m_excelOutput = false;
};

// Whether an output writes a header row and, when appending, only into an empty file or sheet.
class WriteHeaderWidget : public QWidget
{
    Q_OBJECT

public:
    WriteHeaderWidget(QWidget *parent, int writeMode, bool writeHeader, bool firstAppendOnly);

    bool writeHeader() const;
    bool firstAppendOnly() const;
    void setWriteMode(int mode);

    QCheckBox *writeHeaderBox() const { return m_writeHeaderBox; }
    QCheckBox *ifEmptyBox() const { return m_ifEmptyBox; }

signals:
    void changed();

public slots:
    void onWriteHeaderChecked();
    void onFirstAppendOnlyChecked();

private:
    void updateVisibility();

    int m_writeMode = 1;
    QCheckBox *m_writeHeaderBox = nullptr;
    QCheckBox *m_ifEmptyBox = nullptr;
};
