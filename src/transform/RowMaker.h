#pragma once

#include "data/RowEditor.h"
#include "transform/Transform.h"

#include <QList>
#include <QVector>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// How a kind makes each row of its result of one row of its input alone, in the input's order:
// for a run that writes the result while the input reads rather than holding the table. Each part
// of the read makes its rows on its own thread, with a Part of its own; the parts are then folded
// in the order of the rows, so that the messages the kind reports once every row is made are
// those of its run over the whole table.
class RowMaker
{
public:
    // What one part of the rows keeps: the counts and first messages of its rows.
    class Part
    {
    public:
        virtual ~Part() = default;
        // Called by make: the row it was given makes no row of the result (a kind that keeps
        // some rows alone). The kinds after it then never see the row.
        void leaveOut() { m_leftOut = true; }
        // Whether the row last made was left out; asks once.
        bool takeLeftOut() { return std::exchange(m_leftOut, false); }

    private:
        bool m_leftOut = false;
    };

    virtual ~RowMaker() = default;

    // For a maker that cannot start before every row it will be given is known (the most pieces
    // of any value decide the columns of its result): the maker of a first pass over those rows,
    // which changes none of them and learns what this maker needs; made anew at each call. Once
    // that pass has folded every row, learn hands it to this maker, before start. Null for a
    // maker that starts on the first rows alone.
    virtual std::shared_ptr<RowMaker> firstPass() const { return nullptr; }
    virtual void learn(const RowMaker & /*pass*/) {}

    // Once the names of the input's columns are known (as its table names them, the table having
    // a header), and its first rows: sample, each as wide as the names. Turns the names into the
    // result's. False when the rows cannot be made so for such a table: the kind would decide
    // something from rows beyond the sample, or its result would not be a row of each row.
    virtual bool start(QStringList &names, const QList<QStringList> &sample) = 0;
    // After start refused: the columns (by position) of which it reads the first non-empty cells,
    // count of each, where the sample held too few of them; none when more rows would not let it
    // start. A table held whole then starts it again, as anew, on its first rows followed by the
    // later rows that hold one of the cells still wanted (a table of sparse columns is not copied
    // whole for them), the sample then whole as far as those cells go (sampleWhole); a stream
    // starts another maker of the kind so, once a first pass has found those rows.
    struct CellsWanted
    {
        QVector<int> columns;
        int count = 0;

        // Counts the cells of row (a view or a list of texts) that are still wanted: shown holds
        // how many of each column's were met, one place a column. True when the row holds one;
        // filled counts the columns that now have every cell they want.
        template <typename Row>
        bool countIn(const Row &row, std::vector<int> &shown, int *filled = nullptr) const
        {
            bool holds = false;
            for (int i = 0; i < columns.size(); ++i) {
                const int c = columns.at(i);
                if (shown[size_t(i)] >= count || c < 0 || c >= row.size() || row.at(c).isEmpty())
                    continue;
                holds = true;
                if (++shown[size_t(i)] == count && filled)
                    ++*filled;
            }
            return holds;
        }
    };
    virtual CellsWanted cellsWanted() const { return {}; }
    // Whether start may refuse for want of such cells, as far as the options tell before any row
    // is seen (a date compared, whose format is read of a column's first non-empty cells). A
    // stream then goes over its rows first, only as far as it must, to find them before it opens
    // anything.
    virtual bool mayWantCells() const { return false; }
    // Told before start by a run over a table held whole, or a stream after a first pass: whether
    // the sample holds every cell of the table that a decision read of a column's first non-empty
    // cells reads (the sample is every row, or the rows holding the cells wanted).
    void setSampleWhole(bool whole) { m_sampleWhole = whole; }
    bool sampleWhole() const { return m_sampleWhole; }
    virtual std::unique_ptr<Part> part() const = 0;
    // Turns a row of the input (as wide as its names) into the result's row, through its editor;
    // index: the row's place in its part, from 0 (among the rows the kind is given: a row a kind
    // before it left out is none of them). Called on several threads at once, each with a
    // part of its own.
    virtual void make(RowEditor row, int index, Part &part) const = 0;
    // Whether the row a kind makes depends on the row's place among all the rows it is given (a
    // row's number), not on the row alone: a part's rows are then made once the parts before it
    // are counted, on the thread that takes the parts, in their order, and make's index is the
    // row's place in the whole table (placedMake).
    virtual bool needsPlace() const { return false; }
    // make for such a kind: place is the row's place among every row the kind is given, from 0.
    // Where the places are known ahead (a table held whole), called on several threads at once,
    // each with a part of its own, as make is.
    virtual void placedMake(RowEditor row, qint64 place, Part &part) const { make(row, int(place), part); }
    // Takes a part's rows into the counts, part after part in the order of the rows: first is
    // the place in the table of its first row, rows the number of them.
    virtual void fold(Part &part, qint64 first, int rows) = 0;
    // The most rows the kind makes its rows of, as its run over the whole table does (a table of
    // more it leaves as it was); -1: no bound. A read that gives it more makes its rows the usual
    // way (RowChain::taken gives up).
    virtual qint64 mostRows() const { return -1; }
    // The cells the maker adds to each row it is given, where it knows them before it starts (a
    // count a first pass taught it), for the room the rows of a stream are read with; -1 where the
    // kind tells (GrowsRowsInPlace) or none are known.
    virtual int cellsAdded() const { return -1; }
    // Gives the kind the messages of its run over the rows folded: every one, in its order, for a
    // kind whose maker is its whole run (Transform::madeByMakerAlone); for another (a stack), those
    // its run over its inputs' headers, right before, does not give. False when its options no
    // longer read as they did at start, so that the rows made are not its rows.
    virtual bool report(Transform &kind) const = 0;

    // Told by whoever asks the kind for the maker: the kind's options as they then read
    // (Transform::optionsRevision). The maker's rows are the kind's while they read so: madeOf.
    void setOptionsRevision(quint64 revision)
    {
        m_optionsRevision = revision;
        m_revisionKnown = true;
    }
    bool madeOf(const Transform &kind) const
    {
        return !m_revisionKnown || m_optionsRevision == kind.optionsRevision();
    }

    // The rows of the result made of the parts folded: fewer than the rows given where the kind
    // leaves rows out. Whoever folds a part counts its rows made (countRowsMade) as it folds it.
    qint64 rowsMade() const { return m_rowsMade; }
    void countRowsMade(qint64 rows) { m_rowsMade += rows; }

    // Kept by a stream's chain as it starts the maker (RowChain::start): the names start was given
    // and those it turned them into, the columns of the rows it then makes (see placeMadeColumns).
    void keepNames(const QStringList &given, const QStringList &made)
    {
        m_namesGiven = given;
        m_namesMade = made;
    }
    const QStringList &namesGiven() const { return m_namesGiven; }
    const QStringList &namesMade() const { return m_namesMade; }

private:
    QStringList m_namesGiven;
    QStringList m_namesMade;
    qint64 m_rowsMade = 0;
    quint64 m_optionsRevision = 0;
    bool m_revisionKnown = false;
    bool m_sampleWhole = false;
};

// Lines of a kind's report made of the rows a maker folded, ahead of those its run over none
// added.
class LinesMadeAhead : public MadeMessages
{
public:
    LinesMadeAhead(QStringList warnings, QStringList info) : m_warnings(std::move(warnings)), m_info(std::move(info)) {}
    QStringList warnings() const override { return m_warnings; }
    QStringList infoMessages() const override { return m_info; }
    bool hasWarnings() const override { return !m_warnings.isEmpty(); }
    bool hasInfoMessages() const override { return !m_info.isEmpty(); }

private:
    const QStringList m_warnings;
    const QStringList m_info;
};
