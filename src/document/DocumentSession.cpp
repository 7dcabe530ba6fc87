// DocumentSession: one open document without a window: its path and lock, reading and writing,
// the document's locale (a change runs the transforms and charts again), the undo snapshots that
// take the live scene's place, and the auto-recovery copy rewritten at most every so often.
#include "document/DocumentSession.h"

#include "document/AutoRecovery.h"
#include "document/DocumentItemFactory.h"
#include "document/DocumentWriter.h"
#include "graph/BusyIndicator.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/UndoScope.h"
#include "settings/AppContext.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The copy is rewritten at most this often while the user edits.
const qint64 minimumSecondsBetweenRecoverySaves = 60;

// The session whose undo list receives the steps of every edit.
DocumentSession *s_undoSession = nullptr;

} // namespace

DocumentSession::DocumentSession(QObject *parent) : QObject(parent), m_scene(new GraphScene(this))
{
    DocumentItemFactory::installOn(m_scene);
}

DocumentSession::~DocumentSession()
{
    if (s_undoSession == this) {
        s_undoSession = nullptr;
        UndoScope::setHandlers(nullptr, nullptr);
    }
    // Before the live scene goes: it may be one of the snapshots.
    const QList<GraphScene *> scenes = m_undoScenes;
    m_undoScenes.clear();
    for (GraphScene *scene : scenes) {
        if (scene != m_scene)
            delete scene;
    }
    delete m_scene;
}

void DocumentSession::setPath(const QString &path)
{
    // The recovery copy is never the document: saving it asks for a new name.
    const QString given = isAutoRecoveryPath(path) ? QString() : path;
    m_path = given.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(given).absoluteFilePath());
    emit pathChanged(m_path);
}

void DocumentSession::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void DocumentSession::setNotes(const QString &notes)
{
    if (m_notes == notes)
        return;
    m_notes = notes;
    emit notesChanged(notes);
}

bool DocumentSession::lock(const QString &path, QString *errorMessage)
{
    m_lock.close();
    return m_lock.open(path, errorMessage);
}

void DocumentSession::unlock()
{
    m_lock.close();
}

bool DocumentSession::read(const QString &path, const DocumentReader::Services &services,
                           DocumentReader::Result *result)
{
    DocumentReader::Services withReset = services;
    if (!withReset.resetForNewDocument)
        withReset.resetForNewDocument = [this] { clear(); };
    bool read = false;
    {
        BusyIndicator::Scope busy;
        read = DocumentReader::readDocument(m_scene, path, &m_batchSettings, withReset, result);
    }
    if (!read)
        return false;
    m_scene->setSnapToGrid(result->snapToGrid);
    m_scene->updateSceneRect();
    emit m_scene->nodesAdded();
    setNotes(result->notes);
    return true;
}

bool DocumentSession::write(const QString &path, bool autoRun, QString *errorMessage)
{
    bool written = false;
    {
        BusyIndicator::Scope busy;
        written = DocumentWriter::writeDocument(m_lock.isOpen() ? &m_lock : nullptr, *m_scene, m_notes,
                                                m_batchSettings, path, autoRun, errorMessage);
    }
    if (!written)
        return false;
    setPath(path);
    setModified(false);
    return true;
}

void DocumentSession::clear()
{
    clearUndo();
    m_scene->removeAllItems();
    m_batchSettings.clear();
    setModified(true);
}

void DocumentSession::clearAllData()
{
    m_scene->clearAllData();
}

// ---------------------------------------------------------------------------------------------
// Locale

bool DocumentSession::applyLocale(const QLocale &locale)
{
    if (locale == QLocale())
        return false;
    QLocale::setDefault(locale);
    emit localeChanged(locale);

    // Every text on the canvas is formatted with the default locale.
    const QList<Node *> nodes = m_scene->nodes();
    for (Node *node : nodes)
        node->update();

    // Parsing changes with the locale, so every computed table is stale, and so is everything
    // built from it: the outputs below must be written again, not only the transforms re-run.
    bool reset = false;
    for (Node *node : nodes) {
        if (node->type() == Node::TransformType || node->type() == Node::ChartType) {
            node->setStatus(NodeStatus::NeedsUpdating, true);
            reset = true;
        }
    }
    if (reset)
        m_scene->runChangesIfAutoRun();
    setModified(true);
    return true;
}

bool DocumentSession::adoptLocaleName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // A document holds only the name: the same name is the same locale, whatever number options the
    // default one carries.
    const QLocale locale(name);
    if (locale.name() == QLocale().name())
        return false;
    QLocale::setDefault(locale);
    emit localeChanged(locale);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Undo

void DocumentSession::receiveUndoSteps()
{
    s_undoSession = this;
    UndoScope::setHandlers(
        [](const QString &hint) {
            if (s_undoSession)
                s_undoSession->prepareUndo(hint);
        },
        [] {
            if (s_undoSession)
                s_undoSession->finishUndo();
        });
}

void DocumentSession::prepareUndo(const QString &hint)
{
    // Keystrokes of one run of typing in a field belong to the step the first of them opened, as
    // long as that step is the newest one.
    const quint64 typing = UndoScope::typingRun();
    if (typing != 0 && typing == m_typingRun && m_undoIndex == -1 && !m_undoScenes.isEmpty()
        && m_undoScenes.first() == m_typingSnapshot)
        return;
    // The copy holds the document as it was before this edit.
    saveRecoveryCopy();
    BusyIndicator::Scope busy;
    if (m_undoIndex >= 0) {
        // The user edits after undoing: the states that Redo would return to are gone.
        for (int i = 0; i <= m_undoIndex && !m_undoScenes.isEmpty(); ++i) {
            GraphScene *scene = m_undoScenes.takeFirst();
            if (scene != m_scene)
                delete scene;
        }
        m_undoIndex = -1;
    }
    GraphScene *snapshot = m_scene->clone();
    snapshot->setUndoHint(hint);
    m_undoScenes.prepend(snapshot);
    m_typingRun = typing;
    m_typingSnapshot = snapshot;
    while (m_undoScenes.size() > MaxUndoScenes) {
        GraphScene *oldest = m_undoScenes.takeLast();
        if (oldest != m_scene)
            delete oldest;
    }
}

void DocumentSession::finishUndo()
{
    BusyIndicator::Scope busy;
    if (!m_undoScenes.isEmpty() && m_undoIndex == -1 && m_undoScenes.first() != m_scene &&
        m_scene->isSameAs(m_undoScenes.first())) {
        // The edit changed nothing.
        delete m_undoScenes.takeFirst();
    }
    emit undoStepsChanged();
}

bool DocumentSession::undo()
{
    if (m_scene->isRunning())
        return false;
    BusyIndicator::Scope busy;
    if (m_undoIndex == -1) {
        // Keep the present state, so that Redo can come back to it.
        prepareUndo(QString());
        if (m_undoScenes.size() >= 2)
            m_undoIndex = 1;
    } else if (m_undoIndex < m_undoScenes.size() - 1) {
        ++m_undoIndex;
    }
    GraphScene *before = m_scene;
    moveToUndoIndex();
    emit undoStepsChanged();
    return m_scene != before;
}

bool DocumentSession::redo()
{
    if (m_scene->isRunning())
        return false;
    BusyIndicator::Scope busy;
    GraphScene *before = m_scene;
    if (m_undoIndex > 0 && m_undoIndex < m_undoScenes.size()) {
        --m_undoIndex;
        moveToUndoIndex();
    }
    emit undoStepsChanged();
    return m_scene != before;
}

void DocumentSession::moveToUndoIndex()
{
    if (m_undoIndex < 0 || m_undoIndex >= m_undoScenes.size())
        return;
    GraphScene *leaving = m_scene;
    GraphScene *arriving = m_undoScenes.at(m_undoIndex);
    if (leaving == arriving)
        return;
    if (m_undoScenes.contains(leaving)) {
        // A snapshot speaks to nobody and reacts to no file until it is live again.
        leaving->disconnect();
        leaving->setFileWatching(false);
        leaving->clearSelection();
    }
    // What the edit between the two left as it was keeps its result; the rest runs again.
    arriving->takeResultsOf(*leaving);
    m_scene = arriving;
    m_scene->clearSelection();
    emit sceneReplaced(leaving, arriving);
    if (!m_undoScenes.contains(leaving))
        delete leaving;
    m_scene->setFileWatching(true);
}

bool DocumentSession::canUndo() const
{
    return !m_undoScenes.isEmpty() && m_undoIndex < m_undoScenes.size() - 1;
}

bool DocumentSession::canRedo() const
{
    return m_undoIndex > 0 && m_undoIndex < m_undoScenes.size();
}

QString DocumentSession::undoHint() const
{
    return canUndo() ? m_undoScenes.at(m_undoIndex + 1)->undoHint() : QString();
}

QString DocumentSession::redoHint() const
{
    return canRedo() ? m_undoScenes.at(m_undoIndex)->undoHint() : QString();
}

void DocumentSession::clearUndo()
{
    while (!m_undoScenes.isEmpty()) {
        GraphScene *scene = m_undoScenes.takeFirst();
        if (scene != m_scene)
            delete scene;
    }
    m_undoIndex = -1;
    m_typingSnapshot = nullptr;
    emit undoStepsChanged();
}

// ---------------------------------------------------------------------------------------------
// The auto-recovery copy

void DocumentSession::setAutoRunSource(std::function<bool()> isAutoRunOn)
{
    m_isAutoRunOn = std::move(isAutoRunOn);
}

void DocumentSession::saveRecoveryCopy()
{
    if (m_scene->nodes().isEmpty() || !m_modified)
        return;
    const qint64 age = secondsSinceAutoRecoverySave();
    if (age >= 0 && age <= minimumSecondsBetweenRecoverySaves)
        return;
    BusyIndicator::Scope busy;
    emit savingRecoveryCopy();
    const bool autoRun = m_isAutoRunOn ? m_isAutoRunOn() : AppContext::current()->isAutoRunOn();
    QString error;
    if (!writeAutoRecoveryFile(*m_scene, m_notes, m_batchSettings, autoRun, &error))
        qWarning(
            "%s",
            qPrintable(
                QStringLiteral("Error saving auto recovery file %1 : %2").arg(autoRecoveryPath(), error)));
}

bool DocumentSession::saveRecoveryCopyNow()
{
    if (m_scene->nodes().isEmpty() || !m_modified)
        return false;
    // A copy written during this same second is kept as it is.
    const qint64 age = secondsSinceAutoRecoverySave();
    if (age >= 0 && age <= 0)
        return false;
    QString error;
    // Auto run off: the document that made the program end must not run again by itself on opening.
    if (!writeAutoRecoveryFile(*m_scene, m_notes, m_batchSettings, false, &error)) {
        qWarning(
            "%s",
            qPrintable(
                QStringLiteral("Error saving auto recovery file %1 : %2").arg(autoRecoveryPath(), error)));
        return false;
    }
    return true;
}
