#pragma once

// Tells the user that the program is busy while the scene, the readers and writers, the charts and
// the document do long work. They hold a Scope around the work; the program installs an indicator
// that shows the wait cursor, and without one (tests of those layers) nothing is shown. GUI thread
// only.
class BusyIndicator
{
public:
    virtual ~BusyIndicator();

    // A scope of long work begins or ends; scopes nest, and each begin has its end.
    virtual void begin();
    virtual void end();

    // The indicator in use; never null.
    static BusyIndicator *current();
    // Installs an indicator (not owned; null restores the silent default).
    static void setCurrent(BusyIndicator *indicator);

    // Marks the program busy for the life of the guard.
    class Scope
    {
    public:
        Scope() { current()->begin(); }
        ~Scope() { current()->end(); }

        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };
};
