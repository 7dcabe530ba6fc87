#pragma once

#include <QDialog>

class QLabel;

// The animated hint on adding transforms, shown once when the first input is on the canvas and no
// transform yet.
class MovieDlg : public QDialog
{
    Q_OBJECT

public:
    explicit MovieDlg(QWidget *parent = nullptr);
    ~MovieDlg() override;

    QLabel *movieLabel() const { return m_movieLabel; }
    QLabel *textLabel1() const { return m_textLabel1; }
    QLabel *textLabel2() const { return m_textLabel2; }

private:
    QLabel *m_textLabel1;
    QLabel *m_movieLabel;
    QLabel *m_textLabel2;
};
