#pragma once

#include <QLabel>

// A label that shortens its text with "…" to fit its width, with the whole text as tooltip while cut.
class LabelWithEllipsis : public QLabel
{
public:
    LabelWithEllipsis(const QString &text, QWidget *parent = nullptr);


protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_fullText;
};
