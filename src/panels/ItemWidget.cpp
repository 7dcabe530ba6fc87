// ItemWidget: the frame that every item's panel shares, its options and its table.
//
// In order: building the frame and its option rows; busy and focus state; running (the run button,
// the scheduler's calls) and the window's events; showing options, data or both, and full screen;
// the message tabs, status row, tool buttons and table view; bringing those up to date after a
// run; and last the clipboard and the export of the table to a file.
#include "panels/ItemWidget.h"

#include "data/FileLocations.h"
#include "data/TextHelpers.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "graph/UndoScope.h"
#include "panels/DataTableExport.h"
#include "panels/DataTableView.h"
#include "panels/PanelDialogs.h"
#include "panels/editors/ParameterWidget.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "widgets/DelayedEditPlainTextEdit.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/FilterEdit.h"
#include "widgets/HeaderLabel.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/LabelWithEllipsis.h"
#include "widgets/ThemedIcons.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads the setting afresh instead of keeping a copy, so a change of it reaches the event handlers
// below with their next event.
bool isAutoRunOn()
{
    return AppContext::current()->isAutoRunOn();
}

// A combo box of the widget (or the widget itself) has its list open.
bool hasOpenComboList(QWidget *widget)
{
    auto isOpen = [](QComboBox *combo) { return combo->view() && combo->view()->isVisible(); };
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return isOpen(combo);
    // findChildren() looks through the widget's descendants but leaves out the widget itself,
    // which is why a row whose editor is itself a combo box is handled by the cast above.
    const QList<QComboBox *> combos = widget->findChildren<QComboBox *>();
    for (QComboBox *combo : combos) {
        if (isOpen(combo))
            return true;
    }
    return false;
}

// The temporary copy holds the user's data: it is created anew (never through a planted file or link)
// and readable by its owner only, before anything is written to it.
bool createPrivateFile(const QString &path)
{
    // ::open() takes bytes, so the Qt string is first turned into the encoding that file names
    // have on this system.
    const QByteArray name = QFile::encodeName(path);
    // O_CREAT with O_EXCL fails when the name exists already, so a leftover file of that name
    // gives false rather than being reused. The mode 0600 applies from the moment of creation,
    // which leaves no time in which others could read the file. O_CLOEXEC keeps the descriptor
    // from programs started meanwhile.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

// Builds the parts common to the panels: header, view buttons and an empty options form. The tabs,
// status row, tool buttons and table come from separate create calls, so methods that use those
// members test them for null first. A null node is accepted: the header is then blank and there is
// no description row.
ItemWidget::ItemWidget(QWidget *parent, Node *node) : QFrame(parent), m_node(node), m_homeParent(parent)
{
    if (node)
        connect(node, &Node::optionAnnounced, this, &ItemWidget::showOptionChange);
    // The panel starts with a scheduler of its own, so that it can run before it is given another.
    // setScheduler() deletes this one as soon as a different scheduler takes over.
    m_ownScheduler = std::make_unique<AutoRunScheduler>();
    m_ownScheduler->setScene(node ? node->scene() : nullptr);
    setScheduler(m_ownScheduler.get());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setFrameStyle(QFrame::Box);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(4);
    m_mainLayout->setContentsMargins(1, 1, 1, 1);

    m_headerLayout = new QHBoxLayout;
    m_header = new HeaderLabel(node ? node->caption() : QString(), node ? node->boxColor(false) : QColor(),
                               node ? node->textColor(false) : QColor(), node ? node->borderColor(false) : QColor(),
                               this);
    // The caption is text from the node; as plain text, a caption such as "<b>x</b>" is shown as
    // typed instead of being read as markup.
    m_header->setTextFormat(Qt::PlainText);
    m_headerLayout->addWidget(m_header);

    // Makes one checkable button of the header. The tip must contain %1, which is replaced by the
    // key in the platform's own notation, so the tip and the shortcut cannot drift apart.
    auto viewButton = [this](const QString &icon, const QString &tip, const QKeySequence &key, bool checked) {
        QToolButton *button = createToolButton(icon, tip.arg(key.toString(QKeySequence::NativeText)));
        button->setCheckable(true);
        button->setChecked(checked);
        button->setShortcut(key);
        m_headerLayout->addWidget(button);
        return button;
    };
    m_showOptionsAndDataButton =
        viewButton(QStringLiteral("gears+table@2x.png"), tr("Show options and data. (%1)"), Qt::Key_F8, true);
    m_showOptionsButton = viewButton(QStringLiteral("gears@2x.png"), tr("Show only options. (%1)"), Qt::Key_F9, false);
    m_showDataButton = viewButton(QStringLiteral("table@2x.png"), tr("Show only data. (%1)"), Qt::Key_F10, false);
    m_fullScreenButton =
        viewButton(QStringLiteral("fullscreen@2x.png"),
                   tr("Toggle fullscreen on/off. (%1)\n'Esc' key also cancels fullscreen."), Qt::Key_F11, false);
    // The three view buttons act on the press, and their slots uncheck the two others. Full screen
    // uses clicked instead, because its slot needs the new checked state as its argument and that
    // is settled with the release.
    connect(m_showOptionsAndDataButton, &QToolButton::pressed, this, &ItemWidget::onClickedShowOptionsAndData);
    connect(m_showOptionsButton, &QToolButton::pressed, this, &ItemWidget::onClickedShowOptions);
    connect(m_showDataButton, &QToolButton::pressed, this, &ItemWidget::onClickedShowData);
    connect(m_fullScreenButton, &QToolButton::clicked, this, &ItemWidget::onClickedFullscreen);
    m_mainLayout->addLayout(m_headerLayout);

    m_optionsArea = new QWidget(this);
    m_optionsArea->setObjectName(QStringLiteral("optionsArea"));
    m_optionsArea->setAutoFillBackground(true);
    m_optionsAreaLayout = new QVBoxLayout(m_optionsArea);
    m_optionsAreaLayout->setContentsMargins(0, 0, 0, 0);
    m_optionsAreaLayout->setSpacing(0);
    // With a Maximum height policy the options take no more than their size hint, which leaves the
    // remaining height to the tabs. updateOptionsStretch() switches to Expanding while the tabs
    // are hidden.
    QSizePolicy areaPolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    areaPolicy.setHorizontalStretch(1);
    areaPolicy.setVerticalStretch(1);
    m_optionsArea->setSizePolicy(areaPolicy);

    // Without a description there is neither a help button nor a label, so m_helpButton can stay
    // null; showHelp() tests for that.
    if (node && !node->description().isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(5);
        row->setContentsMargins(2, 2, 2, 2);
        m_helpButton = new HelpButton(m_optionsArea, node);
        setThemedIcon(m_helpButton, QStringLiteral("question-mark-button@2x.png"));
        m_helpButton->setToolTip(tr("Click for more details."));
        row->addWidget(m_helpButton);
        m_descriptionLabel = new LabelWithEllipsis(node->description(), m_optionsArea);
        m_descriptionLabel->setTextFormat(Qt::PlainText);
        m_descriptionLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(m_descriptionLabel);
        m_optionsAreaLayout->addLayout(row);
    }

    m_optionsForm = new QFormLayout;
    m_optionsForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_optionsForm->setSpacing(4);
    m_optionsForm->setContentsMargins(1, 1, 1, 6);
    m_forms.append(m_optionsForm);
    m_optionsAreaLayout->addLayout(m_optionsForm);
    m_mainLayout->addWidget(m_optionsArea);
}

// The order matters: the scheduler lets go of the panel before anything is taken down, then the
// children's signals are cut, and the filter choice is read while the combo box still exists. The
// child widgets themselves are deleted later, by the base class.
ItemWidget::~ItemWidget()
{
    if (m_scheduler)
        m_scheduler->releaseClient(this);
    // A panel deleted while shown hides its data table on the way, which reports the cell selection.
    detachChildSignals(this);
    // createFilterControls() reads this index back, so the next panel with a filter starts with
    // the kind of filtering chosen last.
    if (m_filterCombo)
        Settings::current()->setFilterDataIndex(m_filterCombo->currentIndex());
    // Methods that test these pointers, such as refresh() or the scroll slots, then do nothing if
    // something still reaches them during the rest of the teardown.
    m_node = nullptr;
    m_dataTableView = nullptr;
}

QToolButton *ItemWidget::createToolButton(const QString &iconName, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    setThemedIcon(button, iconName);
    return button;
}

// ---- option rows

void ItemWidget::addOptionRow(const QString &text, QWidget *editor)
{
    addOptionRow(text, editor, m_optionsForm);
}

// Records the row without placing it: it appears in the form with the next layoutOptions(). An
// empty text gives no label and a null result. A form seen for the first time is registered in
// m_forms, since layoutOptions(), changeText() and isEditorBusy() find rows through that list.
QLabel *ItemWidget::addOptionRow(const QString &text, QWidget *editor, QFormLayout *form)
{
    QLabel *label = nullptr;
    if (!text.isEmpty()) {
        label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
    }
    if (!m_forms.contains(form))
        m_forms.append(form);
    m_optionRows[form].append(OptionRow{label, editor});
    return label;
}

// Empties the registered forms and fills them again from the recorded rows, in the order in which
// they were added. Leaving a hidden row out of the form, instead of just hiding its widgets, also
// avoids the gap it would leave. Call it again after enabling or disabling an editor if disabled
// rows are to be hidden.
void ItemWidget::layoutOptions(bool hideDisabled)
{
    const QSignalBlocker blocker(this);
    for (QFormLayout *form : qAsConst(m_forms)) {
        // Goes from the last row to the first, because taking a row moves those behind it up by
        // one. takeRow() leaves label and editor alive for the second loop, whereas removeRow()
        // would delete them.
        for (int row = form->rowCount() - 1; row >= 0; --row)
            form->takeRow(row);
    }
    for (QFormLayout *form : qAsConst(m_forms)) {
        const QList<OptionRow> rows = m_optionRows.value(form);
        for (const OptionRow &row : rows) {
            // isEnabledTo() leaves out the state of the options area itself. updateEnabledState()
            // disables that area as a whole while the node is not ready; with a plain isEnabled()
            // the rows would then count as disabled and the form would come out empty.
            const bool hide = !row.editor || (hideDisabled && !row.editor->isEnabledTo(m_optionsArea));
            if (hide) {
                if (row.label)
                    row.label->hide();
                if (row.editor)
                    row.editor->hide();
                continue;
            }
            // An earlier pass may have hidden the widgets explicitly, and adding them to the form
            // does not undo that, so they are shown again here.
            row.editor->show();
            if (row.label) {
                row.label->show();
                form->addRow(row.label, row.editor);
            } else {
                // A row without a label spans both columns; focusFirstOption() therefore also
                // looks under the spanning role.
                form->addRow(row.editor);
            }
        }
    }
    updateGeometry();
}

// Builds the text for an undo step from what the user sees beside the editor. A label "Rows:"
// loses its colon and gives "'Rows' change"; a check box without a row label lends its own text.
// An editor that is null, not in a row or without any text gives an empty string, which the caller
// has to expect.
QString ItemWidget::changeText(QWidget *editor) const
{
    if (!editor)
        return QString();
    for (QFormLayout *form : m_forms) {
        const QList<OptionRow> rows = m_optionRows.value(form);
        for (const OptionRow &row : rows) {
            if (row.editor != editor)
                continue;
            QString text = row.label ? row.label->text().trimmed() : QString();
            if (text.isEmpty()) {
                if (auto *check = qobject_cast<QCheckBox *>(editor))
                    text = check->text().trimmed();
            }
            if (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            return text.isEmpty() ? QString() : tr("'%1' change").arg(text);
        }
    }
    return QString();
}

// True while the user is in the middle of a choice: a modal dialog, a parameter's popup or a combo
// box list is open. Unlike isBusy() it looks into the editors and takes no account of a run in
// progress.
bool ItemWidget::isEditorBusy() const
{
    if (QApplication::activeModalWidget())
        return true;
    for (QFormLayout *form : m_forms) {
        const QList<OptionRow> rows = m_optionRows.value(form);
        for (const OptionRow &row : rows) {
            if (!row.editor)
                continue;
            if (auto *parameterWidget = dynamic_cast<ParameterWidget *>(row.editor)) {
                if (parameterWidget->isPopupOpen())
                    return true;
            }
            if (hasOpenComboList(row.editor))
                return true;
        }
    }
    return false;
}

// Counts a run as busy from the first runStarting() until the matching last runFinished(), and a
// modal dialog anywhere in the application as well.
bool ItemWidget::isBusy() const
{
    return m_runsStarted > 0 || QApplication::activeModalWidget();
}

namespace {

bool takesKeyboardFocus(const QWidget *widget)
{
    // The test of the TabFocus bit admits StrongFocus and WheelFocus, which contain it, and
    // rejects ClickFocus and NoFocus. isVisible() is also false when a parent is hidden, so
    // nothing gets the focus in a panel that is not on screen.
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The widget of a form's field that the keyboard reaches first: the field itself, or, for an editor
// made of several widgets or a row of them, the first of its parts in the order of the Tab key.
QWidget *firstKeyboardField(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    if (QWidget *field = item->widget()) {
        if (!field->isVisible() || !field->isEnabled())
            return nullptr;
        if (takesKeyboardFocus(field))
            return field;
        // The focus chain is a ring through the whole window. The loop stops when it comes back to
        // the field or steps onto a widget outside it, so it stays among the field's own parts and
        // cannot run on for ever.
        for (QWidget *next = field->nextInFocusChain(); next && next != field && field->isAncestorOf(next);
             next = next->nextInFocusChain()) {
            if (takesKeyboardFocus(next))
                return next;
        }
        return nullptr;
    }
    // A field can also be a layout holding several widgets. Its items are searched in order by the
    // same rules, nested layouts included; spacers have neither widget nor layout and yield null.
    if (QLayout *layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget *field = firstKeyboardField(layout->itemAt(i)))
                return field;
        }
    }
    return nullptr;
}

} // namespace

// Gives the focus to the topmost option that accepts it, passing over rows that are hidden,
// disabled or not reachable by Tab. If there is none, the focus stays where it is. Forms other
// than the main one are not searched.
void ItemWidget::focusFirstOption()
{
    for (int row = 0; row < m_optionsForm->rowCount(); ++row) {
        QLayoutItem *item = m_optionsForm->itemAt(row, QFormLayout::FieldRole);
        if (!item)
            item = m_optionsForm->itemAt(row, QFormLayout::SpanningRole);
        if (QWidget *field = firstKeyboardField(item)) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ItemWidget::updateCaption()
{
    if (m_node)
        m_header->setText(m_node->caption());
}

void ItemWidget::updateHeaderColors()
{
    if (m_node)
        m_header->setColors(m_node->boxColor(false), m_node->textColor(false), m_node->borderColor(false));
}

void ItemWidget::showHelp()
{
    if (m_helpButton)
        m_helpButton->click();
}

void ItemWidget::insertTypedChar(QChar) {}

void ItemWidget::onClickedRunButton()
{
    onProcessSelected();
}

// ---- processing

void ItemWidget::setScheduler(AutoRunScheduler *scheduler)
{
    if (m_scheduler)
        m_scheduler->releaseClient(this);
    m_scheduler = scheduler;
    if (m_scheduler)
        m_scheduler->setClient(this);
    // Done last, when m_scheduler no longer points to the panel's own scheduler. The constructor
    // passes in that very scheduler, which this test keeps. Once deleted it is not made again.
    if (scheduler != m_ownScheduler.get())
        m_ownScheduler.reset();
}

void ItemWidget::onProcessChanges()
{
    runScene();
}

// Ends a run that wrote output: the node is repainted, the focus goes back to the editor, and a
// pending warning about double output is announced.
void ItemWidget::finishWritingRun(Node *node, bool &duplicateCheckPending)
{
    if (node)
        node->update();
    restoreRememberedFocus();
    if (duplicateCheckPending) {
        // Cleared before the signal, as a slot that leads back here would otherwise find the flag
        // still set and announce the same warning again.
        duplicateCheckPending = false;
        emit warnOverwritingOutputMoreThanOnce();
    }
}

bool ItemWidget::runScene()
{
    return m_scheduler && m_scheduler->runNow();
}

// Has the scheduler deal at once with what is waiting for this panel's node. The focus and leave
// events use it, so that changes take effect when the user turns away from the panel.
void ItemWidget::runPendingNow()
{
    if (m_scheduler)
        m_scheduler->flushFor(m_node);
}

// A key or mouse press in the panel restarts a delay that is already counting, so the run waits
// until the user pauses. With automatic running off nothing happens.
void ItemWidget::userStillAtWork()
{
    if (isAutoRunOn() && m_scheduler)
        m_scheduler->restartIfActive();
}

void ItemWidget::stopDelay()
{
    if (isAutoRunOn() && m_scheduler)
        m_scheduler->stop();
}

// Starts and ends must come in pairs. With two nested announcements the counter goes from 0 to 1,
// which calls beforeRun(), then to 2, which returns here; runFinished() takes it to 1 and returns,
// then to 0 and calls afterRun().
void ItemWidget::runStarting()
{
    // The scheduler and the window both announce a run the scheduler starts: the outer one counts.
    if (m_runsStarted++ > 0)
        return;
    m_rememberedFocus = QApplication::focusWidget();
    // Just a widget inside the panel is kept; a focus elsewhere in the application is not ours to
    // restore after the run.
    if (m_rememberedFocus && !isAncestorOf(m_rememberedFocus))
        m_rememberedFocus = nullptr;
    beforeRun();
}

void ItemWidget::runFinished()
{
    // A finish without a start leaves the counter at 0. Without this test it would drop below zero
    // and the next start would no longer be taken as the outer one.
    if (m_runsStarted == 0 || --m_runsStarted > 0)
        return;
    afterRun();
}

void ItemWidget::restoreRememberedFocus()
{
    // Tested again because the widget may have moved out of the panel during the run. The pointer
    // is cleared in either case, so a second call does not pull the focus back from where the user
    // has put it since.
    if (m_rememberedFocus && isAncestorOf(m_rememberedFocus))
        m_rememberedFocus->setFocus(Qt::OtherFocusReason);
    m_rememberedFocus = nullptr;
}

// ---- events

void ItemWidget::focusOutEvent(QFocusEvent *event)
{
    if (isAutoRunOn())
        runPendingNow();
    QFrame::focusOutEvent(event);
}

void ItemWidget::leaveEvent(QEvent *event)
{
    // A leave event can also come while the pointer is still over the panel, for example when a
    // popup opens above it. Comparing the pointer's position with the panel's own rectangle lets a
    // pending run start just when the pointer is really outside.
    if (isAutoRunOn() && !rect().contains(mapFromGlobal(QCursor::pos())))
        runPendingNow();
    QFrame::leaveEvent(event);
}

void ItemWidget::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    userStillAtWork();
}

void ItemWidget::keyPressEvent(QKeyEvent *event)
{
    QFrame::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape && m_fullScreen)
        showFullscreen(false);
    userStillAtWork();
}

void ItemWidget::closeEvent(QCloseEvent *event)
{
    // In full screen the panel is a window of its own that the user can ask the system to close.
    // That would hide it without giving it back to its parent, so the request is refused; Escape
    // or the full screen button is the way out.
    if (m_fullScreen) {
        event->ignore();
        return;
    }
    QFrame::closeEvent(event);
}

// ---- display modes and full screen

void ItemWidget::onClickedShowOptionsAndData()
{
    m_optionsArea->setVisible(true);
    if (m_tabs)
        m_tabs->setVisible(true);
    m_showOptionsButton->setChecked(false);
    m_showDataButton->setChecked(false);
    // Comes after the visibility changes, since updateOptionsStretch() derives its decision from
    // which of the two areas is shown.
    updateOptionsStretch();
}

void ItemWidget::onClickedShowOptions()
{
    m_optionsArea->setVisible(true);
    if (m_tabs)
        m_tabs->setVisible(false);
    m_showOptionsAndDataButton->setChecked(false);
    m_showDataButton->setChecked(false);
    updateOptionsStretch();
}

void ItemWidget::onClickedShowData()
{
    m_optionsArea->setVisible(false);
    if (m_tabs)
        m_tabs->setVisible(true);
    m_showOptionsAndDataButton->setChecked(false);
    m_showOptionsButton->setChecked(false);
    updateOptionsStretch();
}

// With the tabs hidden, the options area grows over the whole panel and a stretch at its end keeps
// the rows at the top. When the tabs return, both are undone. A panel without tabs keeps the
// compact form.
void ItemWidget::updateOptionsStretch()
{
    const int count = m_optionsAreaLayout->count();
    QLayoutItem *last = count > 0 ? m_optionsAreaLayout->itemAt(count - 1) : nullptr;
    // The spacer at the end is itself the record of the current state, which makes repeated calls
    // harmless: a second one adds no second spacer. It must therefore stay the last item, so do
    // not append to this layout while it is there.
    const bool endsInSpacer = last && last->spacerItem();
    // isVisibleTo: the panel itself may not be shown yet.
    const bool optionsOnly = m_tabs && m_optionsArea->isVisibleTo(this) && !m_tabs->isVisibleTo(this);
    if (optionsOnly) {
        if (!endsInSpacer) {
            QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            policy.setHorizontalStretch(1);
            policy.setVerticalStretch(1);
            m_optionsArea->setSizePolicy(policy);
            m_optionsAreaLayout->addStretch(1);
        }
    } else if (endsInSpacer) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        policy.setHorizontalStretch(1);
        policy.setVerticalStretch(1);
        m_optionsArea->setSizePolicy(policy);
        // takeAt() hands the item over to the caller, hence the delete. If the layout holds a
        // description row and a form, the spacer is its third item and is taken at index 2.
        delete m_optionsAreaLayout->takeAt(count - 1);
    }
}

void ItemWidget::onClickedFullscreen(bool on)
{
    showFullscreen(on);
}

// Moves the panel out of its parent into a window of its own and back again. A call for the state
// it already has changes nothing but the button. Entering and leaving both end with the button and
// the scroll buttons being brought up to date.
void ItemWidget::showFullscreen(bool on)
{
    if (on && !m_fullScreen) {
        // The window that holds the panel, and through it the screen, has to be found before the
        // panel loses its parent; otherwise full screen could open on another monitor.
        QWidget *top = parentWidget() ? parentWidget()->window() : this;
        UpdateBlocker blocker(this);
        QScreen *screen = top->screen();
        // Home is where the panel sits now: a pane may have adopted it after it was made.
        m_homeParent = parentWidget();
        setParent(nullptr);
        // setParent() hides the widget, and a new top-level widget gets its window handle when it
        // is shown. So show() has to come before the handle can be assigned to a screen.
        show();
        if (windowHandle() && screen)
            windowHandle()->setScreen(screen);
        if (screen) {
            move(screen->geometry().topLeft());
            resize(screen->geometry().size());
        }
        showFullScreen();
        setFocus(Qt::OtherFocusReason);
        m_fullScreen = true;
    } else if (!on && m_fullScreen) {
        // Cleared first, so that closeEvent() and the receivers of the signal below already find
        // the panel in its normal state.
        m_fullScreen = false;
        setParent(m_homeParent);
        showNormal();
        // Getting the parent back does not put the panel into a layout again; the signal tells
        // listeners that it has returned, so that they can place it.
        emit fullScreenReleased(this);
        if (m_homeParent)
            m_homeParent->window()->show();
    }
    {
        // Escape and direct callers do not pass through the button, so its state is set here,
        // without announcing the change.
        const QSignalBlocker blocker(m_fullScreenButton);
        m_fullScreenButton->setChecked(on);
    }
    onUpdateDataScrollButtons();
}

// ---- theme

void ItemWidget::updateTheme()
{
    QPalette palette = m_optionsArea->palette();
    const QColor color = uiTheme() == UiTheme::Light ? QColor(Qt::white) : QColor();
    // Sets the colour for the active, inactive and disabled groups alike, so the background stays
    // the same when updateEnabledState() disables the area.
    palette.setBrush(QPalette::All, m_optionsArea->backgroundRole(), QBrush(color));
    m_optionsArea->setPalette(palette);
    m_header->updateStyle();
    // Every icon of the panel, of its editors and of the windows it opened carries its name.
    rethemeIcons(this);
}

// ---- tabs

void ItemWidget::createMessageTabs()
{
    m_tabs = new QTabWidget(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    m_tabs->setSizePolicy(policy);
    m_mainLayout->addWidget(m_tabs);

    auto page = [this](const QString &text) {
        auto *widget = new QWidget(m_tabs);
        auto *layout = new QVBoxLayout(widget);
        layout->setSpacing(4);
        layout->setContentsMargins(1, 1, 1, 1);
        m_tabs->addTab(widget, text);
        return widget;
    };
    m_dataPage = page(tr("Data"));
    m_dataLayout = static_cast<QVBoxLayout *>(m_dataPage->layout());

    m_charsPage = page(tr("Characters"));
    m_charsWidget = PanelDialogs::current()->createCharsWidget(m_charsPage, m_node);
    // If no characters widget is supplied, the page stays empty; setDataFont() and refresh() test
    // the pointer for that reason.
    if (m_charsWidget)
        m_charsPage->layout()->addWidget(m_charsWidget);

    m_warningsPage = page(tr("Warnings"));
    m_warningsView = new QPlainTextEdit(m_warningsPage);
    m_warningsView->setReadOnly(true);
    m_warningsView->setToolTip(tr("Warnings from the most recent processing."));
    m_warningsPage->layout()->addWidget(m_warningsView);

    m_infoPage = page(tr("Info"));
    m_infoView = new QPlainTextEdit(m_infoPage);
    m_infoView->setReadOnly(true);
    m_infoView->setToolTip(tr("Information from the most recent processing."));
    m_infoPage->layout()->addWidget(m_infoView);

    m_commentPage = page(tr("Comment"));
    m_commentEdit = new DelayedEditPlainTextEdit(m_commentPage, m_node ? m_node->comment() : QString());
    m_commentEdit->setTabChangesFocus(true);
    m_commentEdit->setToolTip(tr("Add a useful comment for a colleague or your future self."));
    m_commentPage->layout()->addWidget(m_commentEdit);
    connect(m_commentEdit, &DelayedEditPlainTextEdit::delayedEditTextChanged, this, &ItemWidget::onCommentChanged);

    m_detailsPage = page(tr("Details"));
    m_detailsView = new QTextEdit(m_detailsPage);
    m_detailsView->setReadOnly(true);
    m_detailsView->setToolTip(tr("Details of the most recent processing."));
    m_detailsPage->layout()->addWidget(m_detailsView);

    // The update methods return early while their view is missing, so they have to run after the
    // pages have been built.
    updateWarningsTab();
    updateInfoTab();
    updateCommentTab();
    updateDetails();
    // Connected last: adding the first page already changes the current tab, and that should not
    // be reported as a switch by the user.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ItemWidget::currentTabChanged);
}

void ItemWidget::createStatusRow(QBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setTextFormat(Qt::PlainText);
    m_sizeLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_statusIconLabel = new QLabel(this);
    m_statusIconLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    row->addWidget(m_sizeLabel);
    row->addStretch();
    row->addWidget(m_statusIconLabel);
    row->addWidget(m_statusLabel);
    updateSizeText();
    updateStatus();
    layout->addLayout(row);
}

QToolButton *ItemWidget::createRunButton(QBoxLayout *layout)
{
    m_runButton = createToolButton(QStringLiteral("run-selected@2x.png"), QString());
    m_runButton->setObjectName(QStringLiteral("runButton"));
    connect(m_runButton, &QToolButton::clicked, this, &ItemWidget::onClickedRunButton);
    layout->addWidget(m_runButton);
    return m_runButton;
}

QToolButton *ItemWidget::createClipboardButton(QBoxLayout *layout)
{
    m_clipboardButton = createToolButton(
        QStringLiteral("clipboard-arrow-right-circle_2@2x.png"),
        tr("Copy the dataset to the clipboard.\nNot affected by filtering of the data table.\nChoose whether to copy "
           "to text/plain as Comma or Tab separated in 'Preferences'."));
    m_clipboardButton->setObjectName(QStringLiteral("clipboardButton"));
    connect(m_clipboardButton, &QToolButton::clicked, this, &ItemWidget::onClickedClipboard);
    layout->addWidget(m_clipboardButton);
    return m_clipboardButton;
}

QToolButton *ItemWidget::createShowWhitespaceButton(QBoxLayout *layout)
{
    m_showWhitespaceButton = createToolButton(QStringLiteral("eye@2x.png"), invisibleCharsTooltip());
    m_showWhitespaceButton->setObjectName(QStringLiteral("showWhitespaceButton"));
    m_showWhitespaceButton->setCheckable(true);
    connect(m_showWhitespaceButton, &QToolButton::clicked, this, &ItemWidget::onClickedShowWhitespace);
    layout->addWidget(m_showWhitespaceButton);
    return m_showWhitespaceButton;
}

QToolButton *ItemWidget::createColumnValuesButton(QBoxLayout *layout)
{
    m_columnValuesButton = createToolButton(
        QStringLiteral("column@2x.png"),
        tr("Show column values in the selected column (or column 1, if no column selected).\nYou can also double "
           "click the column header.\nNot affected by filtering of the data table."));
    m_columnValuesButton->setObjectName(QStringLiteral("columnValuesButton"));
    connect(m_columnValuesButton, &QToolButton::clicked, this, &ItemWidget::onShowSelectedColData);
    layout->addWidget(m_columnValuesButton);
    return m_columnValuesButton;
}

QToolButton *ItemWidget::createRowValuesButton(QBoxLayout *layout)
{
    m_rowValuesButton = createToolButton(
        QStringLiteral("row@2x.png"),
        tr("Show row values in the selected row (or row 1, if no row selected).\nYou can also double click the row "
           "header.\nNot affected by filtering of the data table."));
    m_rowValuesButton->setObjectName(QStringLiteral("rowValuesButton"));
    connect(m_rowValuesButton, &QToolButton::clicked, this, &ItemWidget::onShowSelectedRowData);
    layout->addWidget(m_rowValuesButton);
    return m_rowValuesButton;
}

// The button is visible from the start, while the edit and the combo box stay hidden until it is
// switched on. These three are made together, so code that finds one of them can count on the
// others.
void ItemWidget::createFilterControls(QBoxLayout *layout)
{
    m_filterButton = createToolButton(QStringLiteral("filter@2x.png"), tr("Show a filter control for the data table."));
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    m_filterButton->setCheckable(true);
    connect(m_filterButton, &QToolButton::clicked, this, &ItemWidget::onToggledDataFilterButton);
    layout->addWidget(m_filterButton);

    m_filterEdit = new DelayedFilterEdit(this, tr("Filter table by"), true);
    m_filterEdit->setObjectName(QStringLiteral("filterEdit"));
    QSizePolicy policy = m_filterEdit->sizePolicy();
    policy.setHorizontalStretch(1);
    m_filterEdit->setSizePolicy(policy);
    m_filterEdit->setMaximumWidth(300);
    m_filterEdit->setToolTip(tr("Temporarily hide data rows/columns that do not contain this text.\nNot case "
                                "sensitive. Does *not* change the dataset."));
    m_filterEdit->hide();
    connect(m_filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this, &ItemWidget::onDataFilterTextChanged);
    layout->addWidget(m_filterEdit);

    m_filterCombo = new QComboBox(this);
    m_filterCombo->setObjectName(QStringLiteral("filterCombo"));
    // The order is part of the logic: onDataFilterTextChanged() casts the index to DataFilterMode,
    // and onFilterRowColContains() picks 1 for row data and 2 for column data. A change here has
    // to be made there as well.
    m_filterCombo->addItems({tr("Column name"), tr("Row data"), tr("Column data")});
    m_filterCombo->setToolTip(tr("The type of filtering."));
    const int index = Settings::current()->filterDataIndex();
    // A stored index outside 0 to 2 falls back to the column name; a stored 7, for instance,
    // becomes 0. It is set before the signal is connected, so restoring it does not start any
    // filtering.
    m_filterCombo->setCurrentIndex(index >= 0 && index <= 2 ? index : 0);
    m_filterCombo->hide();
    connect(m_filterCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ItemWidget::onDataFilterComboChanged);
    layout->addWidget(m_filterCombo);
}

void ItemWidget::addDataTools(QHBoxLayout *tools)
{
    createShowWhitespaceButton(tools);
    createColumnValuesButton(tools);
    createRowValuesButton(tools);
    createFilterControls(tools);
    tools->addStretch();
    createScrollButtons(tools);
    m_dataLayout->addLayout(tools);
}

void ItemWidget::createScrollButtons(QBoxLayout *layout)
{
    // Takes the address of the member so that the new button can be stored in it. The buttons
    // start disabled, and onUpdateDataScrollButtons() enables them once the table has something to
    // scroll.
    auto add = [this, layout](QToolButton **member, const char *icon, const QString &tip, void (ItemWidget::*slot)()) {
        *member = createToolButton(QLatin1String(icon), tip);
        (*member)->setEnabled(false);
        connect(*member, &QToolButton::clicked, this, slot);
        layout->addWidget(*member);
    };
    add(&m_scrollXLeftButton, "arrow-xleft@2x.png", tr("Scroll data all the way left."), &ItemWidget::onScrollXLeft);
    add(&m_scrollLeftButton, "arrow-left@2x.png", tr("Scroll data left."), &ItemWidget::onScrollLeft);
    add(&m_scrollRightButton, "arrow-right@2x.png", tr("Scroll data right."), &ItemWidget::onScrollRight);
    add(&m_scrollXRightButton, "arrow-xright@2x.png", tr("Scroll data all the way right."),
        &ItemWidget::onScrollXRight);
    m_scrollXRightButton->setShortcut(Qt::Key_End);
    add(&m_scrollTopButton, "arrow-top@2x.png", tr("Scroll data to top."), &ItemWidget::onScrollTop);
    add(&m_scrollUpButton, "arrow-up@2x.png", tr("Scroll data up."), &ItemWidget::onScrollUp);
    add(&m_scrollDownButton, "arrow-down@2x.png", tr("Scroll data down."), &ItemWidget::onScrollDown);
    add(&m_scrollBottomButton, "arrow-end@2x.png", tr("Scroll data to bottom."), &ItemWidget::onScrollBottom);
}

// Hands the view the address of the node's dataset instead of a copy made here. The dataset before
// this step is passed along when the node has exactly one input; with none or several there is no
// single predecessor, and null is passed.
void ItemWidget::createDataTableView(Node *node)
{
    m_dataTableView = new DataTableView(this, true);
    m_dataTableView->setObjectName(QStringLiteral("dataTableView"));
    const QList<Node *> inputs = node ? inputsOf(node) : QList<Node *>();
    const Dataset *previous = inputs.size() == 1 ? &inputs.first()->dataset() : nullptr;
    if (node)
        m_dataTableView->setDataset(&node->dataset(), node, previous);
    if (m_dataLayout) {
        m_dataLayout->addWidget(m_dataTableView);
        m_dataLayout->addStretch(0);
    }
    // Both signals are needed: scrolling changes the value, while resizing or new data can change
    // the range and leave the value as it was.
    for (QScrollBar *bar : {m_dataTableView->horizontalScrollBar(), m_dataTableView->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &ItemWidget::onUpdateDataScrollButtons);
        connect(bar, &QScrollBar::rangeChanged, this, &ItemWidget::onUpdateDataScrollButtons);
    }
    connect(m_dataTableView, &DataTableView::selectedDataCellsChanged, this, &ItemWidget::selectedDataCellsChanged);
    connect(m_dataTableView, &DataTableView::filterRowColContains, this, &ItemWidget::onFilterRowColContains);
    updateDataButtons();
    updateEnabledState();
}

void ItemWidget::setCurrentTab(const QString &text)
{
    if (!m_tabs)
        return;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i) == text) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
    // No tab has this text, which can happen when the text comes from another panel, so the first
    // tab is shown.
    m_tabs->setCurrentIndex(0);
}

QString ItemWidget::currentTabText() const
{
    return m_tabs ? m_tabs->tabText(m_tabs->currentIndex()) : QString();
}

QString ItemWidget::selectionSummary() const
{
    if (m_dataTableView && m_dataTableView->isVisible())
        return m_dataTableView->selectionSummary();
    return QString();
}

void ItemWidget::setDataFont(const QFont &font)
{
    if (m_dataTableView) {
        m_dataTableView->setFont(font);
        m_dataTableView->updateRowHeight();
    }
    if (m_charsWidget)
        PanelDialogs::current()->setCharsWidgetFont(m_charsWidget, font);
}

// ---- refresh and node state

void ItemWidget::showOptionChange()
{
    refresh();
    emit nodeStatusChanged();
    emit changeNeedsSave();
}

// Brings the whole panel in line with the node, apart from the option editors and the comment,
// which are not touched here. Without a node nothing is changed.
void ItemWidget::refresh()
{
    if (!m_node)
        return;
    WaitCursor wait;
    UpdateBlocker blocker(this);
    if (m_dataTableView)
        m_dataTableView->refresh();
    updateStatus();
    updateSizeText();
    // The table has just been refreshed, so the current filter is applied again. This has to
    // happen before the scroll buttons are updated, because hiding rows or columns alters the
    // range of the scroll bars.
    onDataFilterTextChanged();
    if (m_charsWidget)
        PanelDialogs::current()->activateCharsWidget(m_charsWidget);
    updateDetails();
    updateWarningsTab();
    updateInfoTab();
    updateGeometry();
    updateDataButtons();
    onUpdateDataScrollButtons();
    updateEnabledState();
}

void ItemWidget::updateStatus()
{
    if (!m_statusLabel || !m_node)
        return;
    QString text;
    switch (m_node->status()) {
    case NodeStatus::NeedsUpdating:
        // With automatic running the user just has to wait; without it the text asks for a run.
        // States other than these two show the node's own detail text.
        text = isAutoRunOn() ? tr("Awaiting update") : tr("Run to update");
        break;
    case NodeStatus::Updating:
        text = tr("Processing...");
        break;
    default:
        text = m_node->statusDetail();
        break;
    }
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
    // The icon is slightly smaller than the line of text, rounded down: a font height of 20 gives
    // 18 pixels, and 17 gives 15.
    const int size = int(0.9 * QFontMetrics(m_statusLabel->font()).height());
    m_statusIconLabel->setPixmap(statusIconPixmap(m_node->statusIcon(), size));
}

void ItemWidget::updateSizeText()
{
    // Until the node is processed the size is blank, so the figures of an earlier run are not
    // taken for current ones.
    if (m_sizeLabel && m_node)
        m_sizeLabel->setText(m_node->isProcessed() ? m_node->sizeText() : QString());
}

void ItemWidget::updateWarningsTab()
{
    if (!m_warningsView || !m_node)
        return;
    // An unprocessed node shows an empty page, while a processed one without warnings says "No
    // messages". The user can thus tell "not run yet" from "nothing to report". updateInfoTab()
    // follows the same rule.
    if (!m_node->isProcessed()) {
        setThemedTabIcon(m_tabs, m_warningsPage, QString());
        m_warningsView->setPlainText(QString());
        return;
    }
    const QString text = m_node->warningsText(true, QString());
    setThemedTabIcon(m_tabs, m_warningsPage,
                     text.isEmpty() ? QString() : QStringLiteral("warning-button@1x.png"));
    m_warningsView->setPlainText(text.isEmpty() ? tr("No messages") : text);
}

void ItemWidget::updateInfoTab()
{
    if (!m_infoView || !m_node)
        return;
    if (!m_node->isProcessed()) {
        setThemedTabIcon(m_tabs, m_infoPage, QString());
        m_infoView->setPlainText(QString());
        return;
    }
    const QString text = m_node->infoText(true);
    setThemedTabIcon(m_tabs, m_infoPage, text.isEmpty() ? QString() : QStringLiteral("info-button@1x.png"));
    m_infoView->setPlainText(text.isEmpty() ? tr("No messages") : text);
}

void ItemWidget::updateDetails()
{
    if (m_detailsView && m_node)
        m_detailsView->setHtml(m_node->toolTipHtml(false, true, -1, -1, -1));
}

void ItemWidget::updateCommentTab()
{
    if (!m_tabs || !m_commentPage || !m_node)
        return;
    const bool hasComment = !m_node->comment().trimmed().isEmpty();
    // The asterisk shows from the other tabs that there is a comment; one made of blanks does not
    // count. The page's position is looked up, so reordering the tabs does no harm here.
    m_tabs->setTabText(m_tabs->indexOf(m_commentPage), hasComment ? tr("Comment") + QLatin1Char('*') : tr("Comment"));
}

// Disables options and tabs as a whole while the node is missing or not ready. The header is left
// out, so the view and full screen buttons keep working.
void ItemWidget::updateEnabledState()
{
    const bool ready = m_node && m_node->isReady();
    m_optionsArea->setEnabled(ready);
    if (m_tabs)
        m_tabs->setEnabled(ready);
}

void ItemWidget::onCommentChanged()
{
    if (!m_node || !m_commentEdit)
        return;
    // Opened before the node is changed so that the new comment falls within this undo scope; it
    // lasts until the method returns.
    UndoScope scope(tr("comment changed"));
    m_node->setComment(m_commentEdit->toPlainText());
    emit nodeCommentChanged(m_node);
    updateCommentTab();
    emit changeNeedsSave();
}

// ---- data tools

void ItemWidget::onClickedClipboard()
{
    // This is a range test on the enum, so it lets through the types declared between InputType
    // and OutputType too. Mind it when adding or reordering types.
    if (!m_node || m_node->type() < Node::InputType || m_node->type() > Node::OutputType)
        return;
    const Dataset &dataset = m_node->dataset();
    // Widened before multiplying: 100000 rows by 50000 columns are 5000000000 cells, more than a
    // 32-bit integer holds. The question below appears from one million cells on, so 1000 by 1000
    // asks and 999 by 1000 does not.
    const qint64 cells = qint64(dataset.rowCount()) * qint64(dataset.columnCount());
    if (cells >= 1000000) {
        const auto answer = showWarningBox(this,
                                           tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                                               .arg(dataset.rowCount())
                                               .arg(dataset.columnCount()),
                                           QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    WaitCursor wait;
    QApplication::clipboard()->setMimeData(dataset.toMimeData(int(Settings::current()->copyDataAs())));
}

// Writes the table to a new temporary CSV file and opens it. exportTable() has already told the
// user about a failure, so nothing more is shown here in that case.
void ItemWidget::onClickedEditTemp()
{
    if (!m_node)
        return;
    const QString path = newTempFilePath(QStringLiteral("csv"));
    if (exportTable(this, m_node, path, true))
        openWrittenFile(this, path);
}

// Writes the table and reports problems to the user itself, so callers need just the result.
// Warnings do not make it false: they are shown one after another once the file is written.
bool ItemWidget::exportTable(QWidget *parent, const Node *node, const QString &path, bool privateFile)
{
    WriteResult result;
    {
        WaitCursor wait;
        // For a private file the empty file must exist with its narrow permissions before data
        // goes in. If it cannot be created, the writer is not called and the result keeps its
        // initial state.
        if (!privateFile || createPrivateFile(path))
            result = writeDataTableToFile(parent, node, path);
    }
    if (!result.ok) {
        QString text = tr("Unable to write to '%1'.").arg(QDir::toNativeSeparators(path));
        if (!result.error.isEmpty())
            text += QLatin1Char('\n') + result.error;
        showCriticalBox(parent, text);
        return false;
    }
    for (const QString &warning : result.warnings)
        showWarningBox(parent, warning);
    return true;
}

// Opens the file in the program the desktop assigns to its type. An empty path counts as a file
// that was not written, and a path to something other than a file is reported as not found, so the
// desktop is not asked in vain.
void ItemWidget::openWrittenFile(QWidget *parent, const QString &path)
{
    const QString absolute = path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (absolute.isEmpty()) {
        showCriticalBox(parent, tr("File not written."));
        return;
    }
    if (!QFileInfo(absolute).isFile()) {
        showCriticalBox(parent, tr("File '%1' not found.").arg(absolute));
        return;
    }
    // Declared outside the block so that the wait cursor is gone before a message box can appear.
    bool opened = false;
    {
        WaitCursor wait;
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
    }
    if (!opened)
        showCriticalBox(parent,
                        tr("Unable to open '%1'. Make sure there is an editor associated with this file type.")
                            .arg(absolute));
}

// Opens the folder that contains the path: for "/data/out/a.csv" that is "/data/out". The folder
// must exist, but the file itself need not.
void ItemWidget::openWrittenFolder(QWidget *parent, const QString &path)
{
    const QString folder =
        path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(path).absoluteDir().absolutePath());
    if (folder.isEmpty()) {
        showCriticalBox(parent, tr("File not written."));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        showCriticalBox(parent, tr("Folder '%1' not found.").arg(folder));
        return;
    }
    bool opened = false;
    {
        WaitCursor wait;
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
    if (!opened)
        showCriticalBox(parent, tr("Unable to open folder '%1'.").arg(folder));
}

void ItemWidget::onClickedShowWhitespace()
{
    if (m_dataTableView && m_showWhitespaceButton)
        m_dataTableView->setShowWhitespace(m_showWhitespaceButton->isChecked());
}

// The filter controls and the scroll buttons take turns in the same row. Switching off also
// empties the edit, whose change signal leads to onDataFilterTextChanged() and so removes the
// filter from the table.
void ItemWidget::onToggledDataFilterButton()
{
    const bool on = m_filterButton->isChecked();
    for (QToolButton *button : {m_scrollXLeftButton, m_scrollLeftButton, m_scrollRightButton, m_scrollXRightButton,
                                m_scrollTopButton, m_scrollUpButton, m_scrollDownButton, m_scrollBottomButton}) {
        if (button)
            button->setVisible(!on);
    }
    m_filterEdit->setVisible(on);
    m_filterCombo->setVisible(on);
    if (on)
        m_filterEdit->setFocus(Qt::OtherFocusReason);
    else
        m_filterEdit->clear();
}

void ItemWidget::onDataFilterTextChanged()
{
    if (!m_dataTableView || !m_filterEdit)
        return;
    WaitCursor wait;
    UpdateBlocker blocker(m_dataTableView);
    // Filtering can alter many rows and columns of the view at once. With the view and both
    // headers silent, their listeners are not called in the middle of it; refresh() updates the
    // scroll buttons afterwards.
    const QSignalBlocker viewBlocker(m_dataTableView);
    const QSignalBlocker rowsBlocker(m_dataTableView->verticalHeader());
    const QSignalBlocker columnsBlocker(m_dataTableView->horizontalHeader());
    const QString text = m_filterEdit->text();
    if (text.isEmpty())
        m_dataTableView->clearFilter();
    else
        m_dataTableView->applyFilter(text, DataFilterMode(m_filterCombo->currentIndex()));
}

void ItemWidget::onDataFilterComboChanged()
{
    if (!m_dataTableView || !m_filterEdit || m_filterEdit->text().isEmpty())
        return;
    {
        UpdateBlocker blocker(m_dataTableView);
        const QSignalBlocker viewBlocker(m_dataTableView);
        // The filter of the former mode is taken away before the new one is applied, so that the
        // two do not add up. With an empty text there is no filter to convert, which is why the
        // method returned above.
        m_dataTableView->clearFilter();
    }
    onDataFilterTextChanged();
}

// Filters by a value requested from the table, by row data when row is true and by column data
// otherwise. It opens the filter controls if necessary and replaces a text already entered there.
void ItemWidget::onFilterRowColContains(const QString &value, bool row)
{
    if (!m_filterButton)
        return;
    if (!m_filterButton->isChecked()) {
        m_filterButton->setChecked(true);
        // setChecked() does not emit clicked, so the slot that shows the filter controls has to be
        // called by hand.
        onToggledDataFilterButton();
    }
    {
        // Mode and text change together. Without the blockers the first change would already
        // filter, combining the new mode with the old text.
        const QSignalBlocker comboBlocker(m_filterCombo);
        const QSignalBlocker editBlocker(m_filterEdit);
        m_filterCombo->setCurrentIndex(row ? 1 : 2);
        m_filterEdit->setText(value);
    }
    {
        UpdateBlocker blocker(m_dataTableView);
        m_dataTableView->clearFilter();
    }
    onDataFilterTextChanged();
}

namespace {
void stepBar(QScrollBar *bar, int direction)
{
    // Moves by one page and stays within the range. With a range of 0 to 100 and a page of 30, a
    // step forward from 90 aims at 120 and ends at 100; a step back from 20 aims at -10 and ends
    // at 0.
    bar->setValue(qBound(bar->minimum(), bar->value() + direction * bar->pageStep(), bar->maximum()));
}
} // namespace

void ItemWidget::onScrollXLeft()
{
    if (m_dataTableView)
        m_dataTableView->horizontalScrollBar()->setValue(m_dataTableView->horizontalScrollBar()->minimum());
}

void ItemWidget::onScrollLeft()
{
    if (m_dataTableView)
        stepBar(m_dataTableView->horizontalScrollBar(), -1);
}

void ItemWidget::onScrollRight()
{
    if (m_dataTableView)
        stepBar(m_dataTableView->horizontalScrollBar(), 1);
}

void ItemWidget::onScrollXRight()
{
    if (m_dataTableView)
        m_dataTableView->horizontalScrollBar()->setValue(m_dataTableView->horizontalScrollBar()->maximum());
}

void ItemWidget::onScrollTop()
{
    if (m_dataTableView)
        m_dataTableView->verticalScrollBar()->setValue(m_dataTableView->verticalScrollBar()->minimum());
}

void ItemWidget::onScrollUp()
{
    if (m_dataTableView)
        stepBar(m_dataTableView->verticalScrollBar(), -1);
}

void ItemWidget::onScrollDown()
{
    if (m_dataTableView)
        stepBar(m_dataTableView->verticalScrollBar(), 1);
}

void ItemWidget::onScrollBottom()
{
    if (m_dataTableView)
        m_dataTableView->verticalScrollBar()->setValue(m_dataTableView->verticalScrollBar()->maximum());
}

// A button is enabled when there is still a way to go in its direction. At value 0 in a range of 0
// to 50 just right or down is possible; when minimum and maximum are equal, both directions are
// off. The two groups are handled apart, and a group with a missing button is skipped.
void ItemWidget::onUpdateDataScrollButtons()
{
    if (!m_dataTableView)
        return;
    if (m_scrollXLeftButton && m_scrollLeftButton && m_scrollRightButton && m_scrollXRightButton) {
        const QScrollBar *bar = m_dataTableView->horizontalScrollBar();
        const bool back = bar->value() > bar->minimum();
        const bool forward = bar->value() < bar->maximum();
        m_scrollXLeftButton->setEnabled(back);
        m_scrollLeftButton->setEnabled(back);
        m_scrollRightButton->setEnabled(forward);
        m_scrollXRightButton->setEnabled(forward);
    }
    if (m_scrollTopButton && m_scrollUpButton && m_scrollDownButton && m_scrollBottomButton) {
        const QScrollBar *bar = m_dataTableView->verticalScrollBar();
        const bool back = bar->value() > bar->minimum();
        const bool forward = bar->value() < bar->maximum();
        m_scrollTopButton->setEnabled(back);
        m_scrollUpButton->setEnabled(back);
        m_scrollDownButton->setEnabled(forward);
        m_scrollBottomButton->setEnabled(forward);
    }
}

// Shows the values of the selected column if exactly one whole column is selected. With none or
// several it takes the first column, and with a table without columns it does nothing.
void ItemWidget::onShowSelectedColData()
{
    if (!m_dataTableView || !m_dataTableView->model())
        return;
    int column = -1;
    const QModelIndexList columns = m_dataTableView->selectionModel()
                                        ? m_dataTableView->selectionModel()->selectedColumns()
                                        : QModelIndexList();
    if (columns.size() == 1)
        column = columns.first().column();
    else if (m_dataTableView->model()->columnCount() > 0)
        column = 0;
    // Uses the handler of a double click on the header, so the button and the header lead to the
    // same result.
    if (column >= 0)
        m_dataTableView->onHorizontalHeaderDoubleClicked(column);
}

// The counterpart for rows: one fully selected row is taken, otherwise the first, and an empty
// table is left alone.
void ItemWidget::onShowSelectedRowData()
{
    if (!m_dataTableView || !m_dataTableView->model())
        return;
    int row = -1;
    const QModelIndexList rows =
        m_dataTableView->selectionModel() ? m_dataTableView->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.size() == 1)
        row = rows.first().row();
    else if (m_dataTableView->model()->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_dataTableView->onVerticalHeaderDoubleClicked(row);
}

void ItemWidget::onUpdateRowValuesButtonStatus()
{
    if (m_dataTableView && m_rowValuesButton)
        m_rowValuesButton->setEnabled(m_node && m_node->isProcessed() && m_node->dataset().rowCount() > 0);
}

// Depends on the number of rows as well, not of columns: a table that has columns but no rows
// holds no values to show.
void ItemWidget::onUpdateColFrequencyButtonStatus()
{
    if (m_dataTableView && m_columnValuesButton)
        m_columnValuesButton->setEnabled(m_node && m_node->isProcessed() && m_node->dataset().rowCount() > 0);
}
